// The Windows about box: its texts and icon, how each way of closing ends it,
// the link handed on while the box stays open, stay-on-top from its owner.

#include "forms/win32/AboutDialog.h"

#include "OptionTestSupport.h"
#include "Win32TestSupport.h"
#include "forms/ModalResult.h"
#include "forms/win32/Application.h"
#include "forms/win32/ResourceIds.h"

#include <commctrl.h>

namespace dq {
namespace {

class Win32About : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeApplication();
    Owner = ::CreateWindowExW(0, L"Static", L"owner", WS_OVERLAPPEDWINDOW, 100, 100, 300, 100,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::ShowWindow(Owner, SW_SHOWNOACTIVATE);
  }
  void TearDown() override { ::DestroyWindow(Owner); }

  // Opens the box over Owner, hands it to act from inside its modal loop and
  // returns the modal result.
  INT_PTR ShowWith(const std::function<void(HWND)> &act) {
    test::TModalWatcher watcher(act);
    TAbout about(Owner);
    const INT_PTR result = about.ShowModal();
    EXPECT_EQ(watcher.Seen, 1);
    return result;
  }

  HWND Owner = nullptr;
};

TEST_F(Win32About, ShowsNameVersionNoticeIconAndLink) {
  std::vector<std::wstring> texts;
  HICON icon = nullptr;
  std::wstring url;
  const INT_PTR result = ShowWith([&](HWND dialog) {
    texts = {test::WindowText(dialog),
             test::WindowText(::GetDlgItem(dialog, IDC_ABOUT_VERSIONLABEL)),
             test::WindowText(::GetDlgItem(dialog, IDC_ABOUT_NOTICELABEL))};
    icon = reinterpret_cast<HICON>(
        ::SendDlgItemMessageW(dialog, IDC_ABOUT_ICONIMAGE, STM_GETICON, 0, 0));
    LITEM item{};
    item.mask = LIF_ITEMINDEX | LIF_URL;
    ::SendDlgItemMessageW(dialog, IDC_ABOUT_ACCESSLINK, LM_GETITEM, 0,
                          reinterpret_cast<LPARAM>(&item));
    url = item.szUrl;
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), Owner);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"バージョン情報",
                                              platform::Widen("Dravenquill Version " DQ_VERSION),
                                              platform::Widen(DQ_NOTICE)}));
  EXPECT_EQ(icon, ::LoadIconW(nullptr, IDI_APPLICATION)) << "the system's generic icon";
  EXPECT_EQ(url, platform::Widen(DQ_HOMEPAGE));
}

TEST_F(Win32About, EnterAndEscapeEndWithOkTheCloseBoxWithCancel) {
  const struct {
    const char *Way;
    UINT Message;
    WPARAM Command;
    INT_PTR Result;
  } cases[] = {{"Enter (default button)", WM_COMMAND, IDOK, mrOk},
               {"Escape (cancel button)", WM_COMMAND, IDCANCEL, mrOk},
               {"close box", WM_SYSCOMMAND, SC_CLOSE, mrCancel},
               {"WM_CLOSE", WM_CLOSE, 0, mrCancel}};
  for (const auto &test : cases) {
    EXPECT_EQ(ShowWith([&](HWND dialog) { ::PostMessageW(dialog, test.Message, test.Command, 0); }),
              test.Result)
        << test.Way;
  }
}

TEST_F(Win32About, TheLinkIsHandedOnAndTheBoxStaysOpen) {
  std::vector<std::wstring> opened;
  const TLinkOpener previous =
      TAbout::SetLinkOpener([&](HWND, const std::wstring &link) { opened.push_back(link); });
  bool openAfterClick = false;
  ShowWith([&](HWND dialog) {
    // What the link control sends its parent when the anchor is clicked.
    NMLINK click{};
    click.hdr.hwndFrom = ::GetDlgItem(dialog, IDC_ABOUT_ACCESSLINK);
    click.hdr.idFrom = IDC_ABOUT_ACCESSLINK;
    click.hdr.code = NM_CLICK;
    click.item.mask = LIF_ITEMINDEX | LIF_URL;
    ::SendMessageW(click.hdr.hwndFrom, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&click.item));
    ::SendMessageW(dialog, WM_NOTIFY, IDC_ABOUT_ACCESSLINK, reinterpret_cast<LPARAM>(&click));
    openAfterClick = ::IsWindowVisible(dialog) != FALSE;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  TAbout::SetLinkOpener(previous);
  EXPECT_EQ(opened, (std::vector<std::wstring>{platform::Widen(DQ_HOMEPAGE)}));
  EXPECT_TRUE(openAfterClick);
}

// From the keyboard: the box opens on OK; Tab reaches the link in one stop and
// the next Tab is back on OK; Enter and Space on the link follow it and leave
// the box open; Escape on the link closes the box.
TEST_F(Win32About, KeysOnTheLink) {
  std::vector<std::wstring> opened;
  const TLinkOpener previous =
      TAbout::SetLinkOpener([&](HWND, const std::wstring &link) { opened.push_back(link); });
  std::vector<int> focusPath;
  std::vector<std::size_t> openedAfter;
  std::size_t step = 0;
  const auto focusedId = [] { return ::GetDlgCtrlID(::GetFocus()); };
  const WPARAM keys[] = {VK_TAB, VK_RETURN, VK_SPACE, VK_TAB, VK_TAB, VK_ESCAPE};
  test::TModalWatcher watcher(test::TModalWatcher::TPoll([&](HWND) {
    // One key a poll, so the box has handled the last one.
    if (step == 0)
      focusPath.push_back(focusedId());
    else if (keys[step - 1] == VK_TAB)
      focusPath.push_back(focusedId());
    else
      openedAfter.push_back(opened.size());
    if (step == std::size(keys))
      return true;
    test::PressKey(keys[step++]);
    return false;
  }));
  TAbout about(Owner);
  const INT_PTR result = about.ShowModal();
  TAbout::SetLinkOpener(previous);
  EXPECT_EQ(watcher.Seen, 1);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(focusPath, (std::vector<int>{IDOK, IDC_ABOUT_ACCESSLINK, IDOK, IDC_ABOUT_ACCESSLINK}));
  EXPECT_EQ(openedAfter, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(opened, std::vector<std::wstring>(2, platform::Widen(DQ_HOMEPAGE)));
}

TEST_F(Win32About, TakesStayOnTopFromItsOwner) {
  for (const bool ownerOnTop : {false, true}) {
    ::SetWindowPos(Owner, ownerOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    bool dialogOnTop = !ownerOnTop;
    ShowWith([&](HWND dialog) {
      dialogOnTop = (::GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialogOnTop, ownerOnTop);
  }
}

} // namespace
} // namespace dq
