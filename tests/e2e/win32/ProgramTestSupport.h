// The real Dravenquill.exe, copied into a fresh folder and started as the
// desktop starts it, for the tests that drive it from another process.
#pragma once

// The control and tool-help headers need the base header first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>
// clang-format on

#include "platform/windows/WideText.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace dq::e2e {

using namespace std::chrono_literals;

inline bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

inline std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// The first visible top-level window of process with class className.
inline HWND FindProcessWindow(DWORD process, const wchar_t *className) {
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
inline std::filesystem::path ProgramFile() {
  const wchar_t *chosen = _wgetenv(L"DQ_PROGRAM");
  return chosen != nullptr && *chosen != L'\0'
             ? std::filesystem::path(chosen)
             : std::filesystem::path(platform::Widen(DQ_PROGRAM_FILE));
}

// text with every letter in lower case, as Windows compares file names.
inline std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

// The files of every module the process has loaded, the program file first.
inline std::vector<std::filesystem::path> LoadedModules(DWORD process) {
  std::vector<std::filesystem::path> modules;
  HANDLE snapshot = INVALID_HANDLE_VALUE;
  // The snapshot fails now and then while the process loads a module.
  for (int attempt = 0; attempt < 20 && snapshot == INVALID_HANDLE_VALUE; ++attempt) {
    snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE)
      std::this_thread::sleep_for(50ms);
  }
  if (snapshot == INVALID_HANDLE_VALUE)
    return modules;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Module32FirstW(snapshot, &entry); more;
       more = ::Module32NextW(snapshot, &entry))
    modules.emplace_back(entry.szExePath);
  ::CloseHandle(snapshot);
  return modules;
}

// One run of the program, started as the desktop starts it: from its own
// folder, its main window found by class. A run a failed step left going is
// ended at the latest when the object goes.
class TRunningProgram {
public:
  TRunningProgram() = default;
  TRunningProgram(const TRunningProgram &) = delete;
  TRunningProgram &operator=(const TRunningProgram &) = delete;
  ~TRunningProgram() { End(); }

  // Starts program in folder; true once its window (class TMain) is shown.
  // A first start under Wine on a busy machine can take well over the usual
  // wait, so it is given longer.
  bool Start(const std::filesystem::path &program, const std::filesystem::path &folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &Process))
      return false;
    return WaitFor([&] { return (Window = Find(L"TMain")) != nullptr; }, 30s);
  }

  DWORD ProcessId() const { return Process.dwProcessId; }

  // The program's first visible top-level window of class className.
  HWND Find(const wchar_t *className) const {
    return FindProcessWindow(Process.dwProcessId, className);
  }

  // Closes the main window as its close box does; the program's exit code,
  // or STILL_ACTIVE when it has not ended within ten seconds.
  DWORD Close() {
    ::PostMessageW(Window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(Process.hProcess, 10000) != WAIT_OBJECT_0)
      return STILL_ACTIVE;
    DWORD exitCode = STILL_ACTIVE;
    ::GetExitCodeProcess(Process.hProcess, &exitCode);
    CloseProcess();
    return exitCode;
  }

  // Ends a program a failed step left running.
  void End() {
    if (Process.hProcess != nullptr) {
      ::TerminateProcess(Process.hProcess, 1);
      ::WaitForSingleObject(Process.hProcess, 10000);
      CloseProcess();
    }
  }

  HWND Window = nullptr;

private:
  void CloseProcess() {
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
    Process = {};
  }

  PROCESS_INFORMATION Process{};
};

// A copy of the program in a fresh folder whose name holds Japanese
// characters. A program a failed assertion left running is ended, and the
// folder is removed, either way.
class TProgramCopy : public ::testing::Test, public TRunningProgram {
protected:
  void SetUp() override {
    std::random_device seed;
    Folder = std::filesystem::temp_directory_path() / (L"メモリ計 e2e " + std::to_wstring(seed()));
    std::filesystem::create_directories(Folder);
    Program = Folder / L"Dravenquill.exe";
    std::filesystem::copy_file(ProgramFile(), Program);
  }

  void TearDown() override {
    End();
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  void WriteSettings(const std::string &bytes) {
    std::ofstream(Folder / L"Dravenquill.ini", std::ios::binary) << bytes;
  }

  std::string SettingsBytes() const {
    std::ifstream file(Folder / L"Dravenquill.ini", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // Starts the copy; true once its window is shown.
  bool Start() { return TRunningProgram::Start(Program, Folder); }

  std::filesystem::path Folder;
  std::filesystem::path Program;
};

} // namespace dq::e2e
