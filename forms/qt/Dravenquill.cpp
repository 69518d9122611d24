// The program's entry: the application object with its error display, the
// main window, the event loop. The program has no command-line options of its
// own; Qt's pass through to it, and a -platform given there stands over the
// platform the program would choose. Without a display to start on, it says
// so in one line and ends with status 1.
#include "forms/AppIdentity.h"
#include "forms/qt/Application.h"
#include "forms/qt/MainForm.h"
#include "forms/qt/components/PlatformStart.h"
#include "forms/qt/components/WindowIcon.h"
#include "platform/linux/QtPlatform.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char *argv[]) {
  // Before any window exists, so the taskbar backend and the window manager
  // see the id from the start.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(dq::DesktopFileName));

  // The platform goes to Qt as its own -platform option rather than through
  // the environment, which the programs the about box opens would inherit.
  std::vector<char *> arguments(argv, argv + argc);
  const auto platformArgument =
      std::find_if(arguments.begin(), arguments.end(), [](const char *arg) {
        return std::string_view(arg) == "-platform" || std::string_view(arg) == "--platform";
      });
  const bool platformGiven = platformArgument != arguments.end();
  const dq::platform::TDisplayEnvironment environment = dq::platform::CurrentDisplayEnvironment();
  std::string platform = dq::platform::PreferredQtPlatform(environment, platformGiven);
  // The platform Qt is to start, for the line that says it could not.
  std::string tried = platform.empty() ? environment.QtPlatform : platform;
  if (platformGiven && platformArgument + 1 != arguments.end()) {
    tried = *(platformArgument + 1);
  }
  char platformOption[] = "-platform";
  if (!platform.empty() && !arguments.empty()) {
    arguments.insert(arguments.begin() + 1, {platformOption, platform.data()});
  }
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);

  const std::string_view program = argc > 0 ? std::string_view(argv[0]) : "dravenquill";
  dq::TPlatformStart platformStart(
      dq::platform::NoDisplayMessage(program.substr(program.rfind('/') + 1), tried, environment));
  dq::TApplication application(count, arguments.data());
  platformStart.Started();

  dq::TMain mainWindow;
  // The icon goes to the X server as one window property, written once,
  // before the window first maps.
  dq::GiveWindowIcon(mainWindow);
  mainWindow.show();
  dq::TApplication::exec();
  return 0;
}
