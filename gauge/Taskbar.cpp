/*
 * Holds the latest state and value, passing both to the backend on a change or a desktop
 * announcement.
 */
#include "gauge/Taskbar.h"

#include <algorithm>

namespace dq {

TTaskbar::TTaskbar(std::unique_ptr<ITaskbarBackend> backend) : Backend(std::move(backend)) {
  if (Backend) {
    // The handler keeps this, so the object must not move; the deleted copy operations ensure
    // that.
    Backend->SetAnnouncedHandler([this] { HandOver(); });
  }
}

void TTaskbar::SetProgressState(TTaskBarProgressState state) {
  if (state == State) {
    return;
  }
  State = state;
  HandOver();
}

void TTaskbar::SetProgressValue(std::int64_t value) {
  // Clamped before comparing, so 120 after 100 counts as unchanged.
  const std::int64_t held = std::clamp<std::int64_t>(value, 0, ProgressMaxValue);
  if (held == Value) {
    return;
  }
  Value = held;
  HandOver();
}

void TTaskbar::HandOver() {
  if (!Backend) {
    return;
  }
  Backend->SetProgressValue(static_cast<std::uint64_t>(Value),
                            static_cast<std::uint64_t>(ProgressMaxValue));
  Backend->SetProgressState(State);
}

} // namespace dq
