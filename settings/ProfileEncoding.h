#pragma once

// UTF-8 and UTF-16 for the profile-text engine (ProfileText.h): the engine
// works on UTF-8 text and meets UTF-16 only at a file's edges.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dq {

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view Utf16LeBom = "\xFF\xFE";
inline constexpr std::string_view Utf16BeBom = "\xFE\xFF";

// Length of the well-formed UTF-8 character at text[pos] (its code point in
// cp), or 0 when the bytes there are not one.
std::size_t NextUtf8(std::string_view text, std::size_t pos, char32_t &cp);

// The longest start of text that holds at most maxUnits UTF-16 units, never
// splitting a character; a byte that starts no well-formed character counts
// as one unit.
std::string_view CutToUtf16Units(std::string_view text, std::size_t maxUnits);

// Appends the UTF-8 of the UTF-16 units in bytes to out and returns how many
// bytes it used; the units of a character that has not fully arrived are left
// for the next call unless atEnd. Unpaired surrogates come out as U+FFFD and,
// like an odd last byte, clear valid.
std::size_t DecodeUtf16(std::string_view bytes, bool bigEndian, bool atEnd, std::string &out,
                        bool &valid);

// The UTF-16 bytes of text, byte-order mark first; nullopt when text is no
// valid UTF-8.
std::optional<std::string> EncodeUtf16(std::string_view text, bool bigEndian);

} // namespace dq
