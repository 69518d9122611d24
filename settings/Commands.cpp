/*
 * Carries settings between the file, the gauge state and the window. Both writing commands finish
 * with LoadSettings, so gauge and window follow what the file gives back, not the values passed
 * in. A write that throws skips that load.
 */
#include "settings/Commands.h"

#include "settings/Settings.h"

namespace dq {

void TSettingsCommands::LoadSettings() {
  const TLoadedSettings settings = ReadSettings(IniFile);
  ApplyToGauge(settings, Gauge);
  // Needs ApplyToGauge first: it reads the ColorChange just filled in.
  View.SetStageDescribed(Gauge.ColorChange);
  View.SetTopMostChecked(settings.TopMostChecked);
  View.ApplyStayOnTop(settings.StayOnTop);
}

void TSettingsCommands::ApplyOptions(const TOptionValues &values) {
  IniFile.WriteInteger(SettingsSection, Keys::MemoryUnit, values.MemoryShowUnit);
  IniFile.WriteInteger(SettingsSection, Keys::Yellow, values.YellowLowerLimit);
  IniFile.WriteInteger(SettingsSection, Keys::Red, values.RedLowerLimit);
  IniFile.WriteBool(SettingsSection, Keys::ChangeColor, values.MemoryBarColorChange);
  IniFile.WriteBool(SettingsSection, Keys::SyncSTaskBar, values.ShowBarTaskBar);
  LoadSettings();
}

void TSettingsCommands::TopMostExecute(bool checked) {
  try {
    IniFile.WriteBool(SettingsSection, Keys::TopMost, checked);
  } catch (...) {
    // The stacking stays as it was, so the check mark must show it again.
    View.SetTopMostChecked(View.StayOnTop());
    throw;
  }
  LoadSettings();
}

} // namespace dq
