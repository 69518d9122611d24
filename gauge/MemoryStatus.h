#pragma once

#include <cstdint>

namespace dq {

// The system's memory status as one reading delivers it: the three fields
// the gauge uses of the record the Windows call fills, by their names there.
struct TMemoryStatus {
  std::uint32_t dwMemoryLoad = 0; // percent of physical memory in use, 0..100
  std::uint64_t ullTotalPhys = 0; // physical memory, bytes
  std::uint64_t ullAvailPhys = 0; // available physical memory, bytes
};

// Where readings come from. One call is one reading of the system.
class IMemorySource {
public:
  virtual ~IMemorySource() = default;
  // Fills dwMemoryLoad, ullTotalPhys and ullAvailPhys of status from one
  // consistent reading and returns true. Never throws; a failed reading
  // returns false and leaves status as it was.
  virtual bool Read(TMemoryStatus &status) = 0;
};

} // namespace dq
