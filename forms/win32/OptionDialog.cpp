#include "forms/win32/OptionDialog.h"

#include "forms/win32/Application.h"
#include "forms/win32/ResourceIds.h"
#include "forms/win32/components/Accessible.h"
#include "forms/win32/components/DialogLayout.h"
#include "forms/win32/components/DialogPlacement.h"
#include "gauge/MemoryUnits.h"
#include "platform/windows/WideText.h"

#include <commctrl.h>
#include <initializer_list>
#include <system_error>

namespace dq {

namespace {

constexpr int DialogMarginUnits = 5; // 8 pixels at 96 DPI
constexpr int ThresholdControls[] = {IDC_OPTION_YELLOWLABEL,        IDC_OPTION_REDLABEL,
                                     IDC_OPTION_YELLOWPERCENTLABEL, IDC_OPTION_REDPERCENTLABEL,
                                     IDC_OPTION_YELLOWLOWERLIMIT,   IDC_OPTION_YELLOWUPDOWN,
                                     IDC_OPTION_REDLOWERLIMIT,      IDC_OPTION_REDUPDOWN};

// Posted to the dialog on a change of DPI, so the arrows are sized once the
// system has scaled the dialog and its controls.
constexpr UINT SizeArrowsMessage = WM_APP + 1;

// The dialog whose modal loop runs; only one can, as it disables its owner.
HWND ShownDialog = nullptr;

bool ModifierHeld() {
  return ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0;
}

} // namespace

INT_PTR TOption::ShowModal() {
  // The dialog manager presses OK or Cancel for Enter and Escape whatever
  // modifier is held; this dialog takes them only without Shift or Ctrl
  // (Alt makes them system keys, which it never takes).
  const HHOOK filter =
      ::SetWindowsHookExW(WH_MSGFILTER, FilterKeys, nullptr, ::GetCurrentThreadId());
  const INT_PTR result =
      ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_OPTION), Owner,
                        DialogProc, reinterpret_cast<LPARAM>(this));
  const DWORD error = ::GetLastError();
  if (filter != nullptr)
    ::UnhookWindowsHookEx(filter);
  ShownDialog = nullptr;
  if (result == -1)
    throw std::system_error(static_cast<int>(error), std::system_category(), "DialogBoxParamW");
  return result;
}

LRESULT CALLBACK TOption::FilterKeys(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX && ShownDialog != nullptr) {
    const auto &message = *reinterpret_cast<const MSG *>(lParam);
    if (message.message == WM_KEYDOWN &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) &&
        (message.hwnd == ShownDialog || ::IsChild(ShownDialog, message.hwnd)) && ModifierHeld())
      return TRUE; // the key goes nowhere
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

INT_PTR CALLBACK TOption::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *option = reinterpret_cast<TOption *>(lParam);
    option->Handle = dialog;
    ShownDialog = dialog;
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  }
  auto *option = reinterpret_cast<TOption *>(::GetWindowLongPtrW(dialog, DWLP_USER));
  INT_PTR result = FALSE;
  if (option != nullptr)
    RunHandler(dialog, [&] { result = option->HandleMessage(message, wParam, lParam); });
  return result;
}

INT_PTR TOption::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: {
    // The form's own settings, before FormCreate shows the values it was given.
    YellowLowerLimit.Attach(Control(IDC_OPTION_YELLOWLOWERLIMIT), Control(IDC_OPTION_YELLOWUPDOWN));
    RedLowerLimit.Attach(Control(IDC_OPTION_REDLOWERLIMIT), Control(IDC_OPTION_REDUPDOWN));
    // Each field's name comes from the label before it; the unit after it
    // is told with it.
    AnnotateAccessible(YellowLowerLimit.Handle(),
                       {.Description = Text(IDC_OPTION_YELLOWPERCENTLABEL)});
    AnnotateAccessible(RedLowerLimit.Handle(), {.Description = Text(IDC_OPTION_REDPERCENTLABEL)});
    for (const std::string_view label : UnitLabels)
      ::SendDlgItemMessageW(Handle, IDC_OPTION_MEMORYSHOWUNIT, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(platform::Widen(label).c_str()));
    ::CheckDlgButton(Handle, IDC_OPTION_MEMORYBARCOLORCHANGE, BST_CHECKED);
    FitDialogToTexts(Handle,
                     {IDC_OPTION_UNITLABEL, IDC_OPTION_MEMORYBARCOLORCHANGE, IDC_OPTION_YELLOWLABEL,
                      IDC_OPTION_YELLOWPERCENTLABEL, IDC_OPTION_REDLABEL,
                      IDC_OPTION_REDPERCENTLABEL, IDC_OPTION_SHOWBARTASKBAR, IDOK, IDCANCEL},
                     {IDOK, IDCANCEL}, DialogMarginUnits);
    FormCreate();
    PlaceOverOwner(Handle, Owner);
    FormShow();
    ShowFocusCues(Handle);
    return TRUE; // focus to the first control, the unit list
  }
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case IDOK:
      PressOK();
      return TRUE;
    case IDCANCEL:
      // Cancel, Escape, and (through the dialog manager) the close box.
      ::EndDialog(Handle, mrCancel);
      return TRUE;
    case IDC_OPTION_MEMORYBARCOLORCHANGE:
      if (HIWORD(wParam) == BN_CLICKED)
        MemoryBarColorChangeClick();
      return TRUE;
    default:
      return FALSE;
    }
  case WM_CLOSE:
    ::EndDialog(Handle, mrCancel);
    return TRUE;
  case WM_DPICHANGED:
    ::PostMessageW(Handle, SizeArrowsMessage, LOWORD(wParam), 0);
    return FALSE; // the system scales the dialog
  case SizeArrowsMessage:
    YellowLowerLimit.SizeArrows(static_cast<UINT>(wParam));
    RedLowerLimit.SizeArrows(static_cast<UINT>(wParam));
    return TRUE;
  case WM_NOTIFY: {
    const auto &header = *reinterpret_cast<const NMHDR *>(lParam);
    if (YellowLowerLimit.HandleNotify(header) || RedLowerLimit.HandleNotify(header)) {
      ::SetWindowLongPtrW(Handle, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    return FALSE;
  }
  default:
    return FALSE;
  }
}

void TOption::FormCreate() {
  // A unit index outside the list (-1) leaves it blank.
  ::SendDlgItemMessageW(Handle, IDC_OPTION_MEMORYSHOWUNIT, CB_SETCURSEL,
                        static_cast<WPARAM>(Shown.MemoryShowUnit), 0);
  YellowLowerLimit.SetValue(Shown.YellowLowerLimit);
  RedLowerLimit.SetValue(Shown.RedLowerLimit);
  SetChecked(IDC_OPTION_MEMORYBARCOLORCHANGE, Shown.MemoryBarColorChange);
  SetChecked(IDC_OPTION_SHOWBARTASKBAR, Shown.ShowBarTaskBar);
}

void TOption::FormShow() {
  TakeStayOnTopFrom(Handle, Owner);
}

void TOption::MemoryBarColorChangeClick() {
  const BOOL enabled = Checked(IDC_OPTION_MEMORYBARCOLORCHANGE) ? TRUE : FALSE;
  for (const int id : ThresholdControls)
    ::EnableWindow(Control(id), enabled);
}

void TOption::OKClick() {
  dq::OKClick(*this);
}

void TOption::ShowWarning(std::string_view text) {
  ::MessageBoxW(Handle, platform::Widen(text).c_str(), ApplicationTitle().c_str(), MB_ICONWARNING);
}

bool TOption::RedEnabled() const {
  return ::IsWindowEnabled(RedLowerLimit.Handle()) != FALSE;
}

void TOption::FocusRed() {
  // As the dialog manager moves focus: the field's whole text selected.
  ::SendMessageW(Handle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(RedLowerLimit.Handle()), TRUE);
  ::SendMessageW(RedLowerLimit.Handle(), EM_SETSEL, 0, -1);
}

void TOption::PressOK() {
  // Enter presses OK without taking focus from a threshold field, so that
  // field has not been left yet: bring its text into range as leaving it
  // would, or a value the field cannot hold would reach the check and the
  // settings file. A click has already moved focus to OK.
  for (TSpinEdit *field : {&YellowLowerLimit, &RedLowerLimit}) {
    if (::GetFocus() == field->Handle())
      field->BringIntoRange();
  }
  ModalResult = mrOk;
  OKClick();
  if (ModalResult != mrNone) {
    Ended = ReadControls();
    ::EndDialog(Handle, ModalResult);
  }
}

void TOption::SetChecked(int id, bool checked) {
  if (Checked(id) == checked)
    return;
  ::CheckDlgButton(Handle, id, checked ? BST_CHECKED : BST_UNCHECKED);
  if (id == IDC_OPTION_MEMORYBARCOLORCHANGE)
    MemoryBarColorChangeClick();
}

std::wstring TOption::Text(int id) const {
  wchar_t text[64] = {};
  ::GetDlgItemTextW(Handle, id, text, 64);
  return text;
}

bool TOption::Checked(int id) const {
  return ::IsDlgButtonChecked(Handle, id) == BST_CHECKED;
}

TOptionValues TOption::ReadControls() const {
  const auto unit = ::SendDlgItemMessageW(Handle, IDC_OPTION_MEMORYSHOWUNIT, CB_GETCURSEL, 0, 0);
  return {unit == CB_ERR ? -1 : static_cast<std::int32_t>(unit), YellowLowerLimit.Value(),
          RedLowerLimit.Value(), Checked(IDC_OPTION_MEMORYBARCOLORCHANGE),
          Checked(IDC_OPTION_SHOWBARTASKBAR)};
}

} // namespace dq
