#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dq {

// Reads settings integer text. Valid forms, matched to the end of the text:
// leading spaces, at most one sign, then either decimal digits whose value
// fits a signed 32-bit integer, or a hexadecimal prefix ("$", "x", "X", "0x",
// "0X") with one or more hex digits, at most eight significant ones, taken as
// 32-bit two's complement. Anything else, a trailing space included, is no
// integer and gives nullopt.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// The written form of an integer: decimal digits, "-" when negative.
std::string IntegerToText(std::int32_t value);

// The written form of a boolean: "1" or "0".
std::string_view BoolToText(bool value);

} // namespace dq
