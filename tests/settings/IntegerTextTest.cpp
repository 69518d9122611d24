/*
 * Pins down which texts ParseIntegerText takes as a 32-bit integer and which it refuses, and that
 * the text IntegerToText writes reads back as the same number.
 */
#include "settings/IntegerText.h"

#include <climits>
#include <gtest/gtest.h>

namespace dq {
namespace {

// Hex digits fill the 32 bits directly, so $FFFFFFFF is -1, and a minus sign then negates with
// wrap-around: -$FFFFFFFF is 1 and -0x80000000 stays INT_MIN.
TEST(IntegerText, ValidForms) {
  const struct {
    const char *Text;
    std::int32_t Expected;
  } cases[] = {
      {"0", 0},
      {"60", 60},
      {"007", 7},
      {"-5", -5},
      {"+5", 5},
      {"   42", 42},
      {"-0", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"0000000000002147483647", INT_MAX},
      {"$3C", 60},
      {"0x3c", 60},
      {"0X3C", 60},
      {"x3C", 60},
      {"X3c", 60},
      {"$FFFFFFFF", -1},
      {"0x80000000", INT_MIN},
      {"$7FFFFFFF", INT_MAX},
      {"$00000000FF", 255}, // leading zeros do not count against the eight digits
      {"-$10", -16},
      {"-0x80000000", INT_MIN},
      {"-$FFFFFFFF", 1},
      {"+$A", 10},
      {"  -0x1", -1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ParseIntegerText(c.Text), std::optional<std::int32_t>(c.Expected)) << c.Text;
  }
}

// The number must reach the end of the text: leading spaces are accepted, but a tab, a trailing
// blank or a percent sign is not. Decimals outside 32 bits are refused rather than wrapped, as is
// a ninth significant hex digit.
TEST(IntegerText, InvalidForms) {
  const char *cases[] = {
      "",    " ",          "-",           "+",           "$",          "0x",
      "x",   "--1",        "+-1",         "- 1",         "1 ",         " 1 ",
      "\t1", "1\t",        "60%",         "6.0",         "1e3",        "true",
      "yes", "2147483648", "-2147483649", "99999999999", "$100000000", "0x123456789",
      "0xG", "$-1",        "0x 1",        "1,000",       "０",         "60\r",
  };
  for (const char *text : cases) {
    EXPECT_EQ(ParseIntegerText(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(IntegerText, WrittenFormsReadBack) {
  const struct {
    std::int32_t Value;
    const char *Text;
  } cases[] = {{0, "0"}, {60, "60"}, {-1, "-1"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto &c : cases) {
    EXPECT_EQ(IntegerToText(c.Value), c.Text);
    EXPECT_EQ(ParseIntegerText(IntegerToText(c.Value)), c.Value);
  }
  EXPECT_EQ(BoolToText(true), "1");
  EXPECT_EQ(BoolToText(false), "0");
}

} // namespace
} // namespace dq
