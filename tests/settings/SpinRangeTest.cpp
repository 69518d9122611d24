// The spin field's rules, as both front ends' fields apply them to their
// text: reading, setting, stepping, leaving, typing.

#include "settings/SpinRange.h"

#include <climits>
#include <gtest/gtest.h>

namespace dq {
namespace {

// The red threshold's field.
const TSpinRange Red(2, 100);

// Reading keeps a number outside 2 to 100, so "150" gives 150, while text that is no integer gives
// the minimum, 2. A $ or 0x prefix marks hexadecimal ($1E is 30). Leading blanks pass but a
// trailing one does not, and a number too big for 32 bits counts as no integer.
TEST(SpinRange, ReadsTextWithoutClampingAndTheMinimumForNoInteger) {
  const struct {
    const char *Text;
    std::int32_t Value;
  } cases[] = {
      {"50", 50},    {"150", 150}, {"-7", -7},  {"$1E", 30},        {"  +42", 42},
      {"0x64", 100}, {"", 2},      {"-", 2},    {"+", 2},           {"1.5", 2},
      {"42 ", 2},    {"abc", 2},   {"５０", 2}, {"99999999999", 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Red.ValueOf(c.Text), c.Value) << '"' << c.Text << '"';
}

// The step is added to the number as read and only the sum is clamped: "150" down one is 149,
// shown as 100, not 99. A lone "-" reads as 2, so one step up shows 3. With INT64_MAX steps a
// plain 64-bit sum would overflow, yet the result must still stop at the bound.
TEST(SpinRange, SettingAndSteppingShowTheClampedValue) {
  const struct {
    const char *Text;
    std::int64_t Steps;
    const char *Result;
  } stepping[] = {
      {"50", 1, "51"},
      {"50", -1, "49"},
      {"100", 1, "100"},
      {"2", -1, "2"},
      {"150", 1, "100"},
      {"150", -1, "100"},
      {"-20", -1, "2"},
      {"-20", 1, "2"},
      {"-", 1, "3"},
      {"", -1, "2"},
      {"2147483647", 1, "100"},
      {"-2147483648", -1, "2"},
      {"50", INT64_MAX, "100"},
      {"50", INT64_MIN, "2"},
  };
  for (const auto &c : stepping)
    EXPECT_EQ(Red.Stepped(c.Text, c.Steps), c.Result) << c.Text << " by " << c.Steps;

  // Values are 64 bits wide here, so clamping has to come before any narrowing to 32 bits.
  const struct {
    std::int64_t Value;
    const char *Shown;
  } setting[] = {{37, "37"}, {0, "2"}, {150, "100"}, {INT32_MIN, "2"}, {INT64_MAX, "100"}};
  for (const auto &c : setting)
    EXPECT_EQ(Red.TextFor(c.Value), c.Shown) << c.Value;
}

TEST(SpinRange, LeavingBringsOnlyNumbersOutsideTheRangeIn) {
  // An empty Left means the text stays as typed. "+050" is 50 and "$64" is 100, both in range, so
  // their spelling survives; 0xFF is 255 and becomes "100". Text that is no number also stays,
  // although ValueOf reads it as 2.
  const struct {
    const char *Text;
    std::optional<std::string> Left;
  } cases[] = {
      {"150", "100"}, {"-5", "2"}, {"1", "2"},  {"0xFF", "100"}, {"50", {}},  {"+050", {}},
      {"$64", {}},    {"-", {}},   {"abc", {}}, {"", {}},        {"1.5", {}}, {"99999999999", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Red.OnLeaving(c.Text), c.Left) << '"' << c.Text << '"';
}

// The bound set last wins and drags the other along: a maximum of 3 pulls the minimum down from
// 10, then a minimum of 7 pushes the maximum up. In the constructor the minimum wins, so (10, 5)
// becomes 10 to 10.
TEST(SpinRange, BoundsStayOrdered) {
  TSpinRange range(10, 5);
  EXPECT_EQ(range.MinValue(), 10);
  EXPECT_EQ(range.MaxValue(), 10);
  range.SetMaxValue(3);
  EXPECT_EQ(range.MinValue(), 3);
  EXPECT_EQ(range.MaxValue(), 3);
  range.SetMinValue(7);
  EXPECT_EQ(range.MaxValue(), 7);
  EXPECT_EQ(range.TextFor(100), "7");
}

// One refused unit refuses the whole input, as "1a" shows, and empty input passes.
TEST(SpinRange, TypingTakesDigitsSignsControlsAndTheDecimalSeparator) {
  const struct {
    const char16_t *Typed;
    const char16_t *Separator;
    bool Accepted;
  } cases[] = {
      {u"0123456789+-", u".", true},
      {u"\b", u".", true},           // Backspace
      {u"\x16\x01\x7f", u".", true}, // Ctrl+V, Ctrl+A, Delete
      {u".", u".", true},
      {u",", u",", true},
      {u",", u".", false},
      {u".", u"", false},
      {u"\u066B", u"\u066B", true}, // Arabic decimal separator
      {u".", u"..", false},         // a separator of two units matches no one key
      {u"a", u".", false},
      {u" ", u".", false},
      {u"%", u".", false},
      {u"\uFF15", u".", false}, // full-width 5
      {u"1a", u".", false},
      {u"", u".", true},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IsSpinTyping(c.Typed, c.Separator), c.Accepted) << "case " << (&c - cases);
  }
}

} // namespace
} // namespace dq
