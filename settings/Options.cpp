/*
 * Turns stored settings into values the dialog can show, and decides whether OK may close it.
 * Limits are applied only when reading the file; the OK check compares the fields' raw values.
 */
#include "settings/Options.h"

#include "gauge/MemoryUnits.h"
#include "settings/ProgramWords.h"
#include "settings/Settings.h"

namespace dq {

TSpinRange YellowRange() {
  return {Numbers::YellowMin, Numbers::YellowMax};
}

TSpinRange RedRange() {
  return {Numbers::RedMin, Numbers::RedMax};
}

TOptionValues ReadOptionValues(TCustomIniFile &iniFile) {
  TOptionValues values;
  const std::int32_t unit =
      iniFile.ReadInteger(SettingsSection, Keys::MemoryUnit, Defaults::MemoryUnit);
  values.MemoryShowUnit = unit >= 0 && unit < UnitCount ? unit : -1;
  values.YellowLowerLimit =
      YellowRange().Clamped(iniFile.ReadInteger(SettingsSection, Keys::Yellow, Defaults::Yellow));
  values.RedLowerLimit =
      RedRange().Clamped(iniFile.ReadInteger(SettingsSection, Keys::Red, Defaults::Red));
  values.MemoryBarColorChange =
      iniFile.ReadBool(SettingsSection, Keys::ChangeColor, Defaults::ChangeColor);
  values.ShowBarTaskBar =
      iniFile.ReadBool(SettingsSection, Keys::SyncSTaskBar, Defaults::SyncSTaskBar);
  return values;
}

void OKClick(IOptionView &view) {
  const std::int32_t red = view.RedValue();
  const std::int32_t yellow = view.YellowValue();
  // Equal values are refused too: red 60 with yellow 60 warns, 61 with 60 passes and leaves the
  // modal result as the press set it.
  if (red > yellow)
    return;
  view.ShowWarning(Words::ThresholdOrderWarning);
  // Only the focus move depends on the field; the dialog stays open either way.
  if (view.RedEnabled())
    view.FocusRed();
  view.StayOpen();
}

} // namespace dq
