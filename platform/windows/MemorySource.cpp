#include "platform/MemorySource.h"

#include <windows.h>

namespace dq::platform {
namespace {

// The system's own reading: load, total and available come from one call, so
// no formula of ours stands between the system and the gauge. A failed call
// fills nothing, and the record keeps what it held.
class TGlobalMemoryStatus final : public IMemorySource {
public:
  bool Read(TMemoryStatus &status) override {
    MEMORYSTATUSEX record{};
    record.dwLength = sizeof(record);
    if (::GlobalMemoryStatusEx(&record) == 0)
      return false;
    status.dwMemoryLoad = record.dwMemoryLoad;
    status.ullTotalPhys = record.ullTotalPhys;
    status.ullAvailPhys = record.ullAvailPhys;
    return true;
  }
};

} // namespace

std::unique_ptr<IMemorySource> CreateSystemMemorySource() {
  return std::make_unique<TGlobalMemoryStatus>();
}

} // namespace dq::platform
