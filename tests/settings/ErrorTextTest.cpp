// The error display's text rule, which both front ends show.

#include "settings/ErrorText.h"

#include <gtest/gtest.h>

namespace dq {
namespace {

TEST(ErrorTextTest, AppendsADotAfterCharactersAboveIt) {
  const struct {
    const char *Message;
    const char *Text;
  } cases[] = {
      {"", ""},
      {"Disk full", "Disk full."},
      {"Disk full.", "Disk full."},
      {"C:/", "C:/."}, // '/' is above '.'
      {"code 5", "code 5."},
      {"a-", "a-"},       // '-' is below '.'
      {"Stop!", "Stop!"}, // so is '!'
      {"trailing ", "trailing "},
      {"C:\\dq\\Dravenquill.ini に書き込めません", "C:\\dq\\Dravenquill.ini に書き込めません."},
      {"終わり。", "終わり。."},
  };
  for (const auto &test : cases) {
    EXPECT_EQ(ErrorMessageText(test.Message), test.Text) << "message: " << test.Message;
  }
}

} // namespace
} // namespace dq
