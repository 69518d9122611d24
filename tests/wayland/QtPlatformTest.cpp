/*
 * Checks which Qt platform list is preferred for a given display environment. "xcb;wayland" makes
 * Qt try X11 first and fall back to Wayland; an empty result expresses no preference.
 */
#include "platform/linux/QtPlatform.h"

#include <gtest/gtest.h>

namespace dq::platform {
namespace {

TEST(QtPlatform, WaylandSessionsWithAnXServerRunOnX11UnlessTheUserChose) {
  // Either Wayland sign is enough, but an X display must be present too. A platform already
  // chosen, in the environment's first field or by argument, yields an empty result.
  const struct {
    const char *Name;
    TDisplayEnvironment Environment;
    bool PlatformArgument;
    const char *Expected;
  } cases[] = {
      {"Wayland session with XWayland", {"", "wayland-0", "wayland", ":0"}, false, "xcb;wayland"},
      {"only WAYLAND_DISPLAY tells", {"", "wayland-0", "", ":0"}, false, "xcb;wayland"},
      {"only XDG_SESSION_TYPE tells", {"", "", "wayland", ":0"}, false, "xcb;wayland"},
      {"no X server", {"", "wayland-0", "wayland", ""}, false, ""},
      {"X11 session", {"", "", "x11", ":0"}, false, ""},
      {"user chose wayland", {"wayland", "wayland-0", "wayland", ":0"}, false, ""},
      {"user chose xcb", {"xcb", "wayland-0", "wayland", ":0"}, false, ""},
      {"user gave -platform", {"", "wayland-0", "wayland", ":0"}, true, ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(PreferredQtPlatform(c.Environment, c.PlatformArgument), c.Expected) << c.Name;
  }
}

} // namespace
} // namespace dq::platform
