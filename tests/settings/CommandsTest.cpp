// The settings commands and the options dialog's model, over a settings
// object in memory and a recording view: what reaches the file, in which
// order, and what the window and the dialog are told.

#include "settings/Commands.h"

#include "FakeIniFile.h"
#include "settings/Options.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dq {
namespace {

// A main window that records what it was told.
class TRecordingView : public IMainView {
public:
  void SetTopMostChecked(bool checked) override {
    TopMostChecked = checked;
    Log.push_back(checked ? "check on" : "check off");
  }
  bool StayOnTop() const override { return OnTop; }
  void ApplyStayOnTop(bool stayOnTop) override {
    OnTop = stayOnTop;
    Log.push_back(stayOnTop ? "on top" : "normal");
  }
  void SetStageDescribed(bool described) override {
    Log.push_back(described ? "stage told" : "stage not told");
  }

  bool TopMostChecked = false;
  bool OnTop = false;
  // The setters share this one list, so a test can check the order between the stage, the check
  // mark and the stacking, not just their final states.
  std::vector<std::string> Log;
};

// What one load reads, in order. TopMost stands twice because a load asks for it twice.
const std::vector<std::string> SevenReads = {"read Option/MemoryUnit",   "read Option/Yellow",
                                             "read Option/Red",          "read Option/ChangeColor",
                                             "read Option/SyncSTaskBar", "read Option/TopMost",
                                             "read Option/TopMost"};

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string> &next) {
  first.insert(first.end(), next.begin(), next.end());
  return first;
}

// The gauge takes the file's numbers without the dialog's ranges: unit 7 and red 150 stay as they
// are. Hex 0x3C becomes 60, ChangeColor -1 counts as true because it is not zero, and the missing
// SyncSTaskBar gives false.
TEST(SettingsCommands, LoadingFillsTheGaugeTheCheckMarkAndTheStacking) {
  test::TFakeIniFile ini;
  ini.Values = {{"Option/MemoryUnit", "7"},
                {"Option/Yellow", "0x3C"},
                {"Option/Red", "150"},
                {"Option/ChangeColor", "-1"},
                {"Option/TopMost", "1"}};
  TGaugeState gauge;
  TRecordingView view;
  TSettingsCommands(ini, gauge, view).LoadSettings();
  EXPECT_EQ(ini.Log, SevenReads);
  EXPECT_EQ(gauge.UnitIndex, 7);
  EXPECT_EQ(gauge.YellowValue, 60);
  EXPECT_EQ(gauge.RedValue, 150);
  EXPECT_TRUE(gauge.ColorChange);
  EXPECT_FALSE(gauge.TaskBarSync);
  // ChangeColor is on here; the TopMost test below loads a file without that key and expects
  // "stage not told" instead.
  EXPECT_EQ(view.Log, (std::vector<std::string>{"stage told", "check on", "on top"}));
}

// All five writes come before the first read, so the load fills the gauge from the file, not from
// the dialog. Neither -1 nor 150 is corrected on the way. TopMost is read but not written:
// TOptionValues has no field for it.
TEST(SettingsCommands, OptionsWriteAllFiveInOrderThenLoad) {
  test::TFakeIniFile ini;
  TGaugeState gauge;
  TRecordingView view;
  // As the dialog hands them back: no unit picked, red typed past its range.
  TSettingsCommands(ini, gauge, view).ApplyOptions({-1, 70, 150, true, true});
  EXPECT_EQ(ini.Log,
            Then({"write Option/MemoryUnit=-1", "write Option/Yellow=70", "write Option/Red=150",
                  "write Option/ChangeColor=1", "write Option/SyncSTaskBar=1"},
                 SevenReads));
  EXPECT_EQ(gauge.UnitIndex, -1);
  EXPECT_EQ(gauge.RedValue, 150);
  EXPECT_TRUE(gauge.TaskBarSync);
}

// The fake logs a write before it raises, so Red=90 is the last entry although it was not stored.
// MemoryUnit and Yellow are stored by then and are not rolled back; ChangeColor and SyncSTaskBar
// are not tried.
TEST(SettingsCommands, AFailedOptionsWriteStopsThereAndLoadsNothing) {
  test::TFakeIniFile ini;
  ini.FailingKey = "Red";
  TGaugeState gauge;
  TRecordingView view;
  EXPECT_THROW(TSettingsCommands(ini, gauge, view).ApplyOptions({2, 70, 90, true, false}),
               EIniFileException);
  EXPECT_EQ(ini.Log, (std::vector<std::string>{"write Option/MemoryUnit=2",
                                               "write Option/Yellow=70", "write Option/Red=90"}));
  // The file already says 2. The gauge still has its starting 0, because the values reach it
  // through the load, which the exception prevented.
  EXPECT_EQ(gauge.UnitIndex, 0) << "the gauge changed without a load";
  EXPECT_TRUE(view.Log.empty());
}

// The window changes through the load that follows the write. When the write raises, there is no
// load, and the one call to the view sets the check mark back to match its unchanged stacking,
// here off.
TEST(SettingsCommands, TopMostWritesAndLoadsOrPutsTheCheckMarkBack) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the write fails" : "the write succeeds");
    test::TFakeIniFile ini;
    if (fails)
      ini.FailingKey = "TopMost";
    TGaugeState gauge;
    TRecordingView view; // the window is in the normal stacking
    TSettingsCommands commands(ini, gauge, view);
    if (fails) {
      EXPECT_THROW(commands.TopMostExecute(true), EIniFileException);
      EXPECT_EQ(ini.Log, std::vector<std::string>{"write Option/TopMost=1"});
      EXPECT_EQ(view.Log, std::vector<std::string>{"check off"});
    } else {
      commands.TopMostExecute(true);
      EXPECT_EQ(ini.Log, Then({"write Option/TopMost=1"}, SevenReads));
      EXPECT_EQ(view.Log, (std::vector<std::string>{"stage not told", "check on", "on top"}));
    }
  }
}

// The first load finds no keys, so the gauge gets the default yellow of 60. The later 45 shows in
// the dialog's values because OptionValues reads the file again; the gauge keeps 60 because that
// read is not a load.
TEST(SettingsCommands, TheOptionsDialogShowsTheFileNotTheGauge) {
  test::TFakeIniFile ini;
  TGaugeState gauge;
  TRecordingView view;
  TSettingsCommands commands(ini, gauge, view);
  commands.LoadSettings();
  ini.Values["Option/Yellow"] = "45"; // changed by hand since
  EXPECT_EQ(commands.OptionValues().YellowLowerLimit, 45);
  EXPECT_EQ(gauge.YellowValue, 60);
}

// The dialog's fields are narrower than the file: a unit past the list becomes -1, yellow is
// raised to at least 1, and red is held between 2 and 100. So 7, 0 and 150 open as -1, 1 and 100,
// and red 1 opens as 2. SyncSTaskBar=2 is on, as it is not zero.
TEST(OptionsModel, OpensWithTheFilesValuesInTheFieldsRanges) {
  const struct {
    const char *Name;
    std::vector<std::pair<std::string, std::string>> File;
    TOptionValues Shown;
  } cases[] = {
      {"no file", {}, {0, 60, 80, false, false}},
      {"every key",
       {{"MemoryUnit", "3"},
        {"Yellow", "40"},
        {"Red", "41"},
        {"ChangeColor", "1"},
        {"SyncSTaskBar", "2"}},
       {3, 40, 41, true, true}},
      {"out of range",
       {{"MemoryUnit", "7"}, {"Yellow", "0"}, {"Red", "150"}},
       {-1, 1, 100, false, false}},
      {"below the list",
       {{"MemoryUnit", "-1"}, {"Yellow", "-5"}, {"Red", "1"}},
       {-1, 1, 2, false, false}},
  };
  for (const auto &c : cases) {
    test::TFakeIniFile ini;
    for (const auto &[key, value] : c.File)
      ini.Values["Option/" + key] = value;
    const TOptionValues shown = ReadOptionValues(ini);
    EXPECT_EQ(shown.MemoryShowUnit, c.Shown.MemoryShowUnit) << c.Name;
    EXPECT_EQ(shown.YellowLowerLimit, c.Shown.YellowLowerLimit) << c.Name;
    EXPECT_EQ(shown.RedLowerLimit, c.Shown.RedLowerLimit) << c.Name;
    EXPECT_EQ(shown.MemoryBarColorChange, c.Shown.MemoryBarColorChange) << c.Name;
    EXPECT_EQ(shown.ShowBarTaskBar, c.Shown.ShowBarTaskBar) << c.Name;
    // TopMost is not read for the dialog. Missing keys are listed too, since the fake logs a read
    // before it looks the key up.
    EXPECT_EQ(ini.Log, (std::vector<std::string>{"read Option/MemoryUnit", "read Option/Yellow",
                                                 "read Option/Red", "read Option/ChangeColor",
                                                 "read Option/SyncSTaskBar"}))
        << c.Name;
  }
}

// An options dialog that records what its OK handler did.
class TRecordingOptionView : public IOptionView {
public:
  TRecordingOptionView(std::int32_t red, std::int32_t yellow, bool redEnabled)
      : Red(red), Yellow(yellow), Enabled(redEnabled) {}
  std::int32_t RedValue() const override {
    Log.push_back("red");
    return Red;
  }
  std::int32_t YellowValue() const override {
    Log.push_back("yellow");
    return Yellow;
  }
  void ShowWarning(std::string_view text) override { Log.push_back("warn " + std::string(text)); }
  bool RedEnabled() const override { return Enabled; }
  void FocusRed() override { Log.push_back("focus red"); }
  void StayOpen() override { Log.push_back("stay open"); }

  std::int32_t Red;
  std::int32_t Yellow;
  bool Enabled;
  // Mutable because RedValue and YellowValue are const yet must record that they were read.
  mutable std::vector<std::string> Log;
};

// Red has to be strictly above yellow: 80 over 79 closes, 80 over 80 warns and stays open. The
// last case pairs the smallest and largest 32-bit values, where a check by subtraction would
// overflow, so the two must be compared directly.
TEST(OptionsModel, OkClosesOnlyWithRedAboveYellow) {
  const std::string warn =
      "warn バーの色が赤に変わる値は黄になる値より高く設定しなければいけません。";
  const struct {
    std::int32_t Red;
    std::int32_t Yellow;
    bool RedEnabled;
    std::vector<std::string> Done;
  } cases[] = {
      {80, 79, true, {"red", "yellow"}},
      {150, 60, true, {"red", "yellow"}}, // read as typed: the rule does not clamp
      {80, 80, true, {"red", "yellow", warn, "focus red", "stay open"}},
      {50, 90, false, {"red", "yellow", warn, "stay open"}}, // colouring off: focus stays
      {-2147483647 - 1, 2147483647, true, {"red", "yellow", warn, "focus red", "stay open"}},
  };
  for (const auto &c : cases) {
    TRecordingOptionView view(c.Red, c.Yellow, c.RedEnabled);
    OKClick(view);
    EXPECT_EQ(view.Log, c.Done) << "red " << c.Red << ", yellow " << c.Yellow;
  }
}

} // namespace
} // namespace dq
