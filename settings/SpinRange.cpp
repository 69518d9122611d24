/*
 * Holds the bounds of an integer field and maps its text to a number and back. Reading leaves the
 * value unclamped; text produced here passes through Clamped, which relies on Min <= Max, kept by
 * the constructor and both setters.
 */
#include "settings/SpinRange.h"

#include "settings/IntegerText.h"

namespace dq {

TSpinRange::TSpinRange(std::int32_t min, std::int32_t max) : Min(min), Max(max < min ? min : max) {}

void TSpinRange::SetMinValue(std::int32_t value) {
  Min = value;
  // The bound set last wins: SetMinValue(50) on 0..10 gives 50..50.
  if (Max < Min)
    Max = Min;
}

void TSpinRange::SetMaxValue(std::int32_t value) {
  Max = value;
  if (Min > Max)
    Min = Max;
}

std::int32_t TSpinRange::ValueOf(std::string_view text) const {
  return ParseIntegerText(text).value_or(Min);
}

std::int32_t TSpinRange::Clamped(std::int64_t value) const {
  if (value < Min)
    return Min;
  if (value > Max)
    return Max;
  return static_cast<std::int32_t>(value);
}

std::string TSpinRange::TextFor(std::int64_t value) const {
  return IntegerToText(Clamped(value));
}

std::string TSpinRange::Stepped(std::string_view text, std::int64_t steps) const {
  // Both fit 33 bits, so the sum cannot overflow for any step a caller makes.
  constexpr std::int64_t Limit = std::int64_t{1} << 40;
  // Cutting at 2^40 keeps the sum within 64 bits and changes no result, since 2^40 exceeds the
  // widest 32-bit range: "5" in 0..100 with a huge step still gives "100".
  const std::int64_t bounded = steps < -Limit ? -Limit : (steps > Limit ? Limit : steps);
  return TextFor(static_cast<std::int64_t>(ValueOf(text)) + bounded);
}

std::optional<std::string> TSpinRange::OnLeaving(std::string_view text) const {
  const std::optional<std::int32_t> value = ParseIntegerText(text);
  // In 0..100, "150" becomes "100".
  if (!value || Clamped(*value) == *value)
    return std::nullopt;
  return TextFor(*value);
}

bool IsSpinTyping(std::u16string_view typed, std::u16string_view decimalSeparator) {
  for (const char16_t unit : typed) {
    // Units are judged singly, so "+-" passes.
    const bool accepted = (unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' ||
                          unit < 0x20 || unit == 0x7f ||
                          (decimalSeparator.size() == 1 && unit == decimalSeparator.front());
    if (!accepted)
      return false;
  }
  return true;
}

} // namespace dq
