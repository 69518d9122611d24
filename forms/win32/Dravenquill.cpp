// The program's entry: the DLL search restricted to the system folder, COM
// and the common controls, the main window, the message loop until the
// window is closed. No command-line arguments are read.
#include "forms/win32/Application.h"
#include "forms/win32/MainForm.h"
#include "platform/windows/LibrarySearch.h"

#include <windows.h>

namespace {

// Takes the next message and dispatches it; false once the loop is to end.
// Its own function, never inlined into the loop: user32 is delay-loaded, so
// each of its entries is bound on its first call, and GCC reads an import's
// address once before a loop that calls it. A loop in line would keep the
// binding stub's address and look the three functions up again at every
// message, ten ticks a second for the program's life.
[[gnu::noinline]] bool DispatchNextMessage(MSG &message) {
  if (::GetMessageW(&message, nullptr, 0, 0) <= 0)
    return false;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
  return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  // Before anything loads a DLL beyond kernel32 and the C runtime (the rest
  // are delay-loaded), so none is taken from the program's folder.
  dq::platform::RestrictLibrarySearch();
  dq::InitializeApplication();
  try {
    dq::TMain mainWindow;
    ::ShowWindow(mainWindow.Handle(), showCommand);
    ::UpdateWindow(mainWindow.Handle());
    MSG message;
    // The loop ends with the window: closing it destroys it, and nothing is
    // asked or written.
    while (mainWindow.Handle() != nullptr && DispatchNextMessage(message)) {
    }
  } catch (const std::exception &error) {
    // Only a window that could not be made at all ends up here.
    dq::ShowException(nullptr, error);
    return 1;
  }
  return 0;
}
