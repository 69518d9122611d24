#pragma once

#include "forms/ModalResult.h"
#include "forms/win32/components/SpinEdit.h"
#include "settings/Options.h"

#include <cstdint>
#include <string>
#include <windows.h>

namespace dq {

// The options dialog (dialog template IDD_OPTION): unit, bar colouring with
// its two thresholds, taskbar mirror. It fills itself from the settings file
// through Main->IniFile when it opens and writes nothing; whoever opened it
// reads Values after ShowModal returned mrOk. Each opening is a new instance.
class TOption {
public:
  explicit TOption(HWND owner) : Owner(owner) {}

  TOption(const TOption &) = delete;
  TOption &operator=(const TOption &) = delete;

  // Shows the dialog modally over the owner until OK (with red above
  // yellow) or cancel ends it: mrOk or mrCancel. Throws when the dialog
  // cannot be made.
  INT_PTR ShowModal();

  // The controls as they stood when the dialog ended with OK.
  const TOptionValues &Values() const { return Ended; }

private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK FilterKeys(int code, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Fills the controls from the settings file.
  void FormCreate();
  // Takes stay-on-top from the owner.
  void FormShow();
  // Gives the colour box's checked state to the six threshold controls.
  void MemoryBarColorChangeClick();
  // The threshold check: red strictly above yellow, else the warning, focus
  // to the red field, and ModalResult back to mrNone.
  void OKClick();
  // What a press of OK does: the result first, then the check.
  void PressOK();
  // Checks or clears a box as code does: the click handler runs only on a change.
  void SetChecked(int id, bool checked);
  bool Checked(int id) const;
  std::wstring Text(int id) const;
  HWND Control(int id) const { return ::GetDlgItem(Handle, id); }
  TOptionValues ReadControls() const;

  HWND Owner;
  HWND Handle = nullptr;
  TSpinEdit YellowLowerLimit{YellowRange()};
  TSpinEdit RedLowerLimit{RedRange()};
  int ModalResult = mrNone;
  TOptionValues Ended;
};

} // namespace dq
