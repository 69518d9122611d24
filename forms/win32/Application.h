#pragma once

#include <exception>
#include <string>
#include <utility>
#include <windows.h>

namespace dq {

// What the program needs before its first window: COM on this thread (the
// taskbar list lives in the shell's single-threaded apartment) and the common
// controls classes (progress bar, link). Call once on the user-interface thread.
void InitializeApplication();

// The program file's name without folder, cut before its first ".", the rest
// after the first character in lower case: the caption of every message box.
const std::wstring &ApplicationTitle();

// The error display for an exception escaping a handler: a modal box over
// owner with its message (the "." rule of ErrorMessageText), the application
// title as caption, the error icon and one OK button. Returns when the user
// has closed it.
void ShowException(HWND owner, const std::exception &error);
// The error display for a thrown object that is no std::exception, with the
// program's words for an unknown error.
void ShowUnknownException(HWND owner);

// Runs one handler at a boundary the system calls (the window procedure, the
// timer, a command): an exception escaping it goes to the error display over
// owner and no further, since none may unwind through the system's frames.
template <typename THandler> void RunHandler(HWND owner, THandler &&handler) noexcept {
  try {
    std::forward<THandler>(handler)();
  } catch (const std::exception &error) {
    ShowException(owner, error);
  } catch (...) {
    ShowUnknownException(owner);
  }
}

} // namespace dq
