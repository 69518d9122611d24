/*
 * Follows stored settings from a fake ini file through ReadSettings into a plain struct, and from
 * there through ApplyToGauge into the gauge's state. The fake holds its values as text under
 * "Section/Key" names and logs the reads, so both the order of access and the conversion of odd
 * texts can be checked.
 */
#include "settings/Settings.h"

#include "FakeIniFile.h"

#include <gtest/gtest.h>

namespace dq {
namespace {

TEST(Settings, LoadReadsSevenTimesInOrderWithDefaults) {
  test::TFakeIniFile ini;
  const TLoadedSettings loaded = ReadSettings(ini);
  // The whole log is compared, so an added, dropped or reordered read fails; TopMost is expected
  // twice in a row.
  EXPECT_EQ(ini.Log, (std::vector<std::string>{"read Option/MemoryUnit", "read Option/Yellow",
                                               "read Option/Red", "read Option/ChangeColor",
                                               "read Option/SyncSTaskBar", "read Option/TopMost",
                                               "read Option/TopMost"}));
  EXPECT_EQ(loaded.UnitIndex, 0);
  EXPECT_EQ(loaded.YellowValue, 60);
  EXPECT_EQ(loaded.RedValue, 80);
  EXPECT_FALSE(loaded.ColorChange);
  EXPECT_FALSE(loaded.TaskBarSync);
  EXPECT_FALSE(loaded.TopMostChecked);
  EXPECT_FALSE(loaded.StayOnTop);
}

TEST(Settings, ValuesReachTheGaugeUnchecked) {
  test::TFakeIniFile ini;
  // No range check applies: 7 and 150 arrive as they are, $FFFFFFFF wraps to -1 as a signed 32-bit
  // number, and both 2 and -1 count as true.
  ini.Values = {{"Option/MemoryUnit", "7"},    {"Option/Yellow", "$FFFFFFFF"},
                {"Option/Red", "150"},         {"Option/ChangeColor", "2"},
                {"Option/SyncSTaskBar", "-1"}, {"Option/TopMost", "1"},
                {"option/Red", "10"}}; // another section's spelling is another section here
  TGaugeState state;
  state.UnitStr = "MB";
  ApplyToGauge(ReadSettings(ini), state);
  EXPECT_EQ(state.UnitIndex, 7);
  EXPECT_EQ(state.YellowValue, -1);
  EXPECT_EQ(state.RedValue, 150);
  EXPECT_TRUE(state.ColorChange);
  EXPECT_TRUE(state.TaskBarSync);
  EXPECT_EQ(state.UnitStr, "MB") << "loading leaves the tick's fields alone";
  const TLoadedSettings loaded = ReadSettings(ini);
  EXPECT_TRUE(loaded.TopMostChecked);
  EXPECT_TRUE(loaded.StayOnTop);
}

} // namespace
} // namespace dq
