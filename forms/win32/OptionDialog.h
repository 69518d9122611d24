#pragma once

#include "forms/ModalResult.h"
#include "forms/win32/components/SpinEdit.h"

#include <cstdint>
#include <string>
#include <windows.h>

namespace dq {

// What the controls of the options dialog held when it ended, read by the
// rules the main window reads them by: the unit list's index (-1 when
// blank), the two fields' values (unclamped; text that is no integer reads
// as the field's minimum) and the two check boxes.
struct TOptionValues {
  std::int32_t MemoryShowUnit = -1;
  std::int32_t YellowLowerLimit = 0;
  std::int32_t RedLowerLimit = 0;
  bool MemoryBarColorChange = false;
  bool ShowBarTaskBar = false;
};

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

  // The warning shown when red does not lie above yellow.
  static constexpr wchar_t ThresholdOrderMessage[] =
      L"バーの色が赤に変わる値は黄になる値より高く設定しなければいけません。";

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
  TSpinEdit YellowLowerLimit{1, 100};
  TSpinEdit RedLowerLimit{2, 100};
  int ModalResult = mrNone;
  TOptionValues Ended;
};

} // namespace dq
