#pragma once

#include <string>
#include <string_view>

namespace dq {

// The error display's text for an exception message: the message, with "."
// appended when it is not empty and its last character's code is above that
// of ".". Works on UTF-8 bytes: a multi-byte character's last byte is always
// above ".", as is the character itself.
std::string ErrorMessageText(std::string_view message);

} // namespace dq
