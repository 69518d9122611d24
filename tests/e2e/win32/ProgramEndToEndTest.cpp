// The real program in a folder whose name holds Japanese characters, with a
// settings file beside it: its window (class TMain) shows the load in its
// title and bar, has a 424x21 client area, stays on top as the file says,
// opens the about box on WM_SYSCOMMAND 0, and ends with exit code 0 when
// closed, having written nothing; its options dialog, reached by mouse and
// keyboard, writes the settings file; a screen reader in another process
// reads the bar, the threshold fields and the about box's link through MSAA.
// Under Wine another process can read neither a window's menus nor its icons
// (WM_GETICON answers 0 across processes), so those are left to the form
// tests and exe_check.sh.

#include "ProgramTestSupport.h"
#include "forms/win32/ResourceIds.h"
#include "support/AccessibleView.h"

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <vector>

namespace dq {
namespace {

using namespace e2e;

bool IsTopMost(HWND window) {
  return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

class ProgramEndToEnd : public TProgramCopy {};

TEST_F(ProgramEndToEnd, RunsAsTheSettingsFileSaysAndEndsCleanly) {
  const std::string settings = "[Option]\r\nMemoryUnit=2\r\nTopMost=1\r\n";
  WriteSettings(settings);
  ASSERT_TRUE(Start());

  // The title: the load and both amounts in MB, as the file asks.
  const std::wregex caption(LR"(^(\d+)%\((\d+)MB/(\d+)MB\)$)");
  std::wsmatch parts;
  std::wstring title;
  ASSERT_TRUE(WaitFor([&] { return std::regex_match(title = TextOf(Window), parts, caption); }))
      << platform::Narrow(title);
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof(memory);
  ::GlobalMemoryStatusEx(&memory);
  EXPECT_EQ(std::stoull(parts[3].str()), memory.ullTotalPhys / (1024 * 1024));
  EXPECT_NEAR(std::stoi(parts[1].str()), static_cast<int>(memory.dwMemoryLoad), 20);

  // The bar stands at the load of the title (both set by one tick).
  const HWND bar = ::FindWindowExW(Window, nullptr, L"msctls_progress32", nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(WaitFor([&] {
    const std::wstring now = TextOf(Window);
    const auto position = ::SendMessageW(bar, PBM_GETPOS, 0, 0);
    return now.starts_with(std::to_wstring(position) + L"%(") && now == TextOf(Window);
  }));

  RECT client{};
  ::GetClientRect(Window, &client);
  EXPECT_EQ(client.right - client.left, 424);
  EXPECT_EQ(client.bottom - client.top, 21);
  EXPECT_TRUE(IsTopMost(Window)) << "TopMost=1 in the file";

  // The window-menu command with the value 0 opens the about box, on top
  // like its owner; OK closes it.
  ::PostMessageW(Window, WM_SYSCOMMAND, 0, 0);
  HWND about = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (about = Find(L"#32770")) != nullptr; }));
  EXPECT_EQ(TextOf(about), L"バージョン情報");
  EXPECT_EQ(::GetWindow(about, GW_OWNER), Window);
  EXPECT_TRUE(IsTopMost(about));
  ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(about); }));

  EXPECT_EQ(Close(), 0u);
  // Nothing was written, and nothing else was left in the folder.
  EXPECT_EQ(SettingsBytes(), settings);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder),
                          std::filesystem::directory_iterator()),
            2);
}

// Keys and buttons as the keyboard and the mouse deliver them to the window
// in front.
void Send(std::initializer_list<INPUT> inputs) {
  std::vector<INPUT> all(inputs);
  ::SendInput(static_cast<UINT>(all.size()), all.data(), sizeof(INPUT));
}

INPUT Key(WORD key, bool up = false) {
  return INPUT{INPUT_KEYBOARD, {.ki = {key, 0, up ? DWORD{KEYEVENTF_KEYUP} : 0, 0, 0}}};
}

INPUT Mouse(DWORD flags) {
  return INPUT{INPUT_MOUSE, {.mi = {0, 0, 0, flags, 0, 0}}};
}

// The options dialog as a user reaches it: a right click on the bar, O in
// the popup menu, Down in the unit list (Byte becomes KB), Enter. The first
// OK makes the settings file beside the program, its lines ended as Notepad
// ends them, and the next tick shows KB.
TEST_F(ProgramEndToEnd, TheOptionsDialogFromTheMenuWritesTheSettingsFile) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([&] { return TextOf(Window).ends_with(L"Byte)"); }));

  ::SetForegroundWindow(Window);
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == Window; }));
  RECT bar{};
  ::GetWindowRect(Window, &bar);
  ::SetCursorPos((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  Send({Mouse(MOUSEEVENTF_RIGHTDOWN), Mouse(MOUSEEVENTF_RIGHTUP)});
  ASSERT_TRUE(WaitFor([&] { return Find(L"#32768") != nullptr; })) << "the popup menu";
  Send({Key('O'), Key('O', true)});
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = Find(L"#32770")) != nullptr; }));
  EXPECT_EQ(TextOf(dialog), L"オプション");
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), Window);
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == dialog; }));
  Send({Key(VK_DOWN), Key(VK_DOWN, true), Key(VK_RETURN), Key(VK_RETURN, true)});
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }));
  EXPECT_TRUE(WaitFor([&] { return TextOf(Window).ends_with(L"KB)"); }))
      << platform::Narrow(TextOf(Window));

  EXPECT_EQ(Close(), 0u);
  EXPECT_EQ(
      SettingsBytes(),
      "[Option]\r\nMemoryUnit=1\r\nYellow=60\r\nRed=80\r\nChangeColor=0\r\nSyncSTaskBar=0\r\n");
}

// What a screen reader in another process is told, control by control: the
// bar by name, role and value; each threshold field by the label before it,
// with its unit, and its up-down by the same name; the link by its text
// alone, as a link one can follow.
TEST_F(ProgramEndToEnd, AScreenReaderIsToldWhatEachControlIs) {
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  ASSERT_TRUE(Start());
  const HWND bar = ::FindWindowExW(Window, nullptr, L"msctls_progress32", nullptr);
  ASSERT_NE(bar, nullptr);
  test::TAccessibleView view;
  // The value is read while the ticks go on: the position and the value
  // agree once both were read between two ticks.
  EXPECT_TRUE(WaitFor([&] {
    const auto position = ::SendMessageW(bar, PBM_GETPOS, 0, 0);
    view = test::ReadAccessible(bar);
    return view.Value == std::to_wstring(position) + L"%" &&
           position == ::SendMessageW(bar, PBM_GETPOS, 0, 0);
  })) << platform::Narrow(view.Value);
  EXPECT_EQ(view.Name, L"メモリ使用率");
  EXPECT_EQ(view.Role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(view.Description, L"") << "the bar changes no colour without the setting";

  ::PostMessageW(Window, WM_COMMAND, IDA_OPTIONDLGSHOW, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = Find(L"#32770")) != nullptr; }));
  const struct {
    int Field;
    int UpDown;
    const wchar_t *Name;
    const wchar_t *Value;
  } fields[] = {{IDC_OPTION_YELLOWLOWERLIMIT, IDC_OPTION_YELLOWUPDOWN, L"黄(Y):", L"60"},
                {IDC_OPTION_REDLOWERLIMIT, IDC_OPTION_REDUPDOWN, L"赤(R):", L"80"}};
  for (const auto &field : fields) {
    view = test::ReadAccessible(::GetDlgItem(dialog, field.Field));
    EXPECT_EQ(view.Name, field.Name);
    EXPECT_EQ(view.Description, L"%以上");
    EXPECT_EQ(view.Value, field.Value);
    EXPECT_EQ(view.Role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(test::ReadAccessible(::GetDlgItem(dialog, field.UpDown)).Name, field.Name);
  }
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }));

  ::PostMessageW(Window, WM_SYSCOMMAND, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return (dialog = Find(L"#32770")) != nullptr; }));
  view = test::ReadAccessible(::GetDlgItem(dialog, IDC_ABOUT_ACCESSLINK));
  EXPECT_EQ(view.Name, L"作者のサイトにアクセス");
  EXPECT_EQ(view.Role, ROLE_SYSTEM_LINK);
  EXPECT_TRUE(view.State & STATE_SYSTEM_LINKED);
  EXPECT_EQ(view.DefaultAction, L"アクセス");
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }));

  EXPECT_EQ(Close(), 0u);
  ::CoUninitialize();
}

TEST_F(ProgramEndToEnd, AnIdleProgramHasNotLoadedTheShell) {
  WriteSettings("[Option]\r\nMemoryUnit=2\r\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([&] { return TextOf(Window).find(L"%(") != std::wstring::npos; }));
  // The shell is needed only to follow the about box's link; loaded at
  // start, it and the DLLs it pulls in would sit in every idle gauge.
  std::vector<std::wstring> names;
  for (const std::filesystem::path &module : LoadedModules(ProcessId()))
    names.push_back(Lower(module.filename().wstring()));
  const auto loaded = [&](const wchar_t *name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  ASSERT_TRUE(loaded(L"user32.dll")) << "the module list cannot be read";
  EXPECT_FALSE(loaded(L"shell32.dll")) << "shell32.dll is loaded at start";
  EXPECT_EQ(Close(), 0u);
}

} // namespace
} // namespace dq
