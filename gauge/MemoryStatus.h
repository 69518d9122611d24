#pragma once

#include <cstdint>

namespace dq {

// The system's memory status as one reading delivers it. Only these four
// fields are used; the layout mirrors the record the Windows call fills.
struct TMemoryStatus {
  std::uint32_t dwLength = 0;     // record size; set once before the first reading
  std::uint32_t dwMemoryLoad = 0; // percent of physical memory in use, 0..100
  std::uint64_t ullTotalPhys = 0; // physical memory, bytes
  std::uint64_t ullAvailPhys = 0; // available physical memory, bytes
};

// The size the record announces in dwLength before any reading.
inline constexpr std::uint32_t MemoryStatusLength = 64;

// Where readings come from. One call is one reading of the system.
class IMemorySource {
public:
  virtual ~IMemorySource() = default;
  // Fills dwMemoryLoad, ullTotalPhys and ullAvailPhys of status from one
  // consistent reading. Never throws; a failed reading leaves zeros.
  virtual void Read(TMemoryStatus &status) = 0;
};

} // namespace dq
