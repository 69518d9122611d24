// The store on bad settings files (BadSettingsFiles.h): a load takes what it
// can find and defaults for the rest; a write changes the one value and keeps
// every other byte.

#include "BadSettingsFiles.h"
#include "platform/IniFile.h"
#include "settings/Settings.h"
#include "support/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace dq::test {
namespace {

class BadInput : public ::testing::TestWithParam<TBadInput> {};

TEST_P(BadInput, LoadTakesWhatItFindsAndWriteKeepsEveryOtherByte) {
  const TBadInput &input = GetParam();
  TTempFolder folder;
  const std::string path = folder / "Dravenquill.ini";
  const std::string before = input.Make();
  Put(path, before);
  TIniFile ini(path);
  EXPECT_EQ(Describe(ReadSettings(ini)), Describe(input.Expected));

  ASSERT_NO_THROW(ini.WriteInteger(SettingsSection, input.Key, input.Value));
  const std::optional<std::string> after = Contents(path);
  ASSERT_TRUE(after);
  const std::string expected = input.After(before);
  EXPECT_TRUE(*after == expected)
      << "first difference at byte "
      << std::mismatch(after->begin(), after->end(), expected.begin(), expected.end()).first -
             after->begin()
      << " of " << after->size() << " (expected " << expected.size() << ")";
  EXPECT_EQ(ini.ReadInteger(SettingsSection, input.Key, -1), input.Value);
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(BadInputs),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

} // namespace
} // namespace dq::test
