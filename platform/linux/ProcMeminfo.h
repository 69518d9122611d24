#pragma once

#include "gauge/MemoryStatus.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dq::platform {

// Where the kernel publishes its memory counters.
inline constexpr std::string_view ProcMeminfoPath = "/proc/meminfo";

// One reading as /proc/meminfo gives it, amounts in bytes.
struct TMeminfoReading {
  std::uint32_t MemoryLoad = 0; // percent in use, 0..100, truncated
  std::uint64_t TotalBytes = 0;
  std::uint64_t AvailBytes = 0; // never above TotalBytes
};

// Reads MemTotal and MemAvailable (kernels before 3.14 lack the latter: then
// MemFree + Buffers + Cached) from /proc/meminfo text. A field counts only at
// the start of a line, its name followed directly by ':', and only with a
// complete "<digits> kB" value; lines may come in any order. A value whose
// byte count does not fit in 64 bits counts as missing. Without MemTotal, or
// without any usable measure of available memory, the result is all zeros.
// Never throws, never allocates.
TMeminfoReading ParseMeminfo(std::string_view text) noexcept;

// Memory readings from a meminfo file kept open for the life of the source, so
// that a reading costs one pread and no allocation.
class TProcMeminfoSource final : public IMemorySource {
public:
  explicit TProcMeminfoSource(std::string path = std::string(ProcMeminfoPath));
  ~TProcMeminfoSource() override;
  TProcMeminfoSource(const TProcMeminfoSource &) = delete;
  TProcMeminfoSource &operator=(const TProcMeminfoSource &) = delete;

  // Rereads the file from its start on every call. A file that cannot be
  // opened or read, or whose text gives no total (ParseMeminfo's zeros, as a
  // torn read does), is a failed reading: status stays as it was, and
  // opening is tried again on the next call.
  bool Read(TMemoryStatus &status) noexcept override;

private:
  bool EnsureOpen() noexcept;
  void Close() noexcept;

  // Far more than meminfo's ~1.5 KiB; the fields used are near the top anyway.
  static constexpr std::size_t BufferSize = 16 * 1024;

  std::string Path;
  int Fd = -1;
  std::array<char, BufferSize> Buffer{};
};

} // namespace dq::platform
