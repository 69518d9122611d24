// The program's entry: the DLL search restricted to the system folder, COM
// and the common controls, the main window, the message loop until the
// window is closed. No command-line arguments are read.
#include "forms/win32/Application.h"
#include "forms/win32/MainForm.h"
#include "platform/windows/LibrarySearch.h"

#include <windows.h>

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
    while (mainWindow.Handle() != nullptr && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  } catch (const std::exception &error) {
    // Only a window that could not be made at all ends up here.
    dq::ShowException(nullptr, error);
    return 1;
  }
  return 0;
}
