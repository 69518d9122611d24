/*
 * Gives each caller its own source of memory readings from /proc/meminfo.
 */
#include "platform/MemorySource.h"

#include "platform/linux/ProcMeminfo.h"

namespace dq::platform {

std::unique_ptr<IMemorySource> CreateSystemMemorySource() {
  return std::make_unique<TProcMeminfoSource>();
}

} // namespace dq::platform
