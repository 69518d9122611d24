#pragma once

#include "forms/ModalResult.h"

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
// mirror. It fills itself from the settings file when created and writes
// nothing; whoever opened it reads the controls after exec() returned mrOk.
class TOption : public QDialog {
  Q_OBJECT

public:
  // Builds the controls and fills them from Main->IniFile, which must exist.
  explicit TOption(QWidget *owner);
  ~TOption() override;

  // The text of the warning shown when red does not lie above yellow.
  static QString ThresholdOrderMessage();

  // Fills the controls from the settings file (runs once, in the constructor).
  void FormCreate();
  // Takes stay-on-top from the owner (runs when the dialog is shown).
  void FormShow();
  // Gives the colour box's checked state to the six threshold controls.
  void MemoryBarColorChangeClick();
  // The threshold check: red strictly above yellow, else a warning and the
  // dialog stays open (ModalResult back to mrNone).
  void OKClick();

  // The result the press of a button set; the dialog ends with it unless a
  // handler puts it back to mrNone.
  int ModalResult = mrNone;

  QLabel *Label5 = nullptr;
  QComboBox *MemoryShowUnit = nullptr;
  QCheckBox *MemoryBarColorChange = nullptr;
  QLabel *Label1 = nullptr;
  TSpinEdit *YellowLowerLimit = nullptr;
  QLabel *Label3 = nullptr;
  QLabel *Label2 = nullptr;
  TSpinEdit *RedLowerLimit = nullptr;
  QLabel *Label4 = nullptr;
  QCheckBox *ShowBarTaskBar = nullptr;
  QPushButton *OK = nullptr;
  QPushButton *Cancel = nullptr;

public slots:
  // The close box, Alt+F4 and Escape end the dialog with mrCancel.
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void PressOK();

  std::unique_ptr<Ui::TOption> Form;
};

} // namespace dq
