// The taskbar component's rules both front ends share: hold, clamp, and hand
// value then state to the backend after each accepted change and at every
// announcement.

#include "gauge/Taskbar.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace dq {
namespace {

using TCalls = std::vector<std::string>;

const char *StateName(TTaskBarProgressState state) {
  switch (state) {
  case TTaskBarProgressState::None:
    return "None";
  case TTaskBarProgressState::Normal:
    return "Normal";
  case TTaskBarProgressState::Error:
    return "Error";
  case TTaskBarProgressState::Paused:
    return "Paused";
  }
  return "?";
}

// Inverse of StateName. It searches by calling StateName itself, so the names are spelled in one
// place only.
TTaskBarProgressState StateNamed(const std::string &name) {
  for (const auto state : {TTaskBarProgressState::None, TTaskBarProgressState::Normal,
                           TTaskBarProgressState::Error, TTaskBarProgressState::Paused}) {
    if (name == StateName(state))
      return state;
  }
  // A misspelt state in the case table fails the test here instead of quietly running as None.
  ADD_FAILURE() << "no state named " << name;
  return TTaskBarProgressState::None;
}

// Records each call as text: "value 57/100", "state Error".
class TRecordingBackend : public ITaskbarBackend {
public:
  // Both references must outlive the backend, which the taskbar owns; the test keeps the originals
  // so that it can still look at them after handing the backend over.
  TRecordingBackend(TCalls &calls, std::function<void()> &announced)
      : Calls(calls), Announced(announced) {}
  void SetProgressValue(std::uint64_t completed, std::uint64_t total) override {
    Calls.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
  }
  void SetProgressState(TTaskBarProgressState state) override {
    Calls.push_back(std::string("state ") + StateName(state));
  }
  // Stores the handler outside the backend, where the test can call it to play an announcement.
  void SetAnnouncedHandler(std::function<void()> announced) override {
    Announced = std::move(announced);
  }

private:
  TCalls &Calls;
  std::function<void()> &Announced;
};

// One scenario: Steps run in order on a fresh taskbar, then the calls handed to the backend and
// the held state and value are compared.
struct TTaskbarCase {
  const char *Name;
  TCalls Steps; // "state X", "value N" or "announce"
  // The complete list of expected calls, so a call too many fails as surely as a missing one.
  TCalls Handed;
  const char *HeldState;
  std::int64_t HeldValue;
};

TEST(TaskbarTest, HoldsClampsAndHandsOver) {
  // Values are clamped before they are compared with the held one. After "value 150" the taskbar
  // holds 100, so "value 100" and "value 250" both count as unchanged and hand over nothing.
  const TTaskbarCase cases[] = {
      {"as created", {}, {}, "Normal", 0},
      {"equal values ignored", {"state Normal", "value 0"}, {}, "Normal", 0},
      {"value, then state", {"value 57"}, {"value 57/100", "state Normal"}, "Normal", 57},
      {"state change hands the held value too",
       {"value 30", "state Error", "state Error"},
       {"value 30/100", "state Normal", "value 30/100", "state Error"},
       "Error",
       30},
      {"above the maximum held as the maximum",
       {"value 150", "value 100", "value 250"},
       {"value 100/100", "state Normal"},
       "Normal",
       100},
      {"negative held as 0",
       {"value 10", "value -5"},
       {"value 10/100", "state Normal", "value 0/100", "state Normal"},
       "Normal",
       0},
      {"every announcement hands both again",
       {"state Paused", "value 70", "announce", "announce"},
       {"value 0/100", "state Paused", "value 70/100", "state Paused", "value 70/100",
        "state Paused", "value 70/100", "state Paused"},
       "Paused",
       70},
  };
  for (const TTaskbarCase &test : cases) {
    SCOPED_TRACE(test.Name);
    // Declared before the taskbar, so that they are destroyed after it and the backend's
    // references stay valid throughout.
    TCalls calls;
    std::function<void()> announced;
    TTaskbar taskbar(std::make_unique<TRecordingBackend>(calls, announced));
    for (const std::string &step : test.Steps) {
      // "value 57" gives "57". "announce" has no blank: find returns npos, adding 1 wraps to 0,
      // and the argument is the whole word, which that branch does not use.
      const std::string argument = step.substr(step.find(' ') + 1);
      if (step.starts_with("state")) {
        taskbar.SetProgressState(StateNamed(argument));
      } else if (step.starts_with("value")) {
        taskbar.SetProgressValue(std::stoll(argument));
      } else {
        // The handler must have been installed by now, since calling an empty std::function
        // throws.
        ASSERT_TRUE(announced);
        announced();
      }
    }
    EXPECT_EQ(calls, test.Handed);
    EXPECT_STREQ(StateName(taskbar.ProgressState()), test.HeldState);
    EXPECT_EQ(taskbar.ProgressValue(), test.HeldValue);
  }
}

TEST(TaskbarTest, WithoutBackendOnlyHolds) {
  TTaskbar taskbar(nullptr);
  taskbar.SetProgressState(TTaskBarProgressState::Error);
  taskbar.SetProgressValue(1000);
  EXPECT_EQ(taskbar.ProgressState(), TTaskBarProgressState::Error);
  // The clamp belongs to the taskbar and not to the backend: 1000 is held as the maximum even with
  // nobody to hand it to.
  EXPECT_EQ(taskbar.ProgressValue(), TTaskbar::ProgressMaxValue);
}

} // namespace
} // namespace dq
