#pragma once

#include "forms/ModalResult.h"
#include "forms/win32/components/SpinEdit.h"
#include "settings/Options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <windows.h>

namespace dq {

// The options dialog (dialog template IDD_OPTION): unit, bar colouring with
// its two thresholds, taskbar mirror. It shows the values it is given and
// writes nothing; whoever opened it reads Values after ShowModal returned
// mrOk. Its OK button follows the options model's rule (OKClick). Each
// opening is a new instance.
class TOption final : public IOptionView {
public:
  TOption(HWND owner, const TOptionValues &shown) : Owner(owner), Shown(shown) {}

  TOption(const TOption &) = delete;
  TOption &operator=(const TOption &) = delete;

  // Shows the dialog modally over the owner until OK (with red above
  // yellow) or cancel ends it: mrOk or mrCancel. Throws when the dialog
  // cannot be made.
  INT_PTR ShowModal();

  // The controls as they stood when the dialog ended with OK, read as the
  // main window reads them: the unit list's index (-1 when blank), the two
  // fields' values (unclamped; text that is no integer reads as the field's
  // minimum) and the two check boxes.
  const TOptionValues &Values() const { return Ended; }

private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK FilterKeys(int code, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Fills the controls with the values the dialog was given.
  void FormCreate();
  // Takes stay-on-top from the owner.
  void FormShow();
  // Gives the colour box's checked state to the six threshold controls.
  void MemoryBarColorChangeClick();
  // The threshold check, by the options model's rule.
  void OKClick();
  // What a press of OK does: the result first, then the check.
  void PressOK();
  // Checks or clears a box as code does: the click handler runs only on a change.
  void SetChecked(int id, bool checked);
  bool Checked(int id) const;
  std::wstring Text(int id) const;
  HWND Control(int id) const { return ::GetDlgItem(Handle, id); }
  TOptionValues ReadControls() const;

  // IOptionView, for OKClick.
  std::int32_t RedValue() const override { return RedLowerLimit.Value(); }
  std::int32_t YellowValue() const override { return YellowLowerLimit.Value(); }
  void ShowWarning(std::string_view text) override;
  bool RedEnabled() const override;
  void FocusRed() override;
  void StayOpen() override { ModalResult = mrNone; }

  HWND Owner;
  TOptionValues Shown;
  HWND Handle = nullptr;
  TSpinEdit YellowLowerLimit{YellowRange()};
  TSpinEdit RedLowerLimit{RedRange()};
  int ModalResult = mrNone;
  TOptionValues Ended;
};

} // namespace dq
