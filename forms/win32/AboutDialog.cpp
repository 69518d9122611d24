#include "forms/win32/AboutDialog.h"

#include "forms/ModalResult.h"
#include "forms/win32/Application.h"
#include "forms/win32/ResourceIds.h"
#include "forms/win32/components/DialogPlacement.h"
#include "platform/windows/WideText.h"

#include <commctrl.h>
#include <shellapi.h>
#include <utility>

namespace dq {

namespace {

void OpenWithShell(HWND owner, const std::wstring &link) {
  // A system without a handler for web addresses leaves the box as it was.
  ::ShellExecuteW(owner, nullptr, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

TLinkOpener &LinkOpener() {
  static TLinkOpener opener;
  return opener;
}

} // namespace

INT_PTR TAbout::ShowModal() {
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), Owner,
                           DialogProc, reinterpret_cast<LPARAM>(this));
}

TLinkOpener TAbout::SetLinkOpener(TLinkOpener opener) {
  return std::exchange(LinkOpener(), std::move(opener));
}

INT_PTR CALLBACK TAbout::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *about = reinterpret_cast<TAbout *>(lParam);
    about->Handle = dialog;
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  }
  auto *about = reinterpret_cast<TAbout *>(::GetWindowLongPtrW(dialog, DWLP_USER));
  INT_PTR result = FALSE;
  if (about != nullptr)
    RunHandler(dialog, [&] { result = about->HandleMessage(message, wParam, lParam); });
  return result;
}

INT_PTR TAbout::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    FormCreate();
    PlaceOverOwner(Handle, Owner);
    FormShow();
    // Focus on OK, so Enter closes the box rather than following the link.
    ::SetFocus(::GetDlgItem(Handle, IDOK));
    return FALSE;
  case WM_COMMAND:
    // OK is the default and the cancel button at once: Enter sends IDOK,
    // Escape IDCANCEL, and both close with OK.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
      ::EndDialog(Handle, mrOk);
      return TRUE;
    }
    return FALSE;
  case WM_CLOSE:
    // The close box and the window menu's close command.
    ::EndDialog(Handle, mrCancel);
    return TRUE;
  case WM_NOTIFY: {
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header->idFrom == IDC_ABOUT_ACCESSLINK &&
        (header->code == NM_CLICK || header->code == NM_RETURN)) {
      const auto *link = reinterpret_cast<const NMLINK *>(lParam);
      AccessLinkLinkClick(link->item.szID[0] != L'\0' ? link->item.szID : link->item.szUrl);
      return TRUE;
    }
    return FALSE;
  }
  default:
    return FALSE;
  }
}

void TAbout::FormCreate() {
  ::SetDlgItemTextW(Handle, IDC_ABOUT_LABEL1,
                    platform::Widen("Dravenquill Version " DQ_VERSION).c_str());
  ::SetDlgItemTextW(Handle, IDC_ABOUT_LABEL2, platform::Widen(DQ_NOTICE).c_str());
  const std::wstring markup =
      L"<a href=\"" + platform::Widen(DQ_HOMEPAGE) + L"\">作者のサイトにアクセス</a> ";
  ::SetDlgItemTextW(Handle, IDC_ABOUT_ACCESSLINK, markup.c_str());
  // The system's generic application icon, not the program's own.
  const HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
  ::SendDlgItemMessageW(Handle, IDC_ABOUT_ICONIMAGE, STM_SETICON, reinterpret_cast<WPARAM>(icon),
                        0);
}

void TAbout::FormShow() {
  TakeStayOnTopFrom(Handle, Owner);
}

void TAbout::AccessLinkLinkClick(const std::wstring &link) {
  if (LinkOpener())
    LinkOpener()(Handle, link);
  else
    OpenWithShell(Handle, link);
}

} // namespace dq
