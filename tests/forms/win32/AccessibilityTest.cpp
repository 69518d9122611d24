// What the Windows front end tells a screen reader beyond what another
// process can watch under Wine: the bar's colour stage as the load crosses
// the thresholds, with a change event each time; following the about box's
// link through its accessible object; the focus, with its event, back on the
// main window after the popup menu and each dialog.

#include "OptionTestSupport.h"
#include "forms/win32/AboutDialog.h"
#include "support/AccessibleView.h"

#include <optional>

namespace dq::test {
namespace {

// The accessibility events this process raises, delivered while the test
// pumps messages. One recorder lives at a time.
class TEventRecorder {
public:
  struct TEvent {
    DWORD Event;
    HWND Window;
    LONG Object;
    LONG Child;
  };

  TEventRecorder(DWORD first, DWORD last) {
    Current = this;
    Hook = ::SetWinEventHook(first, last, nullptr, &TEventRecorder::Record, ::GetCurrentProcessId(),
                             0, WINEVENT_OUTOFCONTEXT);
  }
  ~TEventRecorder() {
    ::UnhookWinEvent(Hook);
    Current = nullptr;
  }
  TEventRecorder(const TEventRecorder &) = delete;
  TEventRecorder &operator=(const TEventRecorder &) = delete;

  // The windows the events named, in order.
  std::vector<HWND> Windows() const {
    std::vector<HWND> windows;
    for (const TEvent &event : Events)
      windows.push_back(event.Window);
    return windows;
  }

  std::vector<TEvent> Events;

private:
  static void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                              DWORD, DWORD) {
    if (Current != nullptr)
      Current->Events.push_back({event, window, object, child});
  }

  inline static TEventRecorder *Current = nullptr;
  HWINEVENTHOOK Hook = nullptr;
};

class Win32Accessibility : public Win32Option {
protected:
  HWND Bar() const { return MemoryBarOf(Form->Handle()); }
  // Sets the load and waits for a tick that shows it.
  void TickWithLoad(std::uint32_t load) {
    Reading->Load = load;
    const std::wstring start = std::to_wstring(load) + L"%(";
    ASSERT_TRUE(PumpUntil([&] { return WindowText(Form->Handle()).starts_with(start); })) << load;
  }
};

TEST_F(Win32Accessibility, TheBarTellsItsColourStageAndEachChange) {
  Open("[Option]\r\nChangeColor=1\r\nYellow=60\r\nRed=80\r\n");
  TEventRecorder changes(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE);
  const struct {
    std::uint32_t Load;
    const wchar_t *Stage;
  } loads[] = {{57, L"バーの色: 緑"}, {65, L"バーの色: 黄"}, {79, L"バーの色: 黄"},
               {80, L"バーの色: 赤"}, {95, L"バーの色: 赤"}, {59, L"バーの色: 緑"}};
  for (const auto &load : loads) {
    TickWithLoad(load.Load);
    const TAccessibleView view = ReadAccessible(Bar());
    EXPECT_EQ(view.Name, L"メモリ使用率") << load.Load;
    EXPECT_EQ(view.Role, ROLE_SYSTEM_PROGRESSBAR) << load.Load;
    EXPECT_EQ(view.Value, std::to_wstring(load.Load) + L"%");
    EXPECT_EQ(view.Description, load.Stage) << load.Load;
  }
  PumpFor(std::chrono::milliseconds(100));
  // Told at each change of stage, not at every tick.
  EXPECT_EQ(changes.Windows(), std::vector<HWND>(3, Bar()));

  // Without colouring the bar stays in the ordinary colour at any load.
  Form.reset();
  Open("[Option]\r\nChangeColor=0\r\nYellow=60\r\nRed=80\r\n");
  TickWithLoad(95);
  EXPECT_EQ(ReadAccessible(Bar()).Description, L"");
}

TEST_F(Win32Accessibility, TheLinkIsFollowedThroughItsAccessibleObject) {
  Open();
  std::vector<std::wstring> opened;
  // Links are recorded until the test ends, however it ends.
  struct TRecording {
    TLinkOpener Previous;
    ~TRecording() { TAbout::SetLinkOpener(std::move(Previous)); }
  } recording{
      TAbout::SetLinkOpener([&](HWND, const std::wstring &link) { opened.push_back(link); })};
  IAccessible *link = nullptr;
  TAccessibleView view;
  bool openAfterFollowing = false;
  std::optional<std::chrono::steady_clock::time_point> followed;
  TModalWatcher watcher(TModalWatcher::TPoll([&](HWND dialog) {
    if (!followed) {
      link = AccessibleOf(::GetDlgItem(dialog, IDC_ABOUT_ACCESSLINK));
      if (link != nullptr) {
        view = ReadAccessible(link);
        EXPECT_EQ(link->accDoDefaultAction(Self()), S_OK);
      }
      followed = std::chrono::steady_clock::now();
    }
    // The link is followed from the box's own loop, a little later.
    if (opened.empty() && std::chrono::steady_clock::now() - *followed < std::chrono::seconds(5))
      return false;
    openAfterFollowing = ::IsWindowVisible(dialog) != FALSE;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  }));
  ::SendMessageW(Form->Handle(), WM_COMMAND, IDA_SHOWABOUT, 0);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(view.Name, L"作者のサイトにアクセス");
  EXPECT_EQ(view.Role, ROLE_SYSTEM_LINK);
  EXPECT_TRUE(view.State & STATE_SYSTEM_LINKED);
  EXPECT_EQ(view.DefaultAction, L"アクセス");
  EXPECT_EQ(opened, (std::vector<std::wstring>{platform::Widen(DQ_HOMEPAGE)}));
  EXPECT_TRUE(openAfterFollowing);

  // A screen reader may hold the object after the box has gone: it then
  // neither names the link nor follows it.
  static_cast<void>(link->accDoDefaultAction(Self()));
  EXPECT_EQ(ReadAccessible(link).Name, L"");
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(opened.size(), 1u);
  link->Release();
}

TEST_F(Win32Accessibility, FocusComesBackToTheMainWindowAfterTheMenuAndEachDialog) {
  Open();
  ::SetForegroundWindow(Form->Handle());
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == Form->Handle(); }));
  const struct {
    const char *What;
    std::function<void()> Open;
    UINT Close;
  } cases[] = {
      {"popup menu",
       [&] {
         ::SendMessageW(Form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form->Handle()),
                        -1);
       },
       0},
      {"about box", [&] { ::SendMessageW(Form->Handle(), WM_COMMAND, IDA_SHOWABOUT, 0); }, IDOK},
      {"options dialog", [&] { ::SendMessageW(Form->Handle(), WM_COMMAND, IDA_OPTIONDLGSHOW, 0); },
       IDCANCEL},
  };
  for (const auto &test : cases) {
    TEventRecorder focus(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
    {
      TModalWatcher watcher([&](HWND window) {
        if (test.Close == 0)
          ::EndMenu();
        else
          ::PostMessageW(window, WM_COMMAND, test.Close, 0);
      });
      test.Open();
      EXPECT_EQ(watcher.Seen, 1) << test.What;
    }
    EXPECT_TRUE(PumpUntil([&] {
      return !focus.Events.empty() && focus.Events.back().Window == Form->Handle();
    })) << test.What;
    EXPECT_EQ(::GetFocus(), Form->Handle()) << test.What;
  }
}

// Wine draws focus rectangles whatever a window's cues say, so what is
// checked is what the dialog asks the system for: every dialog, opened
// without a key press (as a click on the menu opens it), asks to show its
// focus at once rather than after the first key, as Windows would.
std::vector<HWND> FocusCueRequests;

LRESULT CALLBACK RecordFocusCueRequest(int code, WPARAM wParam, LPARAM lParam) {
  const auto &message = *reinterpret_cast<const MSG *>(lParam);
  if (code == HC_ACTION && message.message == WM_CHANGEUISTATE &&
      LOWORD(message.wParam) == UIS_CLEAR && (HIWORD(message.wParam) & UISF_HIDEFOCUS) != 0)
    FocusCueRequests.push_back(message.hwnd);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Win32Accessibility, DialogsShowWhereFocusIsFromTheMomentTheyOpen) {
  Open();
  const HHOOK hook =
      ::SetWindowsHookExW(WH_GETMESSAGE, RecordFocusCueRequest, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const struct {
    const char *What;
    UINT Command;
  } dialogs[] = {{"about box", IDA_SHOWABOUT}, {"options dialog", IDA_OPTIONDLGSHOW}};
  for (const auto &dialog : dialogs) {
    FocusCueRequests.clear();
    HWND shown = nullptr;
    const auto opened = std::chrono::steady_clock::now();
    TModalWatcher watcher(TModalWatcher::TPoll([&](HWND window) {
      shown = window;
      if (FocusCueRequests.empty() &&
          std::chrono::steady_clock::now() - opened < std::chrono::seconds(2))
        return false;
      ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
      return true;
    }));
    ::SendMessageW(Form->Handle(), WM_COMMAND, dialog.Command, 0);
    EXPECT_EQ(watcher.Seen, 1) << dialog.What;
    EXPECT_EQ(FocusCueRequests, std::vector<HWND>{shown}) << dialog.What;
  }
  ::UnhookWindowsHookEx(hook);
}

} // namespace
} // namespace dq::test
