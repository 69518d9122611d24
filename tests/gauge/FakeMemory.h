#pragma once

#include "gauge/MemoryStatus.h"

namespace dq::test {

constexpr std::uint64_t MiB = 1024ULL * 1024ULL;
constexpr std::uint64_t GiB = 1024ULL * MiB;

// A memory source that hands out a fixed reading and counts the calls.
class TFakeMemory : public IMemorySource {
public:
  TFakeMemory(std::uint32_t load, std::uint64_t avail, std::uint64_t total)
      : Load(load), Avail(avail), Total(total) {}

  void Read(TMemoryStatus &status) override {
    ++Reads;
    LengthSeen = status.dwLength;
    status.dwMemoryLoad = Load;
    status.ullAvailPhys = Avail;
    status.ullTotalPhys = Total;
  }

  std::uint32_t Load;
  std::uint64_t Avail;
  std::uint64_t Total;
  int Reads = 0;
  std::uint32_t LengthSeen = 0;
};

} // namespace dq::test
