// The real program in a folder whose name holds Japanese characters, with a
// settings file beside it: its window (class TMain) shows the load in its
// title and bar, has a 424x21 client area, stays on top as the file says,
// opens the about box on WM_SYSCOMMAND 0, and ends with exit code 0 when
// closed, having written nothing; its options dialog, reached by mouse and
// keyboard, writes the settings file. Under Wine another process can read
// neither a window's menus nor its icons (WM_GETICON answers 0 across
// processes), so those are left to the form tests and exe_check.sh.

// The control header needs the base header first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "platform/windows/WideText.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace dq {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// The first visible top-level window of process with class className.
HWND FindProcessWindow(DWORD process, const wchar_t *className) {
  struct TSearch {
    DWORD Process;
    const wchar_t *ClassName;
    HWND Found = nullptr;
  } search{process, className};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto &wanted = *reinterpret_cast<TSearch *>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (owner == wanted.Process && std::wstring(name) == wanted.ClassName &&
            ::IsWindowVisible(window)) {
          wanted.Found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The program under test: the one DQ_PROGRAM names (a Windows path), else
// the one the build made.
std::filesystem::path ProgramFile() {
  const wchar_t *chosen = _wgetenv(L"DQ_PROGRAM");
  return chosen != nullptr && *chosen != L'\0'
             ? std::filesystem::path(chosen)
             : std::filesystem::path(platform::Widen(DQ_PROGRAM_FILE));
}

bool IsTopMost(HWND window) {
  return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

TEST(ProgramEndToEnd, RunsAsTheSettingsFileSaysAndEndsCleanly) {
  std::random_device seed;
  const auto folder =
      std::filesystem::temp_directory_path() / (L"メモリ計 e2e " + std::to_wstring(seed()));
  std::filesystem::create_directories(folder);
  const auto program = folder / L"Dravenquill.exe";
  std::filesystem::copy_file(ProgramFile(), program);
  const std::string settings = "[Option]\r\nMemoryUnit=2\r\nTopMost=1\r\n";
  std::ofstream(folder / L"Dravenquill.ini", std::ios::binary) << settings;

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  ASSERT_TRUE(::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, folder.c_str(), &startup, &process));

  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = FindProcessWindow(process.dwProcessId, L"TMain")); }));

  // The title: the load and both amounts in MB, as the file asks.
  const std::wregex caption(LR"(^(\d+)%\((\d+)MB/(\d+)MB\)$)");
  std::wsmatch parts;
  std::wstring title;
  ASSERT_TRUE(WaitFor([&] { return std::regex_match(title = TextOf(window), parts, caption); }))
      << platform::Narrow(title);
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof(memory);
  ::GlobalMemoryStatusEx(&memory);
  EXPECT_EQ(std::stoull(parts[3].str()), memory.ullTotalPhys / (1024 * 1024));
  EXPECT_NEAR(std::stoi(parts[1].str()), static_cast<int>(memory.dwMemoryLoad), 20);

  // The bar stands at the load of the title (both set by one tick).
  const HWND bar = ::FindWindowExW(window, nullptr, L"msctls_progress32", nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(WaitFor([&] {
    const std::wstring now = TextOf(window);
    const auto position = ::SendMessageW(bar, PBM_GETPOS, 0, 0);
    return now.starts_with(std::to_wstring(position) + L"%(") && now == TextOf(window);
  }));

  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, 424);
  EXPECT_EQ(client.bottom - client.top, 21);
  EXPECT_TRUE(IsTopMost(window)) << "TopMost=1 in the file";

  // The window-menu command with the value 0 opens the about box, on top
  // like its owner; OK closes it.
  ::PostMessageW(window, WM_SYSCOMMAND, 0, 0);
  HWND about = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (about = FindProcessWindow(process.dwProcessId, L"#32770")); }));
  EXPECT_EQ(TextOf(about), L"バージョン情報");
  EXPECT_EQ(::GetWindow(about, GW_OWNER), window);
  EXPECT_TRUE(IsTopMost(about));
  ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(about); }));

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(::WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  // Nothing was written, and nothing else was left in the folder.
  std::ifstream file(folder / L"Dravenquill.ini", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), settings);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2);
  file.close();
  std::filesystem::remove_all(folder);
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
// OK makes the settings file beside the program, and the next tick shows KB.
TEST(ProgramEndToEnd, TheOptionsDialogFromTheMenuWritesTheSettingsFile) {
  std::random_device seed;
  const auto folder =
      std::filesystem::temp_directory_path() / (L"メモリ計 options " + std::to_wstring(seed()));
  std::filesystem::create_directories(folder);
  const auto program = folder / L"Dravenquill.exe";
  std::filesystem::copy_file(ProgramFile(), program);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  ASSERT_TRUE(::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, folder.c_str(), &startup, &process));
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = FindProcessWindow(process.dwProcessId, L"TMain")); }));
  ASSERT_TRUE(WaitFor([&] { return TextOf(window).ends_with(L"Byte)"); }));

  ::SetForegroundWindow(window);
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window; }));
  RECT bar{};
  ::GetWindowRect(window, &bar);
  ::SetCursorPos((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  Send({Mouse(MOUSEEVENTF_RIGHTDOWN), Mouse(MOUSEEVENTF_RIGHTUP)});
  ASSERT_TRUE(WaitFor([&] { return FindProcessWindow(process.dwProcessId, L"#32768"); }))
      << "the popup menu";
  Send({Key('O'), Key('O', true)});
  HWND dialog = nullptr;
  ASSERT_TRUE(
      WaitFor([&] { return (dialog = FindProcessWindow(process.dwProcessId, L"#32770")); }));
  EXPECT_EQ(TextOf(dialog), L"オプション");
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), window);
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == dialog; }));
  Send({Key(VK_DOWN), Key(VK_DOWN, true), Key(VK_RETURN), Key(VK_RETURN, true)});
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }));
  EXPECT_TRUE(WaitFor([&] { return TextOf(window).ends_with(L"KB)"); }))
      << platform::Narrow(TextOf(window));

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(::WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  std::ifstream file(folder / L"Dravenquill.ini", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(),
            "[Option]\nMemoryUnit=1\nYellow=60\nRed=80\nChangeColor=0\nSyncSTaskBar=0\n");
  file.close();
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace dq
