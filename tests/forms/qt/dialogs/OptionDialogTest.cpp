// The options dialog itself: how it fills itself from the settings file, its
// form, its enable rule, its threshold check and how it ends.

#include "OptionTestSupport.h"
#include "forms/ModalResult.h"

#include <QAccessible>
#include <QMessageBox>

using dq::TOption;
using dq::TSpinEdit;
using namespace dq::test;

class OptionDialogTest : public QObject {
  Q_OBJECT

private slots:
  void FillsFromTheSettingsFile_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("yellow");
    QTest::addColumn<QString>("red");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("taskbar");
    QTest::newRow("no file: defaults") << QByteArray() << 0 << "60"
                                       << "80" << false << false;
    QTest::newRow("stored values")
        << QByteArray("[Option]\nMemoryUnit=2\nYellow=50\nRed=90\nChangeColor=1\nSyncSTaskBar=1\n")
        << 2 << "50"
        << "90" << true << true;
    QTest::newRow("thresholds outside their ranges")
        << QByteArray("[Option]\nYellow=0\nRed=150\nChangeColor=1\n") << 0 << "1"
        << "100" << true << false;
    QTest::newRow("unit 7") << QByteArray("[Option]\nMemoryUnit=7\n") << -1 << "60"
                            << "80" << false << false;
    QTest::newRow("unit -1") << QByteArray("[Option]\nMemoryUnit=-1\n") << -1 << "60"
                             << "80" << false << false;
    QTest::newRow("other written forms")
        << QByteArray("[Option]\nMemoryUnit=0x3\nYellow=$1E\nRed=90%\nChangeColor=2\n"
                      "SyncSTaskBar=true\n")
        << 3 << "30"
        << "80" << true << false;
  }
  void FillsFromTheSettingsFile() {
    QFETCH(QByteArray, ini);
    QFETCH(int, unit);
    QFETCH(QString, yellow);
    QFETCH(QString, red);
    QFETCH(bool, colour);
    QFETCH(bool, taskbar);
    TMainOnFixture fixture(ini);
    TOption dialog(fixture.Window.get());
    QCOMPARE(dialog.MemoryShowUnit->currentIndex(), unit);
    QCOMPARE(dialog.MemoryShowUnit->currentText().isEmpty(), unit == -1);
    QCOMPARE(EditOf(dialog.YellowLowerLimit).text(), yellow);
    QCOMPARE(EditOf(dialog.RedLowerLimit).text(), red);
    QCOMPARE(dialog.MemoryBarColorChange->isChecked(), colour);
    QCOMPARE(dialog.ShowBarTaskBar->isChecked(), taskbar);
    for (QWidget *control : ThresholdControls(dialog)) {
      QCOMPARE(control->isEnabled(), colour);
    }
  }

  void ReadsTheFileNotTheGauge() {
    TMainOnFixture fixture(QByteArray("[Option]\nYellow=40\n"));
    fixture.WriteSettings("[Option]\nYellow=45\n"); // changed behind the main window's back
    TOption dialog(fixture.Window.get());
    QCOMPARE(fixture.Window->Gauge().YellowValue, 40);
    QCOMPARE(EditOf(dialog.YellowLowerLimit).text(), QStringLiteral("45"));
  }

  void HasTheStoredForm() {
    TMainOnFixture fixture;
    TOption dialog(fixture.Window.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("オプション"));
    QStringList items;
    for (int i = 0; i < dialog.MemoryShowUnit->count(); ++i) {
      items << dialog.MemoryShowUnit->itemText(i);
    }
    QCOMPARE(items, QStringList({"Byte", "KB", "MB", "GB"}));
    QVERIFY(!dialog.MemoryShowUnit->isEditable());
    QCOMPARE(dialog.Label5->buddy(), dialog.MemoryShowUnit);
    QCOMPARE(dialog.Label1->buddy(), dialog.YellowLowerLimit);
    QCOMPARE(dialog.Label2->buddy(), dialog.RedLowerLimit);
    QCOMPARE(dialog.YellowLowerLimit->MinValue(), 1);
    QCOMPARE(dialog.YellowLowerLimit->MaxValue(), 100);
    QCOMPARE(dialog.RedLowerLimit->MinValue(), 2);
    QCOMPARE(dialog.RedLowerLimit->MaxValue(), 100);
    QVERIFY(dialog.OK->isDefault());
    QVERIFY(!dialog.OK->icon().isNull());
    QVERIFY(!dialog.Cancel->icon().isNull());
    QCOMPARE(dialog.Cancel->text(), QStringLiteral("キャンセル"));
    // Every name a caller or a test looks up.
    for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5", "MemoryShowUnit",
                             "MemoryBarColorChange", "YellowLowerLimit", "RedLowerLimit",
                             "ShowBarTaskBar", "OK", "Cancel"}) {
      QVERIFY2(dialog.findChild<QWidget *>(QString::fromLatin1(name)) != nullptr, name);
    }
  }

  void TabGoesThroughTheControlsInOrder() {
    TMainOnFixture fixture(QByteArray("[Option]\nChangeColor=1\n"));
    TOption dialog(fixture.Window.get());
    QList<QWidget *> visited;
    WhenModal<TOption>([&](TOption &shown) {
      visited << QApplication::focusWidget();
      for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
      }
      shown.done(dq::mrCancel);
    });
    dialog.exec();
    QCOMPARE(visited,
             QList<QWidget *>({dialog.MemoryShowUnit, dialog.MemoryBarColorChange,
                               dialog.YellowLowerLimit, dialog.RedLowerLimit, dialog.ShowBarTaskBar,
                               dialog.OK, dialog.Cancel, dialog.MemoryShowUnit}));
  }

  // What a screen reader reads of the unit list: its current text, which
  // Orca speaks as the value, and its items, of which the current one holds
  // the focus while the list does, so that a change is heard as a move.
  void UnitListTellsItsCurrentItem() {
    TMainOnFixture fixture(QByteArray("[Option]\nMemoryUnit=2\n"));
    TOption dialog(fixture.Window.get());
    struct TSeen {
      QString Text;
      QStringList Items;
      QList<int> Focused;
      bool ChildrenKnowTheirPlace = true;
    };
    const auto read = [&dialog] {
      QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dialog.MemoryShowUnit);
      TSeen seen;
      if (QAccessibleTextInterface *text = list->textInterface()) {
        seen.Text = text->text(0, text->characterCount());
      }
      for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface *item = list->child(index);
        seen.Items << item->text(QAccessible::Name);
        if (item->state().focused) {
          seen.Focused << index;
        }
        seen.ChildrenKnowTheirPlace &= item->parent() == list && list->indexOfChild(item) == index;
      }
      return seen;
    };
    std::vector<TSeen> seen;
    WhenModal<TOption>([&](TOption &shown) {
      seen.push_back(read()); // opened with the focus on the list
      QTest::keyClick(shown.MemoryShowUnit, Qt::Key_Down);
      seen.push_back(read());
      QTest::keyClick(shown.MemoryShowUnit, Qt::Key_Tab);
      seen.push_back(read());
      shown.done(dq::mrCancel);
    });
    dialog.exec();
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.MemoryShowUnit)->role(),
             QAccessible::ComboBox);
    QCOMPARE(seen.size(), 3u);
    const QStringList units{"Byte", "KB", "MB", "GB"};
    const struct {
      QString Text;
      QList<int> Focused;
    } wanted[] = {{"MB", {2}}, {"GB", {3}}, {"GB", {}}};
    for (std::size_t step = 0; step < seen.size(); ++step) {
      QCOMPARE(seen[step].Text, wanted[step].Text);
      QCOMPARE(seen[step].Items, units);
      QCOMPARE(seen[step].Focused, wanted[step].Focused);
      QVERIFY(seen[step].ChildrenKnowTheirPlace);
    }
  }

  void ColourBoxSwitchesTheThresholdControls() {
    TMainOnFixture fixture;
    TOption dialog(fixture.Window.get());
    QVERIFY(!dialog.MemoryBarColorChange->isChecked());
    dialog.show();
    QTest::keyClick(dialog.MemoryBarColorChange, Qt::Key_Space);
    for (QWidget *control : ThresholdControls(dialog)) {
      QVERIFY(control->isEnabled());
    }
    QTest::mouseClick(dialog.MemoryBarColorChange, Qt::LeftButton);
    for (QWidget *control : ThresholdControls(dialog)) {
      QVERIFY(!control->isEnabled());
    }
    QCOMPARE(EditOf(dialog.YellowLowerLimit).text(), QStringLiteral("60")); // values kept
  }

  void AcceleratorsOfDisabledLabelsDoNothing_data() {
    QTest::addColumn<bool>("colour");
    QTest::newRow("colour box checked") << true;
    QTest::newRow("colour box unchecked") << false;
  }
  void AcceleratorsOfDisabledLabelsDoNothing() {
    QFETCH(bool, colour);
    TMainOnFixture fixture(colour ? QByteArray("[Option]\nChangeColor=1\n") : QByteArray());
    TOption dialog(fixture.Window.get());
    QWidget *yellowFocus = nullptr;
    QWidget *redFocus = nullptr;
    QString selected;
    WhenModal<TOption>([&](TOption &shown) {
      QTest::keyClick(&shown, Qt::Key_Y, Qt::AltModifier);
      yellowFocus = QApplication::focusWidget();
      selected = EditOf(shown.YellowLowerLimit).selectedText();
      QTest::keyClick(&shown, Qt::Key_R, Qt::AltModifier);
      redFocus = QApplication::focusWidget();
      shown.done(dq::mrCancel);
    });
    dialog.exec();
    QCOMPARE(yellowFocus, colour ? static_cast<QWidget *>(dialog.YellowLowerLimit)
                                 : static_cast<QWidget *>(dialog.MemoryShowUnit));
    QCOMPARE(redFocus, colour ? static_cast<QWidget *>(dialog.RedLowerLimit)
                              : static_cast<QWidget *>(dialog.MemoryShowUnit));
    if (colour) {
      QCOMPARE(selected, QStringLiteral("60"));
    }
  }

  void OkRequiresRedAboveYellow_data() {
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("red");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("warns");
    QTest::newRow("80/80 warns") << 80 << 80 << true << true;
    QTest::newRow("79/80 closes") << 79 << 80 << true << false;
    QTest::newRow("90/50 warns") << 90 << 50 << true << true;
    QTest::newRow("90/50 with the box unchecked warns") << 90 << 50 << false << true;
    QTest::newRow("50/90 with the box unchecked closes") << 50 << 90 << false << false;
  }
  void OkRequiresRedAboveYellow() {
    QFETCH(int, yellow);
    QFETCH(int, red);
    QFETCH(bool, colour);
    QFETCH(bool, warns);
    TMainOnFixture fixture(QByteArray("[Option]\nChangeColor=1\n"));
    TOption dialog(fixture.Window.get());
    dq::test::TWarningRecorder warnings;
    bool openAfterOk = false;
    QWidget *focusAfterOk = nullptr;
    QString selectedAfterOk;
    WhenModal<TOption>([&](TOption &shown) {
      shown.YellowLowerLimit->SetValue(yellow);
      shown.RedLowerLimit->SetValue(red);
      shown.MemoryBarColorChange->setChecked(colour);
      QTest::mouseClick(shown.OK, Qt::LeftButton);
      openAfterOk = shown.isVisible();
      focusAfterOk = QApplication::focusWidget();
      selectedAfterOk = EditOf(shown.RedLowerLimit).selectedText();
      if (openAfterOk) {
        QTest::mouseClick(shown.Cancel, Qt::LeftButton);
      }
    });
    const int result = dialog.exec();
    QCOMPARE(openAfterOk, warns);
    QCOMPARE(result, warns ? dq::mrCancel : dq::mrOk);
    QCOMPARE(warnings.Shown.size(), warns ? 1U : 0U);
    if (!warns) {
      return;
    }
    QCOMPARE(warnings.Shown[0].Owner, &dialog);
    QCOMPARE(
        warnings.Shown[0].Text,
        QStringLiteral("バーの色が赤に変わる値は黄になる値より高く設定しなければいけません。"));
    QCOMPARE(warnings.Shown[0].Caption, QStringLiteral("Optiondialogtest"));
    if (colour) {
      QCOMPARE(focusAfterOk, dialog.RedLowerLimit);
      QCOMPARE(selectedAfterOk, QString::number(red));
    } else {
      QCOMPARE(focusAfterOk, dialog.OK); // where the click left it
    }
  }

  void WarningIsAWarningBoxOverTheDialog() {
    TMainOnFixture fixture(QByteArray("[Option]\nChangeColor=1\nYellow=80\nRed=80\n"));
    TOption dialog(fixture.Window.get());
    QWidget *boxParent = nullptr;
    QString boxTitle;
    QString boxText;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    int boxButtons = 0;
    bool openAfterBox = false;
    WhenModal<TOption>([&](TOption &shown) {
      WhenModal<QMessageBox>([&](QMessageBox &box) {
        boxParent = box.parentWidget();
        boxTitle = box.windowTitle();
        boxText = box.text();
        boxIcon = box.icon();
        boxButtons = static_cast<int>(box.buttons().size());
        QTest::keyClick(&box, Qt::Key_Return);
      });
      QTest::keyClick(shown.MemoryShowUnit, Qt::Key_Return);
      openAfterBox = shown.isVisible();
      shown.done(dq::mrCancel);
    });
    dialog.exec();
    QCOMPARE(boxParent, &dialog);
    QCOMPARE(boxTitle, QStringLiteral("Optiondialogtest"));
    QCOMPARE(boxText, QStringLiteral(
                          "バーの色が赤に変わる値は黄になる値より高く設定しなければいけません。"));
    QCOMPARE(boxIcon, QMessageBox::Warning);
    QCOMPARE(boxButtons, 1);
    QVERIFY(openAfterBox);
  }

  void EndingsGiveTheirResults_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("OK clicked") << "ok" << dq::mrOk;
    QTest::newRow("Enter") << "enter" << dq::mrOk;
    QTest::newRow("Enter on Cancel") << "enter on cancel" << dq::mrCancel;
    QTest::newRow("Cancel clicked") << "cancel" << dq::mrCancel;
    QTest::newRow("Escape") << "escape" << dq::mrCancel;
    QTest::newRow("close box") << "close" << dq::mrCancel;
  }
  void EndingsGiveTheirResults() {
    QFETCH(QString, ending);
    QFETCH(int, result);
    TMainOnFixture fixture;
    TOption dialog(fixture.Window.get());
    WhenModal<TOption>([ending](TOption &shown) { End(shown, ending); });
    QCOMPARE(dialog.exec(), result);
  }
};

QTEST_MAIN(OptionDialogTest)
#include "OptionDialogTest.moc"
