// The program's entry: COM and the common controls, the main window, the
// message loop until the window is closed. No command-line arguments are read.
#include "forms/win32/Application.h"
#include "forms/win32/MainForm.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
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
