// Integer text as users type it: any bytes. A text that reads as a number
// must read the same with more leading spaces and not at all with a trailing
// one, and the number's written form must read back to it. Plain decimal text
// is also checked against the standard library's reading.

#include "FuzzCheck.h"
#include "settings/IntegerText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

using dq::fuzz::Require;

namespace {

// The value of [sign]digits by std::from_chars, for text that is only that.
std::optional<std::int32_t> DecimalByLibrary(std::string_view text) {
  while (text.starts_with(' '))
    text.remove_prefix(1);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+'))
    text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size() - 1));
  std::int64_t magnitude = 0;
  if (text.size() > 10 ||
      std::from_chars(text.data(), text.data() + text.size(), magnitude).ec != std::errc())
    return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX)
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  const std::optional<std::int32_t> value = dq::ParseIntegerText(text);
  if (value) {
    Require(dq::ParseIntegerText(dq::IntegerToText(*value)) == value, "written form reads back");
    Require(dq::ParseIntegerText(" " + text) == value, "leading spaces are skipped");
    Require(!dq::ParseIntegerText(text + " "), "a trailing space spoils the text");
  }
  if (const std::optional<std::int32_t> expected = DecimalByLibrary(text))
    Require(value == expected, "decimal text reads as the library reads it");
  else if (text.find_first_not_of(" +-0123456789") == std::string::npos)
    Require(!value, "decimal text out of range or malformed is no integer");

  if (size >= sizeof(std::int32_t)) {
    std::int32_t any = 0;
    std::memcpy(&any, data, sizeof any);
    Require(dq::ParseIntegerText(dq::IntegerToText(any)) == any, "any value round-trips");
  }
  return 0;
}
