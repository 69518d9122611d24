#pragma once

#include "gauge/Taskbar.h"

#include <memory>

namespace dq::platform {

// The backends below implement the taskbar component's interface.
using dq::ITaskbarBackend;

// The backend for this system's desktops. Never fails: without a desktop
// session it holds what it is given and shows nothing.
std::unique_ptr<ITaskbarBackend> CreateTaskbarBackend();

} // namespace dq::platform
