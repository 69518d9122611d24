#pragma once

// Driving the options dialog as a user would, for the options tests.

#include "DialogTestSupport.h"
#include "forms/qt/OptionDialog.h"
#include "forms/qt/components/SpinEdit.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace dq::test {

inline QLineEdit &EditOf(TSpinEdit *field) {
  return *field->findChild<QLineEdit *>();
}

// What the dialog opens with over a settings file that holds none of its
// keys; colour checks the colour box.
inline TOptionValues Opening(bool colour = false) {
  return {0, 60, 80, colour, false};
}

inline QList<QWidget *> ThresholdControls(const TOption &dialog) {
  return {dialog.YellowLabel,     dialog.RedLabel,         dialog.YellowPercentLabel,
          dialog.RedPercentLabel, dialog.YellowLowerLimit, dialog.RedLowerLimit};
}

// Opens the options dialog through the main window's command and runs step
// on it; returns when the command has finished.
inline void RunOptionsCommand(TMainOnFixture &fixture, std::function<void(TOption &)> step) {
  WhenModal<TOption>(std::move(step));
  fixture.Window->findChild<QAction *>(QStringLiteral("OptionDlgShow"))->trigger();
}

// The text of key in the fixture's settings file; "(missing)" when absent.
inline QString Stored(const TMainOnFixture &fixture, std::string_view key) {
  dq::TIniFile file(fixture.Settings().toStdString());
  return QString::fromStdString(file.ReadString("Option", key, "(missing)"));
}

// Puts text into a threshold field as a user would: focus it, type.
inline void TypeInto(TSpinEdit *field, const QString &text) {
  field->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

// Ends the dialog the way a user would: "ok", "enter", "enter on cancel",
// "cancel", "escape" or "close".
inline void End(TOption &dialog, const QString &ending) {
  if (ending == QStringLiteral("ok")) {
    QTest::mouseClick(dialog.OK, Qt::LeftButton);
  } else if (ending == QStringLiteral("enter")) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  } else if (ending == QStringLiteral("enter on cancel")) {
    dialog.Cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.Cancel, Qt::Key_Return);
  } else if (ending == QStringLiteral("cancel")) {
    QTest::mouseClick(dialog.Cancel, Qt::LeftButton);
  } else if (ending == QStringLiteral("escape")) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  } else if (ending == QStringLiteral("close")) {
    dialog.close();
  }
}

} // namespace dq::test
