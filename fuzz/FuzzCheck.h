#pragma once

// A broken invariant ends the run with a message, so libFuzzer keeps the input
// that broke it as a crash file.

#include <cstdio>
#include <cstdlib>

namespace dq::fuzz {

inline void Require(bool holds, const char *invariant) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
  }
}

} // namespace dq::fuzz
