// The control header needs the base header first.
// clang-format off
#include "forms/win32/components/SpinEdit.h"
#include <commctrl.h>
#include <imm.h>
// clang-format on

#include "forms/win32/components/Dpi.h"
#include "platform/windows/WideText.h"

#include <algorithm>
#include <string>
#include <utility>

namespace dq {

namespace {

constexpr UINT_PTR SubclassId = 1;
// The up-down control's own position stays in the middle of a wide range,
// so it never reaches an end that would stop its notifications; the field's
// value lives in the edit's text alone.
constexpr int UpDownRange = 10000;

TBeeper &Beeper() {
  static TBeeper beeper;
  return beeper;
}

void Beep() {
  if (Beeper())
    Beeper()();
  else
    ::MessageBeep(MB_OK);
}

std::u16string UserDecimalSeparator() {
  wchar_t separator[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  // The length counts the terminating null.
  return length > 1 ? std::u16string(separator, separator + length - 1) : std::u16string(u".");
}

} // namespace

TSpinEdit::~TSpinEdit() {
  if (Edit != nullptr)
    ::RemoveWindowSubclass(Edit, EditProc, SubclassId);
}

// A child window's bounds in its parent's coordinates.
RECT BoundsInParent(HWND window) {
  RECT bounds{};
  ::GetWindowRect(window, &bounds);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<POINT *>(&bounds), 2);
  return bounds;
}

void TSpinEdit::Attach(HWND edit, HWND upDown) {
  Edit = edit;
  UpDown = upDown;
  DecimalSeparator = UserDecimalSeparator();
  // The template's edit is the whole field; taking its buddy, the up-down
  // control takes a part of it, which SizeArrows then measures anew.
  const RECT field = BoundsInParent(Edit);
  ::SendMessageW(UpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Edit), 0);
  ::MoveWindow(Edit, field.left, field.top, field.right - field.left, field.bottom - field.top,
               FALSE);
  ::MoveWindow(UpDown, field.right, field.top, 0, field.bottom - field.top, FALSE);
  SizeArrows(WindowDpi(::GetParent(Edit)));
  ::SendMessageW(UpDown, UDM_SETRANGE32, static_cast<WPARAM>(-UpDownRange), UpDownRange);
  ::SendMessageW(UpDown, UDM_SETPOS32, 0, 0);
  // Holding an arrow repeats single steps; it never speeds up to larger ones.
  UDACCEL single{0, 1};
  ::SendMessageW(UpDown, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&single));
  ::ImmAssociateContextEx(Edit, nullptr, 0);
  ::SetWindowSubclass(Edit, EditProc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void TSpinEdit::SizeArrows(UINT dpi) {
  if (Edit == nullptr || UpDown == nullptr)
    return;
  RECT field = BoundsInParent(Edit);
  const RECT arrows = BoundsInParent(UpDown);
  field.right = std::max(field.right, arrows.right);
  // As wide as a scroll bar's arrows at this DPI; they cover the edit's
  // right border, as the control places itself beside a bordered buddy.
  const int width = SystemMetricForDpi(SM_CXVSCROLL, dpi);
  const int border = SystemMetricForDpi(SM_CXEDGE, dpi);
  const int height = field.bottom - field.top;
  ::MoveWindow(Edit, field.left, field.top, field.right - field.left - width + border, height,
               TRUE);
  ::MoveWindow(UpDown, field.right - width, field.top, width, height, TRUE);
}

std::int32_t TSpinEdit::Value() const {
  return Range.ValueOf(Text());
}

void TSpinEdit::SetValue(std::int32_t value) {
  SetText(Range.TextFor(value));
}

void TSpinEdit::BringIntoRange() {
  if (const auto left = Range.OnLeaving(Text()))
    SetText(*left);
}

void TSpinEdit::StepBy(std::int64_t steps) {
  SetText(Range.Stepped(Text(), steps));
  ::SendMessageW(Edit, EM_SETSEL, 0, -1);
}

bool TSpinEdit::HandleNotify(const NMHDR &header) {
  if (header.hwndFrom != UpDown || header.code != UDN_DELTAPOS)
    return false;
  const auto &change = reinterpret_cast<const NMUPDOWN &>(header);
  if (change.iDelta != 0)
    StepBy(change.iDelta > 0 ? 1 : -1);
  return true;
}

TBeeper TSpinEdit::SetBeeper(TBeeper beeper) {
  return std::exchange(Beeper(), std::move(beeper));
}

LRESULT CALLBACK TSpinEdit::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR self) {
  auto &field = *reinterpret_cast<TSpinEdit *>(self);
  switch (message) {
  case WM_CHAR:
  case WM_IME_CHAR: {
    // A keystroke is one UTF-16 unit; Ctrl shortcuts arrive as control
    // characters, Alt ones as WM_SYSCHAR, so neither is held back here.
    const char16_t typed[] = {static_cast<char16_t>(wParam)};
    if (!IsSpinTyping(std::u16string_view(typed, 1), field.DecimalSeparator)) {
      Beep();
      return 0;
    }
    break;
  }
  case WM_KEYDOWN:
    if (wParam == VK_UP || wParam == VK_DOWN) {
      field.StepBy(wParam == VK_UP ? 1 : -1);
      return 0;
    }
    break;
  case WM_MOUSEWHEEL: {
    field.WheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
    const int steps = field.WheelDelta / WHEEL_DELTA;
    field.WheelDelta -= steps * WHEEL_DELTA;
    if (steps != 0)
      field.StepBy(steps);
    return 0;
  }
  case WM_KILLFOCUS: {
    // Only a move to another control of the dialog counts as leaving the
    // field; a message box or another program coming to the front does not.
    const auto next = reinterpret_cast<HWND>(wParam);
    const HWND dialog = ::GetParent(edit);
    if (next != nullptr && next != edit && ::IsChild(dialog, next))
      field.BringIntoRange();
    break;
  }
  case WM_NCDESTROY:
    ::RemoveWindowSubclass(edit, EditProc, SubclassId);
    field.Edit = nullptr;
    field.UpDown = nullptr;
    break;
  default:
    break;
  }
  return ::DefSubclassProc(edit, message, wParam, lParam);
}

std::string TSpinEdit::Text() const {
  const int length = ::GetWindowTextLengthW(Edit);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(Edit, text.data(), length + 1)));
  return platform::Narrow(text);
}

void TSpinEdit::SetText(const std::string &text) {
  ::SetWindowTextW(Edit, platform::Widen(text).c_str());
}

} // namespace dq
