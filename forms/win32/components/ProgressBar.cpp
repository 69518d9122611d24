#include "forms/win32/components/ProgressBar.h"

#include <commctrl.h>

namespace dq {

namespace {

constexpr int BarMin = 0;
constexpr int BarMax = 100;

} // namespace

void TProgressBar::Create(HWND parent, const RECT &bounds) {
  Window = ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, bounds.left,
                             bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                             parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(Window, PBM_SETRANGE32, BarMin, BarMax);
}

void TProgressBar::SetState(TProgressBarState state) {
  ::SendMessageW(Window, PBM_SETSTATE, ProgressControlState(state), 0);
}

void TProgressBar::SetPosition(std::int32_t position) {
  ::SendMessageW(Window, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

WPARAM ProgressControlState(TProgressBarState state) {
  switch (state) {
  case TProgressBarState::pbsNormal:
    return PBST_NORMAL;
  case TProgressBarState::pbsError:
    return PBST_ERROR;
  case TProgressBarState::pbsPaused:
    return PBST_PAUSED;
  }
  return PBST_NORMAL;
}

} // namespace dq
