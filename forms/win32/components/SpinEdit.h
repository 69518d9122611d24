#pragma once

#include "settings/SpinRange.h"

#include <cstdint>
#include <functional>
#include <string>
#include <windows.h>

namespace dq {

// Sounds the refusal of a keystroke.
using TBeeper = std::function<void()>;

// An integer field with up and down arrows: an edit control and the up-down
// control beside it, both from a dialog template. The text is free, as on
// the Linux field, and follows the portable TSpinRange rules: typing takes
// only digits, signs, the decimal separator and control characters; the
// arrows, the Up and Down keys and the wheel step by one and clamp; leaving
// for another control of the dialog brings a number outside the range in.
// The input method is off in the field, so digits typed with it on arrive
// as digits.
class TSpinEdit {
public:
  // A field with range's bounds.
  explicit TSpinEdit(TSpinRange range) : Range(range) {}
  ~TSpinEdit();

  TSpinEdit(const TSpinEdit &) = delete;
  TSpinEdit &operator=(const TSpinEdit &) = delete;

  // Takes over edit and upDown (whose buddy edit is) until edit is destroyed;
  // the two share the edit's place in the template, the arrows sized for the
  // dialog's DPI.
  void Attach(HWND edit, HWND upDown);
  // Sizes the arrows for dpi within the place the edit and the arrows take
  // together now, the edit filling the rest: the up-down control keeps one
  // width whatever the DPI, too narrow to hit on a large monitor.
  void SizeArrows(UINT dpi);
  // The edit control.
  HWND Handle() const { return Edit; }

  // The text read as an integer, unclamped; text that is no integer reads as
  // the range's minimum.
  std::int32_t Value() const;
  // Shows value clamped to the range.
  void SetValue(std::int32_t value);
  // Replaces text that reads as an integer outside the range by the clamped
  // value; any other text stays. Leaving the field does this.
  void BringIntoRange();
  // The value plus steps, clamped, shown with the whole text selected.
  void StepBy(std::int64_t steps);

  // Handles the up-down control's WM_NOTIFY (UDN_DELTAPOS) that the dialog
  // hands on; true when it was this field's. The dialog then answers TRUE,
  // which keeps the up-down control's own position where it is.
  bool HandleNotify(const NMHDR &header);

  // Replaces the beep (tests count them) and returns the one in force before.
  // An empty beeper brings back MessageBeep.
  static TBeeper SetBeeper(TBeeper beeper);

private:
  static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  std::string Text() const;
  void SetText(const std::string &text);

  TSpinRange Range;
  HWND Edit = nullptr;
  HWND UpDown = nullptr;
  std::u16string DecimalSeparator;
  int WheelDelta = 0; // wheel movement not yet turned into a step
};

} // namespace dq
