#pragma once

#include <functional>
#include <string>
#include <windows.h>

namespace dq {

// Opens a link with the system's default handler; the outcome is not looked at.
using TLinkOpener = std::function<void(HWND owner, const std::wstring &link)>;

// The about box (dialog template IDD_ABOUT): name and version, the notice
// line, the system's generic application icon and a link to the project's
// site. Reads and writes no settings. Each opening is a new instance.
class TAbout {
public:
  explicit TAbout(HWND owner) : Owner(owner) {}

  TAbout(const TAbout &) = delete;
  TAbout &operator=(const TAbout &) = delete;

  // Shows the box modally over the owner, the focus on OK: mrOk through OK,
  // Enter (unless the link has the focus: Enter and Space follow it) or
  // Escape, mrCancel through the close box or the window menu's close command.
  INT_PTR ShowModal();

  // Replaces the way links are opened (tests record them) and returns the
  // one in force before. An empty opener brings back ShellExecuteW.
  static TLinkOpener SetLinkOpener(TLinkOpener opener);

private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Fills the texts and shows the icon.
  void FormCreate();
  // Takes stay-on-top from the owner.
  void FormShow();
  // Hands link to the link opener; the dialog stays open.
  void AccessLinkLinkClick(const std::wstring &link);

  HWND Owner;
  HWND Handle = nullptr;
};

} // namespace dq
