#pragma once

// UTF-16 bytes of a text for settings-file fixtures, built here apart from
// the settings engine's own encoder so the tests do not check it against
// itself.

#include <string>
#include <string_view>

namespace dq::test {

// The code units of text, little- or big-endian, with no byte-order mark.
inline std::string Utf16Units(std::u16string_view text, bool bigEndian = false) {
  std::string bytes;
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// text as a UTF-16 file: the byte-order mark, then the code units.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false) {
  return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf16Units(text, bigEndian);
}

} // namespace dq::test
