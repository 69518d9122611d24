#include "forms/qt/components/SpinEdit.h"

#include "forms/qt/components/DesktopActions.h"
#include "settings/IntegerText.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <string_view>

namespace dq {

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent) {
  lineEdit()->setText(QStringLiteral("0"));
}

std::int32_t TSpinEdit::Value() const {
  const QByteArray utf8 = text().toUtf8();
  const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  return ParseIntegerText(view).value_or(Min);
}

void TSpinEdit::SetValue(std::int32_t value) {
  lineEdit()->setText(QString::number(Clamped(value)));
}

void TSpinEdit::SetMinValue(std::int32_t value) {
  Min = value;
  if (Max < Min) {
    Max = Min;
  }
}

void TSpinEdit::SetMaxValue(std::int32_t value) {
  Max = value;
  if (Min > Max) {
    Min = Max;
  }
}

void TSpinEdit::BringIntoRange() {
  const QByteArray utf8 = text().toUtf8();
  const auto parsed =
      ParseIntegerText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  if (parsed && Clamped(*parsed) != *parsed) {
    SetValue(*parsed);
  }
}

void TSpinEdit::stepBy(int steps) {
  SetValue(Clamped(static_cast<std::int64_t>(Value()) + steps));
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

std::int32_t TSpinEdit::Clamped(std::int64_t value) const {
  if (value < Min) {
    return Min;
  }
  if (value > Max) {
    return Max;
  }
  return static_cast<std::int32_t>(value);
}

bool TSpinEdit::IsAccepted(const QString &typed) const {
  const QString decimalPoint = locale().decimalPoint();
  for (const QChar c : typed) {
    const char16_t code = c.unicode();
    const bool accepted = (code >= u'0' && code <= u'9') || code == u'+' || code == u'-' ||
                          code < 0x20 || code == 0x7f || decimalPoint == QString(c);
    if (!accepted) {
      return false;
    }
  }
  return true;
}

} // namespace dq
