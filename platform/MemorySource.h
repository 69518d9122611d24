#pragma once

#include "gauge/MemoryStatus.h"

#include <memory>

namespace dq::platform {

// The system's physical-memory reading.
std::unique_ptr<IMemorySource> CreateSystemMemorySource();

} // namespace dq::platform
