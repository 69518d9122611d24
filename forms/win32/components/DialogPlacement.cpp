/*
 * Adjusts a dialog to its owner's position and topmost state, and has its focus cues shown. The
 * functions share no state and work on the window handles alone; a missing owner leaves the dialog
 * untouched.
 */
#include "forms/win32/components/DialogPlacement.h"

#include <algorithm>

namespace dq {

namespace {

bool IsStayOnTop(HWND window) {
  return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

} // namespace

void PlaceOverOwner(HWND dialog, HWND owner) {
  RECT ownerFrame{};
  RECT frame{};
  if (owner == nullptr || !::GetWindowRect(owner, &ownerFrame) || !::GetWindowRect(dialog, &frame))
    return;
  const long width = frame.right - frame.left;
  const long height = frame.bottom - frame.top;
  // Integer division truncates toward zero, as the halves are meant to.
  long x = ownerFrame.left + (ownerFrame.right - ownerFrame.left - width) / 2;
  // A dialog larger than its owner gives a negative half: height 600 over an owner at 0 to 400
  // yields -100, which the work area's top then limits.
  long y = ownerFrame.top + (ownerFrame.bottom - ownerFrame.top - height) / 2;
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless the structure's size is set beforehand.
  monitor.cbSize = sizeof(monitor);
  if (::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    x = std::max(x, monitor.rcWork.left);
    y = std::max(y, monitor.rcWork.top);
  }
  ::SetWindowPos(dialog, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowFocusCues(HWND dialog) {
  ::PostMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void TakeStayOnTopFrom(HWND dialog, HWND owner) {
  if (owner == nullptr || !IsStayOnTop(owner))
    return;
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

} // namespace dq
