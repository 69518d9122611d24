#include "platform/linux/QtPlatform.h"

#include <cstdlib>

namespace dq::platform {

namespace {

std::string Variable(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr ? value : "";
}

} // namespace

TDisplayEnvironment CurrentDisplayEnvironment() {
  return {Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"), Variable("XDG_SESSION_TYPE"),
          Variable("DISPLAY")};
}

std::string PreferredQtPlatform(const TDisplayEnvironment &environment,
                                bool platformArgumentGiven) {
  // Qt takes an empty QT_QPA_PLATFORM as unset, and so does the program.
  if (platformArgumentGiven || !environment.QtPlatform.empty() || environment.X11Display.empty()) {
    return {};
  }
  // Qt picks Wayland by either sign; on a plain X11 session its own choice is
  // X11 already.
  const bool wayland = !environment.WaylandDisplay.empty() || environment.SessionType == "wayland";
  return wayland ? "xcb;wayland" : "";
}

std::string NoDisplayMessage(std::string_view programName, std::string_view platform,
                             const TDisplayEnvironment &environment) {
  const auto append = [](std::string &text, std::string_view value) {
    text.append(value.empty() ? std::string_view("unset") : value);
  };
  std::string message(programName);
  message.append(": no display to show the gauge on: the Qt platform ");
  if (platform.empty()) {
    message.append("of Qt's own choice");
  } else {
    message.append("\"").append(platform).append("\"");
  }
  message.append(" cannot start (DISPLAY ");
  append(message, environment.X11Display);
  message.append(", WAYLAND_DISPLAY ");
  append(message, environment.WaylandDisplay);
  message.append(")");
  return message;
}

} // namespace dq::platform
