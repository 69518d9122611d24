/*
 * Runs UserConfigFolder over a table of value pairs: an absolute XdgConfigHome wins, else .config
 * under an absolute Home is expected, else an empty string.
 */
#include "platform/linux/XdgConfigFolder.h"

#include <gtest/gtest.h>

namespace dq::platform {
namespace {

TEST(XdgConfigFolder, UserConfigFolderFollowsTheBaseDirectoryRule) {
  const struct {
    const char *XdgConfigHome;
    const char *Home;
    // Trailing slashes must not survive: "/srv/conf//" gives "/srv/conf", and Home "/" gives
    // "/.config", not "//.config".
    const char *Expected;
  } cases[] = {
      {"", "/home/ann", "/home/ann/.config"},
      {"/srv/conf", "/home/ann", "/srv/conf"},
      {"/srv/conf//", "/home/ann", "/srv/conf"},
      {"conf", "/home/ann", "/home/ann/.config"}, // relative: not valid, ignored
      {"~/conf", "/home/ann/", "/home/ann/.config"},
      {"", "/", "/.config"},
      {"", "", ""}, // no home: no user folder at all
      {"", "home/ann", ""},
      {"/etc/xdg-user", "", "/etc/xdg-user"},
  };
  for (const auto &c : cases) {
    // A mismatch does not end the loop, so the message names the failing row's inputs.
    EXPECT_EQ(UserConfigFolder(c.XdgConfigHome, c.Home), c.Expected)
        << "XDG_CONFIG_HOME=" << c.XdgConfigHome << " HOME=" << c.Home;
  }
}

} // namespace
} // namespace dq::platform
