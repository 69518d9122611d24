#pragma once

#include "gauge/Indicators.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace dq::platform {

// The desktop's side of the taskbar button's progress indicator. The taskbar
// component decides what to show; a backend only passes it on.
class ITaskbarBackend {
public:
  virtual ~ITaskbarBackend() = default;
  // Takes the progress as completed out of total. The desktop may show it at
  // once or together with the next SetProgressState; callers hand the state
  // after every value. Never throws.
  virtual void SetProgressValue(std::uint64_t completed, std::uint64_t total) = 0;
  // Shows state with the last value taken. Never throws; without a desktop
  // that listens, the call changes nothing else.
  virtual void SetProgressState(TTaskBarProgressState state) = 0;
  // announced runs on the user-interface thread each time the desktop's
  // taskbar or dock (re)appears; it should hand value and state again.
  virtual void SetAnnouncedHandler(std::function<void()> announced) = 0;
};

// The backend for this system's desktops. Never fails: without a desktop
// session it holds what it is given and shows nothing.
std::unique_ptr<ITaskbarBackend> CreateTaskbarBackend();

} // namespace dq::platform
