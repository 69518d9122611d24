#include "gauge/Indicators.h"

#include <climits>
#include <gtest/gtest.h>

namespace dq {
namespace {

using Bar = TProgressBarState;
using Task = TTaskBarProgressState;

struct TRuleCase {
  bool ColorChange;
  bool TaskBarSync;
  std::int32_t Yellow;
  std::int32_t Red;
  std::int32_t Load;
  Bar ExpectedBar;
  Task ExpectedTask;
};

TEST(Indicators, StateRulesFollowSwitchesAndThresholds) {
  const TRuleCase cases[] = {
      // Both switches off: never coloured, no taskbar progress.
      {false, false, 60, 80, 0, Bar::pbsNormal, Task::None},
      {false, false, 60, 80, 100, Bar::pbsNormal, Task::None},
      // Mirror only: plain progress at every load.
      {false, true, 60, 80, 95, Bar::pbsNormal, Task::Normal},
      {false, true, 60, 80, 10, Bar::pbsNormal, Task::Normal},
      // Colouring only: the taskbar shows nothing.
      {true, false, 60, 80, 59, Bar::pbsNormal, Task::None},
      {true, false, 60, 80, 60, Bar::pbsPaused, Task::None},
      {true, false, 60, 80, 80, Bar::pbsError, Task::None},
      // Both on: each boundary is "at or above".
      {true, true, 60, 80, 59, Bar::pbsNormal, Task::Normal},
      {true, true, 60, 80, 60, Bar::pbsPaused, Task::Paused},
      {true, true, 60, 80, 79, Bar::pbsPaused, Task::Paused},
      {true, true, 60, 80, 80, Bar::pbsError, Task::Error},
      {true, true, 60, 80, 100, Bar::pbsError, Task::Error},
      // Yellow at or above red: red is tested first, so yellow never shows.
      {true, true, 80, 60, 70, Bar::pbsError, Task::Error},
      {true, true, 80, 60, 50, Bar::pbsNormal, Task::Normal},
      {true, true, 70, 70, 70, Bar::pbsError, Task::Error},
      // Red at or below zero: red at every load; comparisons are signed.
      {true, true, 60, 0, 0, Bar::pbsError, Task::Error},
      {true, true, 60, -5, 0, Bar::pbsError, Task::Error},
      {true, true, INT_MIN, INT_MIN, 0, Bar::pbsError, Task::Error},
      // Thresholds above 100: never coloured.
      {true, true, 101, 150, 100, Bar::pbsNormal, Task::Normal},
      {true, true, -1, 150, 0, Bar::pbsPaused, Task::Paused},
  };
  for (const TRuleCase &c : cases) {
    TGaugeState state;
    state.ColorChange = c.ColorChange;
    state.TaskBarSync = c.TaskBarSync;
    state.YellowValue = c.Yellow;
    state.RedValue = c.Red;
    state.MemoryLoad = c.Load;
    SCOPED_TRACE(::testing::Message()
                 << "colour " << c.ColorChange << " sync " << c.TaskBarSync << " yellow "
                 << c.Yellow << " red " << c.Red << " load " << c.Load);
    EXPECT_EQ(BarStateFor(state), c.ExpectedBar);
    EXPECT_EQ(TaskBarStateFor(state), c.ExpectedTask);
  }
}

TEST(Indicators, EnumerationsKeepTheirOrder) {
  // The Windows build hands these to the system by position.
  EXPECT_EQ(static_cast<int>(Bar::pbsNormal), 0);
  EXPECT_EQ(static_cast<int>(Bar::pbsError), 1);
  EXPECT_EQ(static_cast<int>(Bar::pbsPaused), 2);
  EXPECT_EQ(static_cast<int>(Task::None), 0);
  EXPECT_EQ(static_cast<int>(Task::Normal), 1);
  EXPECT_EQ(static_cast<int>(Task::Error), 2);
  EXPECT_EQ(static_cast<int>(Task::Paused), 3);
}

} // namespace
} // namespace dq
