// The options command of the main window: what the dialog opens with, and
// what each ending of it leaves in the settings file and in the gauge.

#include "OptionTestSupport.h"

using dq::TOption;
using dq::TSpinEdit;
using namespace dq::test;

// Drives the options command from a seeded settings file through the modal dialog and back to the
// file. The step given to RunOptionsCommand plays the user: it reads or changes fields and ends
// the dialog, and the comparisons after the call look at what is left. The file on disk and the
// values held by the gauge are checked separately, because they may differ until OK writes the one
// and reloads the other.
class OptionCommandTest : public QObject {
  Q_OBJECT

private slots:
  // The dialog shows the settings file as it stands when the command runs,
  // hand edits since the last load included, not the gauge's values.
  void OpensWithTheFileAsItStandsNow() {
    // The window is built while Yellow is 40 and the file is then rewritten behind its back with
    // 45, so the two sources can be told apart.
    TMainOnFixture fixture(QByteArray("[Option]\nYellow=40\n"));
    fixture.WriteSettings("[Option]\nMemoryUnit=2\nYellow=45\nRed=90\nChangeColor=1\n"
                          "SyncSTaskBar=1\n");
    dq::TOptionValues shown;
    RunOptionsCommand(fixture, [&shown](TOption &dialog) {
      // The values are copied out while the dialog is still open, since the step ends it on the
      // next line.
      shown = dialog.Values();
      End(dialog, QStringLiteral("cancel"));
    });
    QCOMPARE(shown.MemoryShowUnit, 2);
    QCOMPARE(shown.YellowLowerLimit, 45);
    QCOMPARE(shown.RedLowerLimit, 90);
    QVERIFY(shown.MemoryBarColorChange);
    QVERIFY(shown.ShowBarTaskBar);
    // The gauge still has the 40 it was built with: opening the dialog and cancelling it reloads
    // nothing.
    QCOMPARE(fixture.Window->Gauge().YellowValue, 40);
  }

  void OnlyOkWritesAndReloads_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("writes");
    QTest::newRow("OK") << "ok" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
  }
  void OnlyOkWritesAndReloads() {
    QFETCH(QString, ending);
    QFETCH(bool, writes);
    const QByteArray before("[Option]\nMemoryUnit=0\nTopMost=0\n");
    TMainOnFixture fixture(before);
    fixture.Window->show();
    // The title must show the old unit first, so that finding MB at the end proves a change.
    QTRY_VERIFY(fixture.Window->windowTitle().contains(QStringLiteral("Byte")));
    RunOptionsCommand(fixture, [ending](TOption &shown) {
      // Unit, colour change and both limits are set to values the endings without OK must not let
      // through. Yellow 50 stays below red 60, so the check of the limits has nothing to warn
      // about.
      shown.MemoryShowUnit->setCurrentIndex(2);
      shown.MemoryBarColorChange->setChecked(true);
      shown.YellowLowerLimit->SetValue(50);
      shown.RedLowerLimit->SetValue(60);
      shown.ShowBarTaskBar->setChecked(true);
      End(shown, ending);
    });
    const dq::TGaugeState &gauge = fixture.Window->Gauge();
    if (!writes) {
      // The raw bytes are compared, so even a rewrite with the same values in another layout would
      // fail.
      QCOMPARE(fixture.ReadSettings(), before);
      QCOMPARE(gauge.UnitIndex, 0);
      QCOMPARE(gauge.ColorChange, false);
      return;
    }
    QCOMPARE(Stored(fixture, "MemoryUnit"), QStringLiteral("2"));
    QCOMPARE(Stored(fixture, "Yellow"), QStringLiteral("50"));
    QCOMPARE(Stored(fixture, "Red"), QStringLiteral("60"));
    QCOMPARE(Stored(fixture, "ChangeColor"), QStringLiteral("1"));
    QCOMPARE(Stored(fixture, "SyncSTaskBar"), QStringLiteral("1"));
    // The step never touches TopMost; saving the dialog's fields must leave this key as it was.
    QCOMPARE(Stored(fixture, "TopMost"), QStringLiteral("0"));
    QCOMPARE(gauge.UnitIndex, 2);
    QCOMPARE(gauge.YellowValue, 50);
    QCOMPARE(gauge.RedValue, 60);
    QCOMPARE(gauge.ColorChange, true);
    QCOMPARE(gauge.TaskBarSync, true);
    // The title follows with a later tick rather than at once, so this waits instead of comparing
    // directly.
    QTRY_VERIFY(fixture.Window->windowTitle().contains(QStringLiteral("MB")));
  }

  void OkStoresWhatTheFieldsShow_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("yellow");
    QTest::addColumn<QString>("red");
    // Unit 7 matches no entry, so the box is blank and its index of -1 is what gets stored. Yellow
    // 0 is raised to 1 and red 150 lowered to 100.
    QTest::newRow("thresholds clamped, unit 7 blank")
        << QByteArray("[Option]\nMemoryUnit=7\nYellow=0\nRed=150\n") << "-1"
        << "1"
        << "100";
  }
  void OkStoresWhatTheFieldsShow() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, unit);
    QFETCH(QString, yellow);
    QFETCH(QString, red);
    TMainOnFixture fixture(ini);
    // OK is given without any edit, so whatever changes in the file comes from loading the values
    // into the fields.
    RunOptionsCommand(fixture, [](TOption &shown) { End(shown, QStringLiteral("ok")); });
    QCOMPARE(Stored(fixture, "MemoryUnit"), unit);
    QCOMPARE(Stored(fixture, "Yellow"), yellow);
    QCOMPARE(Stored(fixture, "Red"), red);
  }

  void TypedOutOfRangeReachesCheckAndFileInRange_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("stored");
    const QByteArray colour("[Option]\nChangeColor=1\n");
    QTest::newRow("red 150, Enter in the field") << colour << "Red"
                                                 << "150"
                                                 << "enter" << false << "100";
    QTest::newRow("red 150, click on OK") << colour << "Red"
                                          << "150"
                                          << "ok" << false << "100";
    // The keypad key is tried with a value below the range: -5 is stored as the minimum, 1.
    QTest::newRow("yellow -5, keypad Enter in the field") << colour << "Yellow"
                                                          << "-5"
                                                          << "keypad enter" << false << "1";
    // Read as typed, 150 would pass the check against yellow 100.
    QTest::newRow("red 150 over yellow 100, Enter in the field")
        << QByteArray("[Option]\nChangeColor=1\nYellow=100\n") << "Red"
        << "150"
        << "enter" << true << "(missing)";
  }
  void TypedOutOfRangeReachesCheckAndFileInRange() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, confirm);
    QFETCH(bool, warns);
    QFETCH(QString, stored);
    TMainOnFixture fixture(ini);
    // Must be in place before the dialog opens, so that a warning is noted and the step can carry
    // on.
    dq::test::TWarningRecorder warnings;
    RunOptionsCommand(fixture, [&](TOption &shown) {
      TSpinEdit *edit =
          field == QStringLiteral("Red") ? shown.RedLowerLimit : shown.YellowLowerLimit;
      TypeInto(edit, typed);
      // Enter is sent to the field itself, so the typed text has to be brought into range without
      // the focus leaving the field first.
      if (confirm == QStringLiteral("ok")) {
        QTest::mouseClick(shown.OK, Qt::LeftButton);
      } else if (confirm == QStringLiteral("keypad enter")) {
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
      } else {
        QTest::keyClick(edit, Qt::Key_Return);
      }
      // After a warning the dialog stays open and the step has to cancel it. Nothing is written
      // then, and as the seeded file of that row has no Red key, "(missing)" is expected.
      if (shown.isVisible()) {
        QTest::mouseClick(shown.Cancel, Qt::LeftButton);
      }
    });
    QCOMPARE(warnings.Shown.size(), warns ? 1U : 0U);
    QCOMPARE(Stored(fixture, field.toStdString()), stored);
  }

  // A minus alone is the start of a number, not a number. The field keeps showing it after Tab has
  // moved on, while OK stores the minimum, 1.
  void LoneMinusReadsAsTheMinimumAndStays() {
    TMainOnFixture fixture(QByteArray("[Option]\nChangeColor=1\n"));
    QString textAfterLeaving;
    RunOptionsCommand(fixture, [&](TOption &shown) {
      TypeInto(shown.YellowLowerLimit, QStringLiteral("-"));
      QTest::keyClick(shown.YellowLowerLimit, Qt::Key_Tab);
      // Read after Tab and before OK, to catch the field replacing the text when it loses the
      // focus.
      textAfterLeaving = EditOf(shown.YellowLowerLimit).text();
      QTest::mouseClick(shown.OK, Qt::LeftButton);
    });
    QCOMPARE(textAfterLeaving, QStringLiteral("-"));
    QCOMPARE(Stored(fixture, "Yellow"), QStringLiteral("1"));
  }
};

QTEST_MAIN(OptionCommandTest)
#include "OptionCommandTest.moc"
