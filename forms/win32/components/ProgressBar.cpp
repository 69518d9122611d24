// The control header needs the base header first.
// clang-format off
#include "forms/win32/components/ProgressBar.h"
#include <commctrl.h>
#include <oleacc.h>
// clang-format on

#include "forms/win32/components/Accessible.h"
#include "gauge/BarStageText.h"
#include "platform/windows/WideText.h"
#include "settings/ProgramWords.h"

#include <string>

namespace dq {

namespace {

constexpr int BarMin = 0;
constexpr int BarMax = 100;

// The position as the system tells a progress bar's: a percentage of the range.
std::wstring PercentText(HWND bar) {
  PBRANGE range{};
  ::SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  const auto position = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
  const int span = range.iHigh - range.iLow;
  return std::to_wstring(span > 0 ? (position - range.iLow) * 100 / span : 0) + L"%";
}

// The control state PBM_SETSTATE takes for state.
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

} // namespace

void TProgressBar::Create(HWND parent, const RECT &bounds) {
  Window = ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, bounds.left,
                             bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                             parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(Window, PBM_SETRANGE32, BarMin, BarMax);
  // No label precedes the bar, and not every system knows the control's role
  // and value: all three are told here.
  const HWND bar = Window;
  AnnotateAccessible(bar, {.Name = platform::Widen(Words::MemoryBarName),
                           .Role = ROLE_SYSTEM_PROGRESSBAR,
                           .Value = [bar] { return PercentText(bar); }});
}

void TProgressBar::SetState(TProgressBarState state) {
  ::SendMessageW(Window, PBM_SETSTATE, ProgressControlState(state), 0);
  // A steady stage, as on almost every tick, costs nothing more.
  if (state != CurrentState) {
    CurrentState = state;
    ApplyDescription();
  }
}

void TProgressBar::SetStageDescribed(bool described) {
  StageDescribed = described;
  ApplyDescription();
}

void TProgressBar::ApplyDescription() {
  // Told to screen readers only when it changes.
  SetAccessibleDescription(
      Window, StageDescribed ? platform::Widen(BarStageDescription(CurrentState)) : std::wstring());
}

void TProgressBar::SetPosition(std::int32_t position) {
  // Every message to the bar passes its accessibility annotation first; a
  // steady load, as on almost every tick, leaves the control alone.
  if (position == CurrentPosition)
    return;
  CurrentPosition = position;
  ::SendMessageW(Window, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

} // namespace dq
