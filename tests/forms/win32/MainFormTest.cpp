// The Windows main window driven by messages: its shape and menus, the tick
// (title, bar position, the bar state it asks for), the taskbar hand-overs
// through a fake ITaskbarList3, the window-menu entry, the popup menu,
// stay-on-top from the file and the command, and the error display.

#include "forms/win32/MainForm.h"

#include "Win32TestSupport.h"
#include "forms/ModalResult.h"
#include "forms/win32/Application.h"
#include "forms/win32/ResourceIds.h"

#include <algorithm>
#include <commctrl.h>
#include <utility>
#include <vector>

namespace dq {
namespace {

using namespace std::chrono_literals;
using test::MiB;

constexpr UINT MenuGetHandle = 0x01E1; // MN_GETHMENU

class Win32MainForm : public ::testing::Test {
protected:
  void SetUp() override { InitializeApplication(); }

  // The window on Folder's settings file (written first when settings is not
  // empty), the steered reading and the fake taskbar list; shown without
  // activation, as the program shows it before its first tick.
  void Open(const std::string &settings = "") {
    if (!settings.empty())
      Folder.WriteSettings(settings);
    auto taskbarList = std::make_unique<platform::TTaskbarList>([this](ITaskbarList3 **list) {
      ++FactoryCalls;
      *list = nullptr;
      if (FAILED(FactoryResult))
        return FactoryResult;
      FakeList.AddRef();
      *list = &FakeList;
      return S_OK;
    });
    Form = std::make_unique<TMain>(std::make_unique<test::TSteeredMemory>(Reading),
                                   Folder.ProgramPath(), std::move(taskbarList));
    ::ShowWindow(Form->Handle(), SW_SHOWNOACTIVATE);
  }

  std::wstring Title() const { return test::WindowText(Form->Handle()); }
  HWND Bar() const { return test::MemoryBarOf(Form->Handle()); }
  int BarPosition() const { return static_cast<int>(::SendMessageW(Bar(), PBM_GETPOS, 0, 0)); }
  bool TopMost() const {
    return (::GetWindowLongPtrW(Form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  }
  // Sets the load and waits for a tick that shows it.
  void TickWithLoad(std::uint32_t load) {
    Reading->Load = load;
    const std::wstring start = std::to_wstring(load) + L"%(";
    ASSERT_TRUE(test::PumpUntil([&] { return Title().starts_with(start); })) << load;
  }
  void Command(UINT id) { ::SendMessageW(Form->Handle(), WM_COMMAND, id, 0); }

  test::TProgramFolder Folder;
  std::shared_ptr<test::TSteeredMemory::TReading> Reading =
      std::make_shared<test::TSteeredMemory::TReading>(
          test::TSteeredMemory::TReading{57, 412 * MiB, 960 * MiB});
  test::TFakeTaskbarList FakeList;
  int FactoryCalls = 0;
  HRESULT FactoryResult = S_OK;
  std::unique_ptr<TMain> Form;
};

TEST_F(Win32MainForm, IsAFixedStripFilledByTheBar) {
  Open();
  const HWND window = Form->Handle();
  EXPECT_EQ(test::ClassNameOf(window), L"TMain");
  // A reading is shown from the start, before the first tick of the timer.
  EXPECT_EQ(Title(), L"57%(432013312Byte/1006632960Byte)");
  EXPECT_EQ(BarPosition(), 57);

  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, 424);
  EXPECT_EQ(client.bottom - client.top, 21);
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);

  const HWND bar = Bar();
  EXPECT_EQ(test::ClassNameOf(bar), L"msctls_progress32");
  RECT barBounds{};
  ::GetWindowRect(bar, &barBounds);
  EXPECT_EQ(barBounds.right - barBounds.left, 424);
  EXPECT_EQ(barBounds.bottom - barBounds.top, 21);
  PBRANGE range{};
  ::SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 100);

  EXPECT_NE(::SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);

  // The about entry and a separator on top of the window menu, identifier 0.
  const HMENU systemMenu = ::GetSystemMenu(window, FALSE);
  wchar_t text[64] = {};
  ::GetMenuStringW(systemMenu, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"バージョン情報(&A)..");
  EXPECT_EQ(::GetMenuItemID(systemMenu, 0), 0u);
  EXPECT_TRUE(::GetMenuState(systemMenu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_GT(::GetMenuItemCount(systemMenu), 3) << "the standard entries stay";
}

TEST_F(Win32MainForm, ScalesWithTheMonitorsDpi) {
  Open();
  // What the system sends when the window moves to a monitor of 192 DPI.
  // Wine keeps drawing the frame at 96 DPI, so only the width, which the
  // frame hardly touches, is exact here; the height must have grown.
  RECT suggested{50, 60, 900, 200};
  ::SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
                 reinterpret_cast<LPARAM>(&suggested));
  RECT client{};
  ::GetClientRect(Form->Handle(), &client);
  EXPECT_EQ(client.right - client.left, 848);
  EXPECT_GE(client.bottom - client.top, 42);
  RECT frame{};
  ::GetWindowRect(Form->Handle(), &frame);
  EXPECT_EQ(frame.left, 50);
  EXPECT_EQ(frame.top, 60);
  RECT bar{};
  ::GetWindowRect(Bar(), &bar);
  EXPECT_EQ(bar.right - bar.left, client.right - client.left) << "the bar still fills the window";
  EXPECT_EQ(bar.bottom - bar.top, client.bottom - client.top);
}

TEST_F(Win32MainForm, TicksPutTheLoadInTitleAndBar) {
  Open("[Option]\r\nMemoryUnit=2\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return !Title().empty(); }));
  EXPECT_EQ(Title(), L"57%(412MB/960MB)");
  EXPECT_EQ(BarPosition(), 57);

  TickWithLoad(100);
  EXPECT_EQ(Title(), L"100%(412MB/960MB)");
  EXPECT_EQ(BarPosition(), 100);
}

LRESULT CALLBACK RecordBarState(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR states) {
  if (message == PBM_SETSTATE)
    reinterpret_cast<std::vector<WPARAM> *>(states)->push_back(wParam);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// The bar's state and position messages, in order, as (message, wParam).
LRESULT CALLBACK RecordBarMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR messages) {
  if (message == PBM_SETSTATE || message == PBM_SETPOS)
    reinterpret_cast<std::vector<std::pair<UINT, WPARAM>> *>(messages)->emplace_back(message,
                                                                                     wParam);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(Win32MainForm, AsksTheBarForTheColourOfTheLoad) {
  // Wine draws every state alike, so what the form asked the control for is
  // what is checked: normal 1, error 2, paused 3, one load for each.
  Open("[Option]\r\nChangeColor=1\r\n");
  std::vector<WPARAM> states;
  ASSERT_TRUE(::SetWindowSubclass(Bar(), RecordBarState, 1, reinterpret_cast<DWORD_PTR>(&states)));
  const struct {
    std::uint32_t Load;
    WPARAM State;
  } cases[] = {{59, PBST_NORMAL}, {60, PBST_PAUSED}, {80, PBST_ERROR}};
  for (const auto &test : cases) {
    TickWithLoad(test.Load);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), test.State) << "load " << test.Load;
  }
  ::RemoveWindowSubclass(Bar(), RecordBarState, 1);
}

TEST_F(Win32MainForm, SteadyTicksPassTheStateAndMoveTheBarOnlyOnAChange) {
  Open();
  ASSERT_TRUE(test::PumpUntil([&] { return !Title().empty(); }));
  std::vector<std::pair<UINT, WPARAM>> messages;
  ASSERT_TRUE(
      ::SetWindowSubclass(Bar(), RecordBarMessages, 1, reinterpret_cast<DWORD_PTR>(&messages)));
  // Three steady ticks, however long a busy machine takes for them.
  ASSERT_TRUE(test::PumpUntil([&] { return messages.size() >= 3; })) << messages.size();
  for (const auto &[message, value] : messages) {
    EXPECT_EQ(message, static_cast<UINT>(PBM_SETSTATE)) << "a steady load moved the bar";
    EXPECT_EQ(value, static_cast<WPARAM>(PBST_NORMAL));
  }

  messages.clear();
  TickWithLoad(58);
  const std::pair<UINT, WPARAM> moved{PBM_SETPOS, 58};
  EXPECT_EQ(std::count(messages.begin(), messages.end(), moved), 1);
  EXPECT_EQ(BarPosition(), 58);
  ::RemoveWindowSubclass(Bar(), RecordBarMessages, 1);
}

TEST_F(Win32MainForm, TicksGoOnWhileAMenuADialogOrAMessageBoxIsOpen) {
  Open();
  TickWithLoad(50);
  const struct {
    const char *What;
    std::uint32_t Load;
    std::function<void()> Open;
  } cases[] = {
      {"popup menu", 61, [this] { ::SendMessageW(Form->Handle(), WM_CONTEXTMENU, 0, LPARAM(-1)); }},
      {"about box", 62, [this] { ::SendMessageW(Form->Handle(), WM_SYSCOMMAND, 0, 0); }},
      {"options dialog", 64, [this] { Command(IDA_OPTIONDLGSHOW); }},
      {"error box", 63,
       [this] {
         std::filesystem::remove(Folder.Settings());
         std::filesystem::create_directory(Folder.Settings()); // the write fails
         Command(IDA_TOPMOST);
       }},
  };
  for (const auto &test : cases) {
    bool ticked = false;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Only the modal window's own loop runs while it is open: a title with the
    // new load shows that it dispatched the tick.
    test::TModalWatcher watcher(test::TModalWatcher::TPoll([&](HWND window) {
      Reading->Load = test.Load;
      ticked = Title().starts_with(std::to_wstring(test.Load) + L"%(");
      if (!ticked && std::chrono::steady_clock::now() < deadline)
        return false;
      if (test::ClassNameOf(window) == L"#32768")
        ::EndMenu();
      else
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
      return true;
    }));
    test.Open();
    EXPECT_TRUE(ticked) << test.What;
    EXPECT_EQ(watcher.Seen, 1) << test.What;
  }
}

TEST_F(Win32MainForm, HandsTheTaskbarValueThenStateOnceTheButtonIsAnnounced) {
  Open("[Option]\r\nChangeColor=1\r\nSyncSTaskBar=1\r\n");
  TickWithLoad(70);
  EXPECT_EQ(FactoryCalls, 0) << "no connection before the shell announces the button";

  const UINT announce = platform::TaskbarButtonCreatedMessage();
  ::SendMessageW(Form->Handle(), announce, 0, 0);
  EXPECT_EQ(FactoryCalls, 1);
  EXPECT_EQ(FakeList.Window, Form->Handle());
  EXPECT_EQ(FakeList.Calls, (std::vector<std::string>{"value 70/100", "state 8"}));

  test::PumpFor(300ms); // steady ticks hand nothing over
  EXPECT_EQ(FakeList.Calls.size(), 2u);

  TickWithLoad(85);
  ::SendMessageW(Form->Handle(), announce, 0, 0); // Explorer restarted
  EXPECT_EQ(FactoryCalls, 1);
  // The tick sets the state before the value: each change hands both over.
  EXPECT_EQ(FakeList.Calls,
            (std::vector<std::string>{"value 70/100", "state 8", "value 70/100", "state 4",
                                      "value 85/100", "state 4", "value 85/100", "state 4"}));

  // A failing call changes nothing visible and raises nothing.
  test::TModalWatcher watcher([](HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); });
  FakeList.Answer = E_FAIL;
  TickWithLoad(30);
  EXPECT_EQ(FakeList.Calls.back(), "state 2");
  test::PumpFor(200ms);
  EXPECT_EQ(watcher.Seen, 0);
}

// Records a message box's caption and texts in shown, then closes it with OK.
test::TModalWatcher::TAct CloseRecording(std::vector<std::wstring> &shown) {
  return [&shown](HWND box) {
    shown.push_back(test::WindowText(box));
    for (const std::wstring &text : test::StaticTexts(box))
      shown.push_back(text);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
}

// The visible dialog boxes of this thread.
std::size_t OpenBoxes() {
  std::size_t open = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM count) -> BOOL {
        if (test::ClassNameOf(window) == L"#32770" && ::IsWindowVisible(window))
          ++*reinterpret_cast<std::size_t *>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&open));
  return open;
}

// Any process may send the announcement, as often as it likes: a taskbar
// that cannot start is told in one box at a time, shown after the sender has
// its answer, and tried again once the box is closed.
TEST_F(Win32MainForm, ReportsATaskbarThatCannotStartOnceAtATimeAndTriesAgain) {
  Open("[Option]\r\nSyncSTaskBar=1\r\n");
  const UINT announce = platform::TaskbarButtonCreatedMessage();
  std::vector<std::wstring> shown;
  std::size_t mostOpen = 0;
  int polls = 0;
  test::TModalWatcher watcher(test::TModalWatcher::TPoll([&](HWND box) {
    if (polls++ == 0) {
      shown.push_back(test::WindowText(box));
      for (const std::wstring &text : test::StaticTexts(box))
        shown.push_back(text);
      for (int i = 0; i < 10; ++i) // more announcements while the box is open
        ::SendMessageW(Form->Handle(), announce, 0, 0);
    }
    mostOpen = std::max(mostOpen, OpenBoxes());
    if (polls < 5)
      return false;
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  }));
  FactoryResult = E_FAIL;
  for (int i = 0; i < 11; ++i) { // one, then ten more at once
    ::SendMessageW(Form->Handle(), announce, 0, 0);
    EXPECT_EQ(watcher.Seen, 0) << "a box inside the sender's call";
  }
  ASSERT_TRUE(test::PumpUntil([&] { return watcher.Seen == 1 && OpenBoxes() == 0; }));
  test::PumpFor(200ms);
  EXPECT_EQ(watcher.Seen, 1);
  EXPECT_EQ(mostOpen, 1u);
  EXPECT_EQ(FactoryCalls, 1);
  EXPECT_EQ(shown, (std::vector<std::wstring>{ApplicationTitle(),
                                              L"タスクバーを初期化できませんでした。エラー: "
                                              L"-2147467259."}));
  EXPECT_TRUE(FakeList.Calls.empty());

  // Closed: a later announcement tries again, and tells again.
  polls = 0;
  ::SendMessageW(Form->Handle(), announce, 0, 0);
  ASSERT_TRUE(test::PumpUntil([&] { return watcher.Seen == 2 && OpenBoxes() == 0; }));
  EXPECT_EQ(FactoryCalls, 2);
  EXPECT_EQ(mostOpen, 1u);

  FactoryResult = S_OK;
  ::SendMessageW(Form->Handle(), announce, 0, 0);
  EXPECT_EQ(FactoryCalls, 3);
  test::PumpFor(200ms);
  EXPECT_EQ(watcher.Seen, 2);
  EXPECT_FALSE(FakeList.Calls.empty());
}

// Windows Vista has no taskbar list: the announcement is not listened for,
// so a stray one neither connects nor brings up a box.
TEST_F(Win32MainForm, WithoutATaskbarListTheAnnouncementIsIgnored) {
  Folder.WriteSettings("[Option]\r\nSyncSTaskBar=1\r\n");
  auto taskbarList = std::make_unique<platform::TTaskbarList>(
      [this](ITaskbarList3 **list) {
        ++FactoryCalls;
        *list = nullptr;
        return E_FAIL;
      },
      false);
  Form = std::make_unique<TMain>(std::make_unique<test::TSteeredMemory>(Reading),
                                 Folder.ProgramPath(), std::move(taskbarList));
  test::TModalWatcher watcher([](HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); });
  ::SendMessageW(Form->Handle(), platform::TaskbarButtonCreatedMessage(), 0, 0);
  test::PumpFor(300ms);
  EXPECT_EQ(FactoryCalls, 0);
  EXPECT_EQ(watcher.Seen, 0);
  EXPECT_TRUE(FakeList.Calls.empty());
}

TEST_F(Win32MainForm, SysCommandZeroAndTheMenuItemOpenTheAboutBox) {
  Open();
  std::vector<std::wstring> opened;
  test::TModalWatcher watcher([&](HWND dialog) {
    opened.push_back(test::WindowText(dialog));
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), Form->Handle());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  const struct {
    WPARAM Command;
    std::size_t Opened;
  } cases[] = {{0, 1}, {0x10, 1}, {0x10000, 1}, {0, 2}};
  for (const auto &test : cases) {
    ::SendMessageW(Form->Handle(), WM_SYSCOMMAND, test.Command, 0);
    EXPECT_EQ(opened.size(), test.Opened) << "command " << test.Command;
  }
  Command(IDA_SHOWABOUT);
  EXPECT_EQ(opened, (std::vector<std::wstring>(3, L"バージョン情報")));
  EXPECT_TRUE(::IsWindow(Form->Handle()));
}

struct TMenuItem {
  std::wstring Text; // "-" for the separator
  bool Checked;
  bool Greyed;
  bool operator==(const TMenuItem &) const = default;
};

std::ostream &operator<<(std::ostream &out, const TMenuItem &item) {
  return out << platform::Narrow(item.Text) << (item.Checked ? " checked" : "")
             << (item.Greyed ? " greyed" : "");
}

TEST_F(Win32MainForm, ContextMenuShowsTheActions) {
  std::vector<TMenuItem> items;
  test::TModalWatcher watcher([&](HWND menuWindow) {
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MenuGetHandle, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[64] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      if (state & MF_SEPARATOR)
        items.push_back({L"-", false, false});
      else
        items.push_back({text, (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0});
    }
    ::EndMenu();
  });
  // The stay-on-top item carries the check mark exactly while the window
  // stays on top: the checked state the system tells a screen reader.
  for (const bool onTop : {true, false}) {
    Form.reset();
    Open(onTop ? "[Option]\r\nTopMost=1\r\n" : "[Option]\r\nTopMost=0\r\n");
    const std::vector<TMenuItem> expected = {{L"オプション(&O)", false, false},
                                             {L"最前面に表示(&T)", onTop, false},
                                             {L"-", false, false},
                                             {L"バージョン情報(&A)..", false, false}};
    // A right click on the bar reaches the window as WM_CONTEXTMENU at the
    // pointer; the Menu key and Shift+F10 send (-1, -1).
    RECT bar{};
    ::GetWindowRect(Bar(), &bar);
    for (const LPARAM where : {MAKELPARAM(bar.left + 10, bar.top + 5), LPARAM(-1)}) {
      items.clear();
      ::SendMessageW(Bar(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Bar()), where);
      EXPECT_EQ(items, expected) << (onTop ? "on top" : "normal");
    }
  }
  EXPECT_EQ(watcher.Seen, 4);
}

// From the keyboard the menu opens with its first item selected, so a screen
// reader names it at once; a right click selects nothing.
TEST_F(Win32MainForm, AMenuFromTheKeyboardOpensOnItsFirstItem) {
  Open();
  RECT bar{};
  ::GetWindowRect(Bar(), &bar);
  const struct {
    const char *Way;
    LPARAM Where;
    std::vector<int> Selected;
  } cases[] = {{"keyboard", LPARAM(-1), {0}},
               {"right click", MAKELPARAM(bar.left + 10, bar.top + 5), {}}};
  for (const auto &test : cases) {
    std::vector<int> selected;
    const auto opened = std::chrono::steady_clock::now();
    test::TModalWatcher watcher(test::TModalWatcher::TPoll([&](HWND menuWindow) {
      const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MenuGetHandle, 0, 0));
      selected.clear();
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE)
          selected.push_back(i);
      }
      if (selected.empty() &&
          std::chrono::steady_clock::now() - opened < std::chrono::milliseconds(500))
        return false;
      ::EndMenu();
      return true;
    }));
    ::SendMessageW(Bar(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Bar()), test.Where);
    EXPECT_EQ(watcher.Seen, 1) << test.Way;
    EXPECT_EQ(selected, test.Selected) << test.Way;
  }
}

TEST_F(Win32MainForm, ShiftF10AndTheMenuKeyOpenTheMenu) {
  Open();
  ::SetForegroundWindow(Form->Handle());
  ASSERT_TRUE(test::PumpUntil([&] { return ::GetForegroundWindow() == Form->Handle(); }));
  test::TModalWatcher watcher([](HWND) { ::EndMenu(); });
  const auto press = [](std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (const WORD key : keys)
      inputs.push_back(INPUT{INPUT_KEYBOARD, {.ki = {key, 0, 0, 0, 0}}});
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
      inputs.push_back(INPUT{INPUT_KEYBOARD, {.ki = {*key, 0, KEYEVENTF_KEYUP, 0, 0}}});
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  };
  press({VK_SHIFT, VK_F10});
  EXPECT_TRUE(test::PumpUntil([&] { return watcher.Seen == 1; })) << "Shift+F10";
  press({VK_APPS});
  EXPECT_TRUE(test::PumpUntil([&] { return watcher.Seen == 2; })) << "the Menu key";
}

TEST_F(Win32MainForm, StaysOnTopFromTheFileAndTheCommandWritesAndReloads) {
  Open("; kept\r\n[Option]\r\nTopMost=1\r\nYellow=40\r\n");
  EXPECT_TRUE(TopMost());
  EXPECT_TRUE(Form->Action(IDA_TOPMOST)->Checked);

  Command(IDA_TOPMOST);
  EXPECT_FALSE(TopMost());
  EXPECT_FALSE(Form->Action(IDA_TOPMOST)->Checked);
  EXPECT_EQ(Folder.SettingsBytes(), "; kept\r\n[Option]\r\nTopMost=0\r\nYellow=40\r\n");

  Command(IDA_TOPMOST);
  EXPECT_TRUE(TopMost());
  EXPECT_TRUE(Form->Action(IDA_TOPMOST)->Checked);
  EXPECT_EQ(Folder.SettingsBytes(), "; kept\r\n[Option]\r\nTopMost=1\r\nYellow=40\r\n");
  EXPECT_EQ(::GetMenuItemID(::GetSystemMenu(Form->Handle(), FALSE), 0), 0u)
      << "the window-menu entry survives the stacking changes";
}

TEST_F(Win32MainForm, AFailedWriteIsShownAndTheProgramRunsOn) {
  // A folder where the settings file should be: nothing can be written.
  std::filesystem::create_directory(Folder.Settings());
  Open();
  std::vector<std::wstring> shown;
  test::TModalWatcher watcher(CloseRecording(shown));
  Command(IDA_TOPMOST);
  EXPECT_EQ(shown,
            (std::vector<std::wstring>{ApplicationTitle(), platform::Widen(Folder.SettingsPath()) +
                                                               L" に書き込めません."}));
  // The stacking stayed, and the check mark shows it again.
  EXPECT_FALSE(TopMost());
  EXPECT_FALSE(Form->Action(IDA_TOPMOST)->Checked);
  TickWithLoad(44);
}

} // namespace
} // namespace dq
