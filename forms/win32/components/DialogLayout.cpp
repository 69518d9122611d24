// The control header needs the base header first.
// clang-format off
#include "forms/win32/components/DialogLayout.h"
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <string>

namespace dq {

namespace {

// The control's bounds in the dialog's client coordinates.
RECT BoundsInDialog(HWND dialog, HWND control) {
  RECT bounds{};
  ::GetWindowRect(control, &bounds);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&bounds), 2);
  // With a null source window the two corners are read as screen coordinates, which is what
  // GetWindowRect returns.
  return bounds;
}

// The width the control needs for its text: a button or check box says so
// itself; a label is measured as it draws its text.
long IdealWidth(HWND control) {
  wchar_t className[32] = {};
  ::GetClassNameW(control, className, 32);
  // The class decides how to measure: a button's check mark, borders and padding are known only to
  // the control, so measuring its text alone would come out too narrow.
  if (::lstrcmpiW(className, WC_BUTTONW) == 0) {
    SIZE ideal{};
    if (::SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
      return ideal.cx;
    // Zero loses against the present width in FitDialogToTexts, so a button that gives no answer
    // keeps its size.
    return 0;
  }
  const int length = ::GetWindowTextLengthW(control);
  // The extra character is room for the terminating null that GetWindowTextW writes; the resize
  // then cuts the string to the characters actually copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), length + 1)));
  const HDC context = ::GetDC(control);
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  // A device context starts with the system font, so the control's own must be selected before
  // measuring, and the previous one put back before release.
  const HGDIOBJ previous = ::SelectObject(context, font);
  RECT needed{};
  UINT format = DT_CALCRECT | DT_SINGLELINE;
  // Without this flag DrawTextW takes an ampersand as a mnemonic mark and leaves it out of the
  // width, although such a label draws it.
  if (::GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX)
    format |= DT_NOPREFIX;
  ::DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed, format);
  ::SelectObject(context, previous);
  ::ReleaseDC(control, context);
  return needed.right - needed.left;
}

} // namespace

void FitDialogToTexts(HWND dialog, std::initializer_list<int> autoSized,
                      std::initializer_list<int> rightAnchored, int marginUnits) {
  RECT margin{0, 0, marginUnits, 0};
  ::MapDialogRect(dialog, &margin);
  RECT client{};
  ::GetClientRect(dialog, &client);
  // Starting from the present margin edge makes grow zero when nothing passes it. With a client
  // width of 300 and a margin of 10 this is 290; a control at 200 that needs 120 raises it to 320,
  // and grow becomes 320 + 10 - 300 = 30.
  long rightmost = client.right - margin.right;
  for (const int id : autoSized) {
    const HWND control = ::GetDlgItem(dialog, id);
    const RECT bounds = BoundsInDialog(dialog, control);
    const long width = std::max(bounds.right - bounds.left, IdealWidth(control));
    ::SetWindowPos(control, nullptr, 0, 0, static_cast<int>(width),
                   static_cast<int>(bounds.bottom - bounds.top),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    rightmost = std::max(rightmost, bounds.left + width);
  }
  const long grow = rightmost + margin.right - client.right;
  if (grow <= 0)
    return;
  for (const int id : rightAnchored) {
    const HWND control = ::GetDlgItem(dialog, id);
    const RECT bounds = BoundsInDialog(dialog, control);
    ::SetWindowPos(control, nullptr, static_cast<int>(bounds.left + grow),
                   static_cast<int>(bounds.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Borders keep their thickness, so widening the outer frame by grow widens the client area by
  // the same amount.
  RECT frame{};
  ::GetWindowRect(dialog, &frame);
  ::SetWindowPos(dialog, nullptr, 0, 0, static_cast<int>(frame.right - frame.left + grow),
                 static_cast<int>(frame.bottom - frame.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace dq
