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
