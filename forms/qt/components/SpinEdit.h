#pragma once

#include "settings/SpinRange.h"

#include <QAbstractSpinBox>
#include <cstdint>

namespace dq {

// An integer field with up and down arrows whose text is free: unlike
// QSpinBox it lets the user type or paste a value outside its range and only
// brings it into range when focus moves on, so what was typed can still be
// read. The rules are the portable TSpinRange's, which the Windows field
// follows too.
//
// To assistive technology it is the spin box it looks like: Qt's spin box
// interface reads the properties value, minimum, maximum and stepSize, and
// every change of the value read from the text is announced.
class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int value READ Value WRITE SetValue)
  Q_PROPERTY(int minimum READ MinValue)
  Q_PROPERTY(int maximum READ MaxValue)
  Q_PROPERTY(int stepSize READ StepSize CONSTANT)

public:
  // An empty range 0..0 showing "0".
  explicit TSpinEdit(QWidget *parent = nullptr);

  // The text read as an integer, unclamped; text that is no integer reads as
  // MinValue().
  std::int32_t Value() const;
  // Shows value clamped to MinValue()..MaxValue().
  void SetValue(std::int32_t value);

  // The lower bound of the range; never above MaxValue().
  std::int32_t MinValue() const { return Range.MinValue(); }
  // The upper bound of the range; never below MinValue().
  std::int32_t MaxValue() const { return Range.MaxValue(); }
  // What one arrow step adds: always 1.
  static std::int32_t StepSize() { return 1; }
  // Takes the bounds of range. The text is left as it is.
  void SetRange(const TSpinRange &range);

  // Replaces text that reads as an integer outside the range by the clamped
  // value; any other text stays. Leaving the field does this.
  void BringIntoRange();

  // Arrows, Up and Down: the value plus steps, clamped, shown selected.
  void stepBy(int steps) override;

protected:
  StepEnabled stepEnabled() const override;
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  bool IsAccepted(const QString &typed) const;
  void TextChanged();

  TSpinRange Range{0, 0};
  std::int32_t ToldValue = 0; // the value assistive technology last heard of
};

} // namespace dq
