#include "settings/SettingsPath.h"

#include <gtest/gtest.h>

namespace dq {
namespace {

TEST(SettingsPath, ExtensionIsReplacedOrAppended) {
  const struct {
    const char *Program;
    const char *Separators;
    const char *Expected;
  } cases[] = {
      {"/opt/dq/dravenquill", "/", "/opt/dq/dravenquill.ini"},
      {"/opt/dq/Dravenquill.exe", "/", "/opt/dq/Dravenquill.ini"},
      {"/opt/dq/a.b.c", "/", "/opt/dq/a.b.ini"},                   // only the last dot counts
      {"/opt/dq.d/dravenquill", "/", "/opt/dq.d/dravenquill.ini"}, // a folder's dot never
      {"/opt/dq/.hidden", "/", "/opt/dq/.ini"},
      {"/opt/dq/name.", "/", "/opt/dq/name.ini"},
      {"dravenquill", "/", "dravenquill.ini"},
      {"", "/", ".ini"},
      {"C:\\Tools\\Dravenquill.exe", "\\:", "C:\\Tools\\Dravenquill.ini"},
      {"C:\\Tools.v2\\Dravenquill", "\\:", "C:\\Tools.v2\\Dravenquill.ini"},
      {"C:Dravenquill", "\\:", "C:Dravenquill.ini"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SettingsPathFor(c.Program, c.Separators), c.Expected) << c.Program;
  }
}

TEST(SettingsPath, UserConfigFolderFollowsTheBaseDirectoryRule) {
  const struct {
    const char *XdgConfigHome;
    const char *Home;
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
    EXPECT_EQ(UserConfigFolder(c.XdgConfigHome, c.Home), c.Expected)
        << "XDG_CONFIG_HOME=" << c.XdgConfigHome << " HOME=" << c.Home;
  }
}

TEST(SettingsPath, PortableCopiesKeepTheirFileInstalledOnesUseTheUserFolder) {
  const struct {
    const char *Beside;
    bool Exists;
    bool Writable;
    bool Installed; // in a folder where installations put programs
    const char *UserFolder;
    const char *Expected;
  } cases[] = {
      {"/opt/dq/dravenquill.ini", false, true, false, "/home/ann/.config",
       "/opt/dq/dravenquill.ini"},
      {"/opt/dq/dravenquill.ini", true, false, false, "/home/ann/.config",
       "/opt/dq/dravenquill.ini"},
      {"/opt/dq/dravenquill.ini", false, false, false, "/home/ann/.config",
       "/home/ann/.config/dravenquill/dravenquill.ini"},
      {"/usr/bin/dravenquill.ini", false, false, true, "/home/ann/.config",
       "/home/ann/.config/dravenquill/dravenquill.ini"},
      // Root may write the program's folder, and a file may lie there: the
      // installed program still keeps each user's file apart.
      {"/usr/bin/dravenquill.ini", false, true, true, "/root/.config",
       "/root/.config/dravenquill/dravenquill.ini"},
      {"/usr/bin/dravenquill.ini", true, true, true, "/root/.config",
       "/root/.config/dravenquill/dravenquill.ini"},
      // Copies under other names keep separate settings there, too.
      {"/usr/bin/MemGauge.ini", false, false, true, "/x", "/x/dravenquill/MemGauge.ini"},
      {"/usr/bin/dravenquill.ini", false, false, true, "/", "/dravenquill/dravenquill.ini"},
      // Nowhere else to go: the write will fail and name this file.
      {"/usr/bin/dravenquill.ini", false, false, true, "", "/usr/bin/dravenquill.ini"},
  };
  for (const auto &c : cases) {
    TSettingsPlaceFacts facts{c.Beside, c.Exists, c.Writable, c.UserFolder};
    facts.InstalledProgramFolder = c.Installed;
    EXPECT_EQ(ChooseSettingsFile(facts, "/"), c.Expected)
        << c.Beside << " exists " << c.Exists << " writable " << c.Writable << " installed "
        << c.Installed;
  }
}

TEST(SettingsPath, ApplicationTitle) {
  const struct {
    const char *Program;
    const char *Expected;
  } cases[] = {
      {"/usr/bin/dravenquill", "dravenquill"},
      {"/opt/DRAVENQUILL", "Dravenquill"},
      {"/opt/ABC.DEF.exe", "Abc"}, // cut at the first dot, not the last
      {"/opt.x/MyGauge", "Mygauge"},
      {"/opt/dq/.hidden", ""},
      {"/opt/dq/ÉCRAN", "Écran"}, // the first character stays whole, however long
      {"/opt/dq/メモリGAUGE", "メモリgauge"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ApplicationTitleFor(c.Program, "/"), c.Expected) << c.Program;
  }
}

} // namespace
} // namespace dq
