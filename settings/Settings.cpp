#include "settings/Settings.h"

namespace dq {

TLoadedSettings ReadSettings(TCustomIniFile &iniFile) {
  TLoadedSettings loaded;
  loaded.UnitIndex = iniFile.ReadInteger(SettingsSection, Keys::MemoryUnit, Defaults::MemoryUnit);
  loaded.YellowValue = iniFile.ReadInteger(SettingsSection, Keys::Yellow, Defaults::Yellow);
  loaded.RedValue = iniFile.ReadInteger(SettingsSection, Keys::Red, Defaults::Red);
  loaded.ColorChange = iniFile.ReadBool(SettingsSection, Keys::ChangeColor, Defaults::ChangeColor);
  loaded.TaskBarSync =
      iniFile.ReadBool(SettingsSection, Keys::SyncSTaskBar, Defaults::SyncSTaskBar);
  // The check mark and the stacking each read the key on their own, so both
  // follow the file even if it changes between the two reads.
  loaded.TopMostChecked = iniFile.ReadBool(SettingsSection, Keys::TopMost, Defaults::TopMost);
  loaded.StayOnTop = iniFile.ReadBool(SettingsSection, Keys::TopMost, Defaults::TopMost);
  return loaded;
}

void ApplyToGauge(const TLoadedSettings &settings, TGaugeState &state) {
  state.UnitIndex = settings.UnitIndex;
  state.YellowValue = settings.YellowValue;
  state.RedValue = settings.RedValue;
  state.ColorChange = settings.ColorChange;
  state.TaskBarSync = settings.TaskBarSync;
}

} // namespace dq
