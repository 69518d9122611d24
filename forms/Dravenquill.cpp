// The program's entry: the application object with its error display, the
// main window, the event loop. No command-line options are read; Qt's own
// platform options pass through to it.
#include "forms/AppIdentity.h"
#include "forms/Application.h"
#include "forms/MainForm.h"
#include "resources/AppIcon.h"

int main(int argc, char *argv[]) {
  // Before any window exists, so the taskbar backend and the window manager
  // see the id from the start.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(dq::DesktopFileName));
  dq::TApplication application(argc, argv);
  QApplication::setWindowIcon(dq::ApplicationIcon());

  dq::TMain mainWindow;
  mainWindow.show();
  dq::TApplication::exec();
  return 0;
}
