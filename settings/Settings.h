#pragma once

#include "gauge/GaugeState.h"
#include "settings/IniFile.h"

#include <cstdint>
#include <string_view>

namespace dq {

// The one section of the settings file and its six keys.
inline constexpr std::string_view SettingsSection = "Option";

namespace Keys {
inline constexpr std::string_view MemoryUnit = "MemoryUnit";
inline constexpr std::string_view Yellow = "Yellow";
inline constexpr std::string_view Red = "Red";
inline constexpr std::string_view ChangeColor = "ChangeColor";
inline constexpr std::string_view SyncSTaskBar = "SyncSTaskBar";
inline constexpr std::string_view TopMost = "TopMost";
} // namespace Keys

namespace Defaults {
inline constexpr std::int32_t MemoryUnit = 0;
inline constexpr std::int32_t Yellow = 60;
inline constexpr std::int32_t Red = 80;
inline constexpr bool ChangeColor = false;
inline constexpr bool SyncSTaskBar = false;
inline constexpr bool TopMost = false;
} // namespace Defaults

// What one load of the settings file yields, before it is applied.
struct TLoadedSettings {
  std::int32_t UnitIndex = Defaults::MemoryUnit;
  std::int32_t YellowValue = Defaults::Yellow;
  std::int32_t RedValue = Defaults::Red;
  bool ColorChange = Defaults::ChangeColor;
  bool TaskBarSync = Defaults::SyncSTaskBar;
  bool TopMostChecked = Defaults::TopMost; // the top-most command's check mark
  bool StayOnTop = Defaults::TopMost;      // the main window's stacking
};

// The seven reads of a settings load, in order, each a separate access:
// MemoryUnit, Yellow, Red, ChangeColor, SyncSTaskBar, TopMost, TopMost.
TLoadedSettings ReadSettings(TCustomIniFile &iniFile);

// Copies the five gauge settings into state, overwriting what it held.
void ApplyToGauge(const TLoadedSettings &settings, TGaugeState &state);

} // namespace dq
