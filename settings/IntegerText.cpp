/*
 * Converts between settings text and 32-bit integers. ParseIntegerText strips leading spaces and
 * one sign, picks hex or decimal by the prefix, and applies the sign to the unsigned magnitude
 * last. A character that does not fit makes the whole text invalid, trailing spaces included.
 */
#include "settings/IntegerText.h"

#include <charconv>

namespace dq {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Hex digits to their 32-bit pattern; at most eight significant digits.
std::optional<std::uint32_t> ParseHexDigits(std::string_view digits) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  int significant = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) {
      return std::nullopt;
    }
    // Leading zeros are not counted: "0000000012" has ten digits but two significant ones and
    // gives 18. Eight significant digits fill the 32 bits, so a ninth would push the first out.
    if (significant > 0 || digit != 0) {
      if (++significant > 8) {
        return std::nullopt;
      }
    }
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Decimal digits to their magnitude; nullopt past what a signed 32-bit
// integer can hold with the given sign.
std::optional<std::uint32_t> ParseDecimalDigits(std::string_view digits, bool negative) {
  if (digits.empty()) {
    return std::nullopt;
  }
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
  const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so value never grows far enough to overflow 64 bits, however long
    // the text.
    if (value > limit) {
      return std::nullopt;
    }
  }
  return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  std::optional<std::uint32_t> magnitude;
  // Tested before the decimal branch, which would stop at the "x" and reject the text.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    magnitude = ParseHexDigits(text.substr(2));
  } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    magnitude = ParseHexDigits(text.substr(1));
  } else {
    magnitude = ParseDecimalDigits(text, negative);
  }
  if (!magnitude) {
    return std::nullopt;
  }
  // Negation in 32-bit two's complement covers both forms: -2147483648 stays
  // itself, and "-$FFFFFFFF" is 1.
  const std::uint32_t bits = negative ? 0U - *magnitude : *magnitude;
  // Hex may use the top bit, so "$FFFFFFFF" gives -1, while decimal 4294967295 was already
  // refused.
  return static_cast<std::int32_t>(bits);
}

std::string IntegerToText(std::int32_t value) {
  // The longest result, "-2147483648", takes 11 characters. to_chars writes no terminator, so the
  // length comes from result.ptr.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string_view BoolToText(bool value) {
  return value ? "1" : "0";
}

} // namespace dq
