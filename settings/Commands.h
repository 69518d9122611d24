#pragma once

// The settings commands of the main window, apart from any toolkit: loading
// the settings into the gauge and the window, the options command's writes
// and the top-most command. Each front end's TMain is the view these act on
// and binds its actions to them.

#include "gauge/GaugeState.h"
#include "settings/IniFile.h"
#include "settings/Options.h"

namespace dq {

// What the commands show on the main window; each front end's TMain gives it.
class IMainView {
public:
  virtual ~IMainView() = default;
  // Sets the top-most command's check mark; does not execute the command.
  virtual void SetTopMostChecked(bool checked) = 0;
  // Whether the window stays on top now.
  virtual bool StayOnTop() const = 0;
  // Keeps the window above others or not; changes nothing when it already
  // does as asked (no move, no resize, no activation).
  virtual void ApplyStayOnTop(bool stayOnTop) = 0;
  // Whether the bar tells a screen reader its colour stage: while the bar is
  // coloured by the load.
  virtual void SetStageDescribed(bool described) = 0;
};

// The main window's settings: the settings object, the gauge state it fills
// and the window it shows them on, all owned by the main window.
class TSettingsCommands {
public:
  TSettingsCommands(TCustomIniFile &iniFile, TGaugeState &gauge, IMainView &view)
      : IniFile(iniFile), Gauge(gauge), View(view) {}

  // Copies the settings file into the gauge state, the top-most check mark
  // and the window's stacking: seven reads, each field overwritten. Never throws.
  void LoadSettings();

  // What the options dialog opens with: the file's values as they stand now
  // (ReadOptionValues), not the gauge state's.
  TOptionValues OptionValues() const { return ReadOptionValues(IniFile); }

  // After the options dialog ended with OK: writes its five values, all of
  // them, changed or not, in the order MemoryUnit, Yellow, Red, ChangeColor,
  // SyncSTaskBar, then loads the settings. A failed write throws
  // EIniFileException: the keys before it are written, nothing is loaded.
  void ApplyOptions(const TOptionValues &values);

  // The top-most command, its check mark already flipped to checked: writes
  // TopMost, then loads the settings. A failed write throws
  // EIniFileException after the check mark is put back to show the stacking
  // still in force.
  void TopMostExecute(bool checked);

private:
  TCustomIniFile &IniFile;
  TGaugeState &Gauge;
  IMainView &View;
};

} // namespace dq
