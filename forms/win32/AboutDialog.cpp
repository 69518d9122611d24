#include "forms/win32/AboutDialog.h"

#include "forms/ModalResult.h"
#include "forms/win32/Application.h"
#include "forms/win32/ResourceIds.h"
#include "forms/win32/components/Accessible.h"
#include "forms/win32/components/DialogPlacement.h"
#include "platform/windows/WideText.h"
#include "settings/ProgramWords.h"

// The control header needs the base header first.
// clang-format off
#include <commctrl.h>
#include <oleacc.h>
// clang-format on
#include <shellapi.h>
#include <utility>

namespace dq {

namespace {

// What a screen reader calls following the link: the link's own verb.
constexpr wchar_t AccessLinkAction[] = L"アクセス";
// Posted to the box by a screen reader's request to follow the link, so the
// request returns before the browser starts.
constexpr UINT FollowLinkMessage = WM_APP + 1;

// What the handler is given for an anchor: its id when it has one, else
// its target.
std::wstring LinkOf(const LITEM &item) {
  return item.szID[0] != L'\0' ? item.szID : item.szUrl;
}

void OpenWithShell(HWND owner, const std::wstring &link) {
  // A system without a handler for web addresses leaves the box as it was.
  ::ShellExecuteW(owner, nullptr, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

TLinkOpener &LinkOpener() {
  static TLinkOpener opener;
  return opener;
}

constexpr UINT_PTR LinkKeysSubclassId = 1;

// The link control follows its link on Enter alone; Space on the focused link
// follows it too, as on a button. The key goes no further, so the control
// never acts on it twice.
LRESULT CALLBACK LinkKeysProc(HWND link, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
  switch (message) {
  case WM_GETDLGCODE:
    // Keeps the dialog from taking the space for a mnemonic.
    if (lParam != 0 && reinterpret_cast<const MSG *>(lParam)->wParam == VK_SPACE)
      return ::DefSubclassProc(link, message, wParam, lParam) | DLGC_WANTCHARS;
    break;
  case WM_KEYDOWN:
    if (wParam == VK_SPACE) {
      ::PostMessageW(::GetParent(link), FollowLinkMessage, 0, 0);
      return 0;
    }
    break;
  case WM_CHAR:
  case WM_KEYUP:
    if (wParam == (message == WM_CHAR ? L' ' : VK_SPACE))
      return 0;
    break;
  case WM_NCDESTROY:
    ::RemoveWindowSubclass(link, LinkKeysProc, LinkKeysSubclassId);
    break;
  default:
    break;
  }
  return ::DefSubclassProc(link, message, wParam, lParam);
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
    ShowFocusCues(Handle);
    // Focus on OK, so Enter closes the box; on the link (one Tab away),
    // Enter and Space follow it.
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
      AccessLinkLinkClick(LinkOf(reinterpret_cast<const NMLINK *>(lParam)->item));
      return TRUE;
    }
    return FALSE;
  }
  case FollowLinkMessage: {
    LITEM item{};
    item.mask = LIF_ITEMINDEX | LIF_ITEMID | LIF_URL;
    if (::SendDlgItemMessageW(Handle, IDC_ABOUT_ACCESSLINK, LM_GETITEM, 0,
                              reinterpret_cast<LPARAM>(&item)))
      AccessLinkLinkClick(LinkOf(item));
    return TRUE;
  }
  default:
    return FALSE;
  }
}

void TAbout::FormCreate() {
  ::SetDlgItemTextW(Handle, IDC_ABOUT_VERSIONLABEL,
                    platform::Widen("Dravenquill Version " DQ_VERSION).c_str());
  ::SetDlgItemTextW(Handle, IDC_ABOUT_NOTICELABEL, platform::Widen(DQ_NOTICE).c_str());
  // The link's text is also what a screen reader calls it.
  const std::wstring linkText = platform::Widen(Words::AccessLinkText);
  const std::wstring markup =
      L"<a href=\"" + platform::Widen(DQ_HOMEPAGE) + L"\">" + linkText + L"</a> ";
  ::SetDlgItemTextW(Handle, IDC_ABOUT_ACCESSLINK, markup.c_str());
  ::SetWindowSubclass(::GetDlgItem(Handle, IDC_ABOUT_ACCESSLINK), LinkKeysProc, LinkKeysSubclassId,
                      0);
  // The link control's text is its markup; a screen reader is told the
  // anchor's text, that it is a link, and how to follow it.
  const HWND dialog = Handle;
  AnnotateAccessible(
      ::GetDlgItem(Handle, IDC_ABOUT_ACCESSLINK),
      {.Name = linkText,
       .Role = ROLE_SYSTEM_LINK,
       .AddedState = STATE_SYSTEM_LINKED,
       .DefaultAction = AccessLinkAction,
       .DoDefaultAction = [dialog] { ::PostMessageW(dialog, FollowLinkMessage, 0, 0); }});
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
