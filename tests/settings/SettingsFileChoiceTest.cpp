#include "settings/SettingsFileChoice.h"

#include <gtest/gtest.h>

namespace dq {
namespace {

TEST(SettingsFileChoice, ExtensionIsReplacedOrAppended) {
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

TEST(SettingsFileChoice, PortableCopiesKeepTheirFileInstalledOnesUseTheUserFolder) {
  const std::string name(UserSettingsFolderName);
  const struct {
    const char *Beside;
    bool Exists;
    bool Writable;
    bool Installed; // in a folder the system counts as installed
    const char *UserFolder;
    const char *Separators;
    std::string Expected;
  } cases[] = {
      {"/opt/dq/dravenquill.ini", false, true, false, "/home/ann/.config", "/",
       "/opt/dq/dravenquill.ini"},
      {"/opt/dq/dravenquill.ini", true, false, false, "/home/ann/.config", "/",
       "/opt/dq/dravenquill.ini"},
      {"/opt/dq/dravenquill.ini", false, false, false, "/home/ann/.config", "/",
       "/home/ann/.config/" + name + "/dravenquill.ini"},
      {"/usr/bin/dravenquill.ini", false, false, true, "/home/ann/.config", "/",
       "/home/ann/.config/" + name + "/dravenquill.ini"},
      // Root may write the program's folder, and a file may lie there: the
      // installed program still keeps each user's file apart.
      {"/usr/bin/dravenquill.ini", false, true, true, "/root/.config", "/",
       "/root/.config/" + name + "/dravenquill.ini"},
      {"/usr/bin/dravenquill.ini", true, true, true, "/root/.config", "/",
       "/root/.config/" + name + "/dravenquill.ini"},
      // Copies under other names keep separate settings there, too.
      {"/usr/bin/MemGauge.ini", false, false, true, "/x", "/", "/x/" + name + "/MemGauge.ini"},
      {"/usr/bin/dravenquill.ini", false, false, true, "/", "/", "/" + name + "/dravenquill.ini"},
      // Nowhere else to go: the write will fail and name this file.
      {"/usr/bin/dravenquill.ini", false, false, true, "", "/", "/usr/bin/dravenquill.ini"},
      // The same rule with Windows paths: a folder only administrators write.
      {"C:\\Program Files\\Dravenquill\\Dravenquill.ini", false, false, false,
       "C:\\Users\\ann\\AppData\\Roaming",
       "\\:", "C:\\Users\\ann\\AppData\\Roaming\\" + name + "\\Dravenquill.ini"},
      {"C:\\Program Files\\Dravenquill\\Dravenquill.ini", true, false, false,
       "C:\\Users\\ann\\AppData\\Roaming",
       "\\:", "C:\\Program Files\\Dravenquill\\Dravenquill.ini"},
      {"D:\\Tools\\Gauge.ini", false, false, false, "C:\\Users\\ann\\AppData\\Roaming\\",
       "\\:", "C:\\Users\\ann\\AppData\\Roaming\\" + name + "\\Gauge.ini"},
      {"\\\\?\\D:\\ro\\Gauge.ini", false, false, false, "\\\\server\\ann\\",
       "\\:", "\\\\server\\ann\\" + name + "\\Gauge.ini"},
  };
  for (const auto &c : cases) {
    TSettingsPlaceFacts facts{c.Beside, c.Exists, c.Writable, c.UserFolder, c.Installed};
    EXPECT_EQ(ChooseSettingsFile(facts, c.Separators), c.Expected)
        << c.Beside << " exists " << c.Exists << " writable " << c.Writable << " installed "
        << c.Installed;
  }
}

} // namespace
} // namespace dq
