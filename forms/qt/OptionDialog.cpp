#include "forms/qt/OptionDialog.h"

#include "forms/ModalResult.h"
#include "forms/qt/Application.h"
#include "forms/qt/components/DesktopActions.h"
#include "forms/qt/components/DialogPlacement.h"
#include "forms/qt/components/DropDownAccessible.h"
#include "forms/qt/components/FocusRing.h"
#include "forms/qt/components/SpinEdit.h"
#include "forms/qt/components/Utf8.h"
#include "forms/qt/components/WindowIcon.h"
#include "gauge/MemoryUnits.h"
#include "ui_OptionDialog.h"

#include <QIcon>
#include <QShowEvent>
#include <QStyle>
#include <initializer_list>

namespace dq {

namespace {

constexpr int DialogMargin = 8;

QIcon ButtonIcon(const QWidget &button, const QString &themeName, QStyle::StandardPixmap stock) {
  return QIcon::fromTheme(themeName, button.style()->standardIcon(stock, nullptr, &button));
}

} // namespace

TOption::TOption(QWidget *owner, const TOptionValues &values)
    : QDialog(owner, DialogFrameFlags()), Form(std::make_unique<Ui::TOption>()) {
  InstallDropDownAccessible();
  Form->setupUi(this);
  UnitLabel = Form->UnitLabel;
  MemoryShowUnit = Form->MemoryShowUnit;
  MemoryBarColorChange = Form->MemoryBarColorChange;
  YellowLabel = Form->YellowLabel;
  YellowLowerLimit = Form->YellowLowerLimit;
  YellowPercentLabel = Form->YellowPercentLabel;
  RedLabel = Form->RedLabel;
  RedLowerLimit = Form->RedLowerLimit;
  RedPercentLabel = Form->RedPercentLabel;
  ShowBarTaskBar = Form->ShowBarTaskBar;
  OK = Form->OK;
  Cancel = Form->Cancel;

  for (const std::string_view unit : UnitLabels) {
    MemoryShowUnit->addItem(FromUtf8(unit));
  }
  YellowLowerLimit->SetRange(YellowRange());
  RedLowerLimit->SetRange(RedRange());
  OK->setIcon(ButtonIcon(*OK, QStringLiteral("dialog-ok"), QStyle::SP_DialogOkButton));
  Cancel->setIcon(
      ButtonIcon(*Cancel, QStringLiteral("dialog-cancel"), QStyle::SP_DialogCancelButton));
  FitDialogToTexts(*this,
                   {UnitLabel, MemoryBarColorChange, YellowLabel, YellowPercentLabel, RedLabel,
                    RedPercentLabel, ShowBarTaskBar, OK, Cancel},
                   {OK, Cancel}, DialogMargin);
  TFocusRing::Attach(*this);

  // toggled fires on every change of state, by user or by code, and never
  // when the state is set to what it already is.
  connect(MemoryBarColorChange, &QCheckBox::toggled, this, &TOption::MemoryBarColorChangeClick);
  connect(OK, &QPushButton::clicked, this, &TOption::PressOK);
  connect(Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  FormCreate(values);
  GiveWindowIcon(*this);
}

TOption::~TOption() = default;

TOptionValues TOption::Values() const {
  return {MemoryShowUnit->currentIndex(), YellowLowerLimit->Value(), RedLowerLimit->Value(),
          MemoryBarColorChange->isChecked(), ShowBarTaskBar->isChecked()};
}

void TOption::FormCreate(const TOptionValues &values) {
  // An index outside the list leaves it blank; the fields clamp to their
  // ranges. The colour box starts checked, so unchecking it here disables
  // the threshold controls through its click handler.
  MemoryShowUnit->setCurrentIndex(values.MemoryShowUnit);
  YellowLowerLimit->SetValue(values.YellowLowerLimit);
  RedLowerLimit->SetValue(values.RedLowerLimit);
  MemoryBarColorChange->setChecked(values.MemoryBarColorChange);
  ShowBarTaskBar->setChecked(values.ShowBarTaskBar);
}

void TOption::FormShow() {
  TakeStayOnTopFrom(*this, parentWidget());
}

void TOption::MemoryBarColorChangeClick() {
  const bool enabled = MemoryBarColorChange->isChecked();
  for (QWidget *control :
       std::initializer_list<QWidget *>{YellowLabel, RedLabel, YellowPercentLabel, RedPercentLabel,
                                        YellowLowerLimit, RedLowerLimit}) {
    control->setEnabled(enabled);
  }
}

void TOption::OKClick() {
  dq::OKClick(*this);
}

std::int32_t TOption::RedValue() const {
  return RedLowerLimit->Value();
}

std::int32_t TOption::YellowValue() const {
  return YellowLowerLimit->Value();
}

void TOption::ShowWarning(std::string_view text) {
  ShowWarningBox(this, FromUtf8(text), TApplication::Title());
}

bool TOption::RedEnabled() const {
  return RedLowerLimit->isEnabled();
}

void TOption::FocusRed() {
  RedLowerLimit->setFocus(Qt::OtherFocusReason);
  RedLowerLimit->selectAll();
}

void TOption::StayOpen() {
  ModalResult = mrNone;
}

void TOption::reject() {
  done(mrCancel);
}

void TOption::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) {
    if (parentWidget() != nullptr) {
      PlaceOverOwner(*this, *parentWidget());
    }
    FormShow();
  }
}

void TOption::PressOK() {
  // Enter presses OK without taking focus from a threshold field, so that
  // field has not been left yet: bring its text into range as leaving it
  // would, or a value the field cannot hold would reach the check and the
  // settings file.
  for (TSpinEdit *field : {YellowLowerLimit, RedLowerLimit}) {
    if (focusWidget() == field) {
      field->BringIntoRange();
    }
  }
  ModalResult = mrOk;
  OKClick();
  if (ModalResult != mrNone) {
    done(ModalResult);
  }
}

} // namespace dq
