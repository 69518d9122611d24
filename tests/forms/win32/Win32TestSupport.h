#pragma once

// Shared by the Windows front end's tests: a program folder (with Japanese
// characters in its name) and its settings file, a memory source the test
// steers, a taskbar list that records what it is handed, a message pump, and
// a watcher that acts on the modal windows (dialogs, message boxes, menus)
// that a handler opens while it runs.

#include "platform/windows/TaskbarList.h"
#include "platform/windows/WideText.h"
#include "support/FakeMemory.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace dq::test {

// A program file "Dravenquill.exe" in a fresh folder whose name holds Japanese
// characters; its settings file is "Dravenquill.ini" beside it.
class TProgramFolder {
public:
  TProgramFolder() {
    std::random_device seed;
    Folder =
        std::filesystem::temp_directory_path() / (L"メモリ計 " + std::to_wstring(seed()) + L".d");
    std::filesystem::create_directories(Folder);
  }
  ~TProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
  TProgramFolder(const TProgramFolder &) = delete;
  TProgramFolder &operator=(const TProgramFolder &) = delete;

  std::string ProgramPath() const {
    return platform::Narrow((Folder / L"Dravenquill.exe").wstring());
  }
  std::filesystem::path Settings() const { return Folder / L"Dravenquill.ini"; }
  std::string SettingsPath() const { return platform::Narrow(Settings().wstring()); }

  void WriteSettings(const std::string &bytes) const {
    std::ofstream(Settings(), std::ios::binary) << bytes;
  }
  // The file's bytes; empty when there is no file.
  std::string SettingsBytes() const {
    std::ifstream file(Settings(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  std::filesystem::path Folder;
};

// COM interfaces have no virtual destructor; the fake is never deleted
// through one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// An ITaskbarList3 that records the progress calls as text ("value 57/100",
// "state 8") and answers them with Answer.
class TFakeTaskbarList final : public ITaskbarList3 {
public:
  std::vector<std::string> Calls;
  HRESULT Answer = S_OK;
  HWND Window = nullptr; // the window the last call named

  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG completed,
                                             ULONGLONG total) override {
    Window = window;
    Calls.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
    return Answer;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG flags) override {
    Window = window;
    Calls.push_back("state " + std::to_string(static_cast<int>(flags)));
    return Answer;
  }

  // Lifetime is the test's; COM reference counting is played along.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  ULONG STDMETHODCALLTYPE Release() override { return --References; }
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT *) override { return S_OK; }

  ULONG References = 1;
};
#pragma GCC diagnostic pop

// Dispatches this thread's messages for the given time.
inline void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Dispatches this thread's messages until done() holds or timeout passes;
// returns done().
inline bool PumpUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < end)
    PumpFor(std::chrono::milliseconds(10));
  return done();
}

inline std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

// The main window's memory bar, found as a screen reader finds it: its one
// progress bar control.
inline HWND MemoryBarOf(HWND mainWindow) {
  return ::FindWindowExW(mainWindow, nullptr, L"msctls_progress32", nullptr);
}

// The texts of window's static child controls, in order.
inline std::vector<std::wstring> StaticTexts(HWND window) {
  std::vector<std::wstring> texts;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM list) -> BOOL {
        if (ClassNameOf(child) == L"Static" && ::GetWindowTextLengthW(child) > 0)
          reinterpret_cast<std::vector<std::wstring> *>(list)->push_back(WindowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// A mouse click on the upper (up) or lower arrow of an up-down control.
inline void ClickUpDown(HWND upDown, bool up) {
  RECT bounds{};
  ::GetClientRect(upDown, &bounds);
  const LPARAM where =
      MAKELPARAM((bounds.right - bounds.left) / 2, up ? bounds.bottom / 4 : bounds.bottom * 3 / 4);
  ::SendMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, where);
  ::SendMessageW(upDown, WM_LBUTTONUP, 0, where);
}

// Puts text on the clipboard, as a copy from another program would.
inline bool PutOnClipboard(const std::wstring &text) {
  if (!::OpenClipboard(nullptr))
    return false;
  ::EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
  ::GlobalUnlock(memory);
  const bool put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  ::CloseClipboard();
  return put;
}

// While it lives, hands every modal window this thread opens (a dialog or a
// message box, class "#32770", or a popup menu, class "#32768") to Act, from
// inside the modal loop that shows it. Act reads the window and closes it.
// Only one watcher lives at a time.
class TModalWatcher {
public:
  using TAct = std::function<void(HWND window)>;
  // Called at every poll while the window is open until it returns true.
  using TPoll = std::function<bool(HWND window)>;

  explicit TModalWatcher(TAct act)
      : TModalWatcher(TPoll([act = std::move(act)](HWND window) {
          act(window);
          return true;
        })) {}
  explicit TModalWatcher(TPoll poll) : Act(std::move(poll)) {
    Current = this;
    Timer = ::SetTimer(nullptr, 0, 20, &TModalWatcher::Poll);
  }
  ~TModalWatcher() {
    ::KillTimer(nullptr, Timer);
    Current = nullptr;
  }
  TModalWatcher(const TModalWatcher &) = delete;
  TModalWatcher &operator=(const TModalWatcher &) = delete;

  int Seen = 0; // modal windows handed to Act

private:
  static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
    if (Current == nullptr)
      return;
    std::vector<HWND> found;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
          const std::wstring name = ClassNameOf(window);
          if ((name == L"#32770" || name == L"#32768") && ::IsWindowVisible(window))
            reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    // A closed window's handle may come back for a new one.
    auto &handled = Current->Handled;
    handled.erase(std::remove_if(handled.begin(), handled.end(),
                                 [](HWND window) { return !::IsWindow(window); }),
                  handled.end());
    auto &polled = Current->Polled;
    for (HWND window : found) {
      if (std::find(handled.begin(), handled.end(), window) != handled.end())
        continue;
      if (std::find(polled.begin(), polled.end(), window) == polled.end()) {
        polled.push_back(window);
        ++Current->Seen;
      }
      if (Current->Act(window)) {
        handled.push_back(window);
        polled.erase(std::find(polled.begin(), polled.end(), window));
      }
    }
  }

  inline static TModalWatcher *Current = nullptr;
  TPoll Act;
  UINT_PTR Timer = 0;
  std::vector<HWND> Handled; // done with
  std::vector<HWND> Polled;  // seen, not yet done with
};

} // namespace dq::test
