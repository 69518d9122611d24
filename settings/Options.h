#pragma once

// The options dialog's model: what it opens with, the ranges of its fields and
// the rule of its OK button, apart from any toolkit. Each front end's TOption
// is a view of it.

#include "settings/IniFile.h"
#include "settings/SpinRange.h"

#include <cstdint>
#include <string_view>

namespace dq {

// The five values the options dialog shows and, after OK, hands back.
struct TOptionValues {
  std::int32_t MemoryShowUnit = -1; // the unit list's index; -1 when blank
  std::int32_t YellowLowerLimit = 0;
  std::int32_t RedLowerLimit = 0;
  bool MemoryBarColorChange = false;
  bool ShowBarTaskBar = false;
};

// The threshold fields' ranges: yellow 1..100, red 2..100.
TSpinRange YellowRange();
TSpinRange RedRange();

// What the dialog opens with: the settings file's five values as they stand
// now, each a separate read in the order MemoryUnit, Yellow, Red, ChangeColor,
// SyncSTaskBar. A unit index outside the list leaves it blank (-1); the
// thresholds are brought into their fields' ranges.
TOptionValues ReadOptionValues(TCustomIniFile &iniFile);

// What the OK handler needs of the dialog; each front end's TOption gives it.
class IOptionView {
public:
  virtual ~IOptionView() = default;
  // The red field's value, unclamped (text that is no integer: its minimum).
  virtual std::int32_t RedValue() const = 0;
  // The yellow field's value, read by the same rule.
  virtual std::int32_t YellowValue() const = 0;
  // Shows the warning text modally over the dialog (application title as
  // caption, warning icon, one OK button); returns once it is closed.
  virtual void ShowWarning(std::string_view text) = 0;
  // Whether the red field takes input now.
  virtual bool RedEnabled() const = 0;
  // Moves the focus to the red field with its whole text selected.
  virtual void FocusRed() = 0;
  // Sets the dialog's modal result back to none, so it stays open.
  virtual void StayOpen() = 0;
};

// The OK handler, once a press of OK has set the modal result to OK: OK may
// close the dialog only with red strictly above yellow, both as the fields
// read (unclamped). Otherwise the warning, the focus to the red field when it is
// enabled, and the modal result back to none, so the dialog stays open.
void OKClick(IOptionView &view);

} // namespace dq
