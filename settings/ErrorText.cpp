/*
 * Closes a message with a full stop: "abc" becomes "abc.", "abc!" stays.
 */
#include "settings/ErrorText.h"

namespace dq {

std::string ErrorMessageText(std::string_view message) {
  std::string text(message);
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    text += '.';
  }
  return text;
}

} // namespace dq
