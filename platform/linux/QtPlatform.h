#pragma once

#include <string>
#include <string_view>

namespace dq::platform {

// What the session tells a program about its display servers.
struct TDisplayEnvironment {
  std::string QtPlatform;     // QT_QPA_PLATFORM, the user's own choice
  std::string WaylandDisplay; // WAYLAND_DISPLAY
  std::string SessionType;    // XDG_SESSION_TYPE
  std::string X11Display;     // DISPLAY, set where an X server (XWayland) serves the session
};

// The session's display environment, read from the process environment.
TDisplayEnvironment CurrentDisplayEnvironment();

// The Qt platform list the program asks for, or empty to leave the choice to
// Qt. Wayland gives programs no way to stay on top nor to place their window,
// so in a Wayland session that also offers an X server the program runs on
// X11 ("xcb;wayland": Wayland still serves when that server cannot be
// reached). A platform the user chose (QT_QPA_PLATFORM, or Qt's -platform
// option given as platformArgumentGiven) always stands.
std::string PreferredQtPlatform(const TDisplayEnvironment &environment, bool platformArgumentGiven);

// The one line the program prints when Qt cannot start the platform it tried
// (platform: the list that went to Qt, or empty for Qt's own choice): that
// there is no display to show the gauge on, with what the session gave.
std::string NoDisplayMessage(std::string_view programName, std::string_view platform,
                             const TDisplayEnvironment &environment);

} // namespace dq::platform
