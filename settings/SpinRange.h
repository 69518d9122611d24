#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dq {

// The rules of an integer spin field (an edit with up and down arrows), held
// apart from any toolkit so both front ends' fields behave alike. The field's
// text is free: what was typed stays as typed until one of these rules
// replaces it, so a caller can still read a value outside the range.
class TSpinRange {
public:
  // The range min..max; a max below min is raised to it.
  TSpinRange(std::int32_t min, std::int32_t max);

  // The lower bound; never above MaxValue().
  std::int32_t MinValue() const { return Min; }
  // The upper bound; never below MinValue().
  std::int32_t MaxValue() const { return Max; }
  // Sets the lower bound, raising the upper one to it when needed.
  void SetMinValue(std::int32_t value);
  // Sets the upper bound, lowering the lower one to it when needed.
  void SetMaxValue(std::int32_t value);

  // The text read by the settings' integer rules, unclamped; text that is no
  // integer (empty, a lone sign, a decimal separator, letters) reads as
  // MinValue().
  std::int32_t ValueOf(std::string_view text) const;
  // value brought into MinValue()..MaxValue().
  std::int32_t Clamped(std::int64_t value) const;
  // The text that setting value shows: the clamped value in decimal.
  std::string TextFor(std::int64_t value) const;
  // The text after steps presses of an arrow (negative: down): the value of
  // text plus steps, clamped. Never overflows.
  std::string Stepped(std::string_view text, std::int64_t steps) const;
  // What leaving the field for another control of its window makes of text:
  // the clamped value's text when text reads as an integer outside the range,
  // nullopt when text stays as it is (in range, or no integer at all).
  std::optional<std::string> OnLeaving(std::string_view text) const;

private:
  std::int32_t Min;
  std::int32_t Max;
};

// True when every code unit of typed may be typed into a spin field: the
// digits 0-9, "+", "-", control characters (Backspace, the Ctrl shortcuts)
// and decimalSeparator, the user's decimal separator when it is one unit.
// Pasted text is not put through this.
bool IsSpinTyping(std::u16string_view typed, std::u16string_view decimalSeparator);

} // namespace dq
