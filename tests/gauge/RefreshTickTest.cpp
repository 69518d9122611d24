#include "gauge/RefreshTick.h"

#include "support/FakeMemory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dq {
namespace {

// Records every call the tick makes, in order, as readable lines.
class TRecorder : public IProgressBar, public ITaskbarIndicator, public ICaptionTarget {
public:
  void SetState(TProgressBarState state) override {
    Calls.push_back("bar.state " + std::to_string(static_cast<int>(state)));
  }
  void SetPosition(std::int32_t position) override {
    Calls.push_back("bar.position " + std::to_string(position));
  }
  void SetProgressState(TTaskBarProgressState state) override {
    Calls.push_back("task.state " + std::to_string(static_cast<int>(state)));
  }
  void SetProgressValue(std::int64_t value) override {
    Calls.push_back("task.value " + std::to_string(value));
  }
  void SetCaption(std::string_view text) override {
    Calls.push_back("caption " + std::string(text));
  }

  std::vector<std::string> Calls;
};

TEST(RefreshTick, RunsEveryStepInOrderOnEveryTick) {
  TGaugeState state;
  state.UnitIndex = 2;
  state.ColorChange = true;
  state.TaskBarSync = true;
  state.YellowValue = 60;
  state.RedValue = 80;
  test::TFakeMemory memory(63, 412 * test::MiB, 960 * test::MiB);
  TRecorder recorder;
  TRefreshTick tick;
  const TTickTargets targets{memory, recorder, recorder, recorder};

  tick.Run(state, targets);
  tick.Run(state, targets); // an unchanged reading still drives every target

  // A load of 63 is at or above yellow (60) but below red (80), hence paused. The two enumerations
  // number that state differently: 2 for the bar, 3 for the taskbar.
  const std::vector<std::string> once = {
      "bar.state 2",  // pbsPaused
      "task.state 3", // Paused
      "bar.position 63", "task.value 63", "caption 63%(412MB/960MB)",
  };
  std::vector<std::string> expected = once;
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(recorder.Calls, expected);
  // One read per tick: position, taskbar value and caption all show the same reading.
  EXPECT_EQ(memory.Reads, 2);
}

TEST(RefreshTick, NewSettingsShowAtTheNextTick) {
  TGaugeState state;
  test::TFakeMemory memory(100, 412 * test::MiB, 960 * test::MiB);
  TRecorder recorder;
  TRefreshTick tick;
  const TTickTargets targets{memory, recorder, recorder, recorder};

  tick.Run(state, targets);
  EXPECT_EQ(recorder.Calls.back(), "caption 100%(432013312Byte/1006632960Byte)");
  EXPECT_EQ(recorder.Calls[1], "task.state 0") << "mirror off by default";

  state.UnitIndex = 3;
  state.TaskBarSync = true;
  recorder.Calls.clear();
  tick.Run(state, targets);
  EXPECT_EQ(recorder.Calls[1], "task.state 1");
  EXPECT_EQ(recorder.Calls[3], "task.value 100");
  // Sizes are cut to whole units, so 412 and 960 MiB, both under one GB, show as 0.
  EXPECT_EQ(recorder.Calls.back(), "caption 100%(0GB/0GB)");
}

// A reading that fails (a torn /proc/meminfo, a failed system call) leaves
// the record alone: the tick goes on with the last good reading, never with a
// made-up 0%; before any good reading the title says that there is none.
TEST(RefreshTick, FailedReadingsKeepTheLastGoodOne) {
  TGaugeState state;
  state.UnitIndex = 2;
  state.TaskBarSync = true;
  test::TFakeMemory memory(63, 412 * test::MiB, 960 * test::MiB);
  memory.Fails = true;
  TRecorder recorder;
  TRefreshTick tick;
  const TTickTargets targets{memory, recorder, recorder, recorder};

  tick.Run(state, targets);
  EXPECT_EQ(recorder.Calls.back(), "caption " + std::string(NoReadingCaption));

  memory.Fails = false;
  tick.Run(state, targets);
  memory.Fails = true;
  recorder.Calls.clear();
  tick.Run(state, targets);
  tick.Run(state, targets);
  const std::vector<std::string> kept = {"bar.state 0", "task.state 1", "bar.position 63",
                                         "task.value 63", "caption 63%(412MB/960MB)"};
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), kept.begin(), kept.end());
  EXPECT_EQ(recorder.Calls, expected);

  // A new unit still applies to the kept reading, scaled from its bytes once.
  state.UnitIndex = 3;
  tick.Run(state, targets);
  EXPECT_EQ(recorder.Calls.back(), "caption 63%(0GB/0GB)");
  EXPECT_EQ(memory.Reads, 5);
}

} // namespace
} // namespace dq
