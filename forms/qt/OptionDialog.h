#pragma once

#include "forms/ModalResult.h"
#include "settings/Options.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace Ui {
class TOption;
}

namespace dq {

class TSpinEdit;

// The options dialog: unit, bar colouring with its two thresholds, taskbar
// mirror. A view of the options model: it shows the values it is given and
// writes nothing; whoever opened it takes Values() after exec() returned mrOk.
class TOption : public QDialog, private IOptionView {
  Q_OBJECT

public:
  // Builds the controls over owner and shows values in them.
  TOption(QWidget *owner, const TOptionValues &values);
  ~TOption() override;

  // What the controls hold now: the unit list's index (-1 when blank), the
  // threshold fields' values as their texts read (unclamped), the two boxes.
  TOptionValues Values() const;

  // Fills the controls with values (runs once, in the constructor).
  void FormCreate(const TOptionValues &values);
  // Takes stay-on-top from the owner (runs when the dialog is shown).
  void FormShow();
  // Gives the colour box's checked state to the six threshold controls.
  void MemoryBarColorChangeClick();
  // The options model's OK rule over this dialog: red strictly above yellow,
  // else a warning and the dialog stays open (ModalResult back to mrNone).
  void OKClick();

  QLabel *UnitLabel = nullptr;
  QComboBox *MemoryShowUnit = nullptr;
  QCheckBox *MemoryBarColorChange = nullptr;
  QLabel *YellowLabel = nullptr;
  TSpinEdit *YellowLowerLimit = nullptr;
  QLabel *YellowPercentLabel = nullptr;
  QLabel *RedLabel = nullptr;
  TSpinEdit *RedLowerLimit = nullptr;
  QLabel *RedPercentLabel = nullptr;
  QCheckBox *ShowBarTaskBar = nullptr;
  QPushButton *OK = nullptr;
  QPushButton *Cancel = nullptr;

public slots:
  // The close box, Alt+F4 and Escape end the dialog with mrCancel.
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  std::int32_t RedValue() const override;
  std::int32_t YellowValue() const override;
  void ShowWarning(std::string_view text) override;
  bool RedEnabled() const override;
  void FocusRed() override;
  void StayOpen() override;
  void PressOK();

  std::unique_ptr<Ui::TOption> Form;
  // The result the press of a button set; the dialog ends with it unless a
  // handler puts it back to mrNone.
  int ModalResult = mrNone;
};

} // namespace dq
