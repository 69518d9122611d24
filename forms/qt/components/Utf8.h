#pragma once

#include <QString>
#include <string_view>

namespace dq {

// The core's text (its words, captions and messages are UTF-8) as Qt's.
inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace dq
