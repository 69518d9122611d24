#include "forms/qt/components/SpinEdit.h"

#include "forms/qt/components/DesktopActions.h"
#include "forms/qt/components/Utf8.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <string>
#include <string_view>

namespace dq {

namespace {

std::string_view View(const QByteArray &utf8) {
  return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

} // namespace

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent) {
  lineEdit()->setText(QStringLiteral("0"));
  connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::TextChanged);
}

std::int32_t TSpinEdit::Value() const {
  return Range.ValueOf(View(text().toUtf8()));
}

void TSpinEdit::SetValue(std::int32_t value) {
  lineEdit()->setText(FromUtf8(Range.TextFor(value)));
}

void TSpinEdit::SetRange(const TSpinRange &range) {
  Range = range;
}

void TSpinEdit::BringIntoRange() {
  if (const auto left = Range.OnLeaving(View(text().toUtf8()))) {
    lineEdit()->setText(FromUtf8(*left));
  }
}

void TSpinEdit::stepBy(int steps) {
  lineEdit()->setText(FromUtf8(Range.Stepped(View(text().toUtf8()), steps)));
  selectAll();
}

TSpinEdit::StepEnabled TSpinEdit::stepEnabled() const {
  // The arrows stay live at the bounds: a step there just shows the bound.
  if (isReadOnly()) {
    return StepNone;
  }
  return StepUpEnabled | StepDownEnabled;
}

bool TSpinEdit::event(QEvent *event) {
  // Text composed by an input method is typing too.
  if (event->type() == QEvent::InputMethod) {
    auto *input = static_cast<QInputMethodEvent *>(event);
    if (!IsAccepted(input->commitString())) {
      Beep();
      QInputMethodEvent withoutCommit(input->preeditString(), input->attributes());
      return QAbstractSpinBox::event(&withoutCommit);
    }
  }
  return QAbstractSpinBox::event(event);
}

void TSpinEdit::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    // Only the arrows step; a page key means nothing in an edit field.
    event->ignore();
    return;
  default:
    break;
  }
  // With Ctrl, Alt or Meta held a key is a command, not typing.
  const bool command =
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  if (!command && !IsAccepted(event->text())) {
    event->accept();
    Beep();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusInEvent(QFocusEvent *event) {
  QAbstractSpinBox::focusInEvent(event);
  // A click places the cursor where it lands; a return to the window keeps
  // the selection it left. Every other way in selects the whole text.
  switch (event->reason()) {
  case Qt::MouseFocusReason:
  case Qt::ActiveWindowFocusReason:
  case Qt::PopupFocusReason:
    break;
  default:
    selectAll();
    break;
  }
}

void TSpinEdit::focusOutEvent(QFocusEvent *event) {
  // Only a move to another control of the window counts as leaving the
  // field; a message box or menu coming up in front does not.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    BringIntoRange();
  }
  QAbstractSpinBox::focusOutEvent(event);
}

void TSpinEdit::TextChanged() {
  const std::int32_t value = Value();
  if (value == ToldValue) {
    return;
  }
  ToldValue = value;
  QAccessibleValueChangeEvent event(this, value);
  QAccessible::updateAccessibility(&event);
}

bool TSpinEdit::IsAccepted(const QString &typed) const {
  return IsSpinTyping(typed.toStdU16String(), locale().decimalPoint().toStdU16String());
}

} // namespace dq
