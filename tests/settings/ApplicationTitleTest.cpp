#include "settings/ApplicationTitle.h"

#include <gtest/gtest.h>

namespace dq {
namespace {

TEST(ApplicationTitle, NameCutAndLowered) {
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
