// The options dialog itself: how it fills itself from the settings file, its
// form, its enable rule, its threshold check and how it ends.

#include "OptionTestSupport.h"
#include "forms/ModalResult.h"

#include <QAccessible>
#include <QMessageBox>
#include <QWindow>

using dq::TOption;
using dq::TOptionValues;
using dq::TSpinEdit;
using namespace dq::test;

// Lets a TOptionValues travel through QVariant, which addColumn and QFETCH need for the "given"
// column. The macro has to stand at global scope, ahead of its first use.
Q_DECLARE_METATYPE(TOptionValues)

class OptionDialogTest : public QObject {
  Q_OBJECT

private slots:
  // Each control shows the value it is handed, and Values() hands back what
  // the controls show: a blank unit list as -1.
  void ShowsAndHandsBackItsValues_data() {
    QTest::addColumn<TOptionValues>("given");
    QTest::addColumn<QString>("unitText");
    // Index 2 in the list Byte, KB, MB, GB is MB.
    QTest::newRow("colouring on, mirror off") << TOptionValues{2, 50, 90, true, false} << "MB";
    // An index of -1 is how a combo box says that nothing is selected, so its text is empty. The
    // limits 45 and 46 differ by only one.
    QTest::newRow("blank list, colouring off, mirror on")
        << TOptionValues{-1, 45, 46, false, true} << "";
  }
  void ShowsAndHandsBackItsValues() {
    QFETCH(TOptionValues, given);
    QFETCH(QString, unitText);
    QWidget owner;
    TOption dialog(&owner, given);
    QCOMPARE(dialog.MemoryShowUnit->currentIndex(), given.MemoryShowUnit);
    QCOMPARE(dialog.MemoryShowUnit->currentText(), unitText);
    // The text of the edit is compared rather than the spin field's number, so the test sees what
    // the user sees.
    QCOMPARE(EditOf(dialog.YellowLowerLimit).text(), QString::number(given.YellowLowerLimit));
    QCOMPARE(EditOf(dialog.RedLowerLimit).text(), QString::number(given.RedLowerLimit));
    QCOMPARE(dialog.MemoryBarColorChange->isChecked(), given.MemoryBarColorChange);
    QCOMPARE(dialog.ShowBarTaskBar->isChecked(), given.ShowBarTaskBar);
    // The enable rule must already hold after construction, before anyone has clicked the colour
    // box.
    for (QWidget *control : ThresholdControls(dialog)) {
      QCOMPARE(control->isEnabled(), given.MemoryBarColorChange);
    }
    const TOptionValues back = dialog.Values();
    QCOMPARE(back.MemoryShowUnit, given.MemoryShowUnit);
    QCOMPARE(back.YellowLowerLimit, given.YellowLowerLimit);
    QCOMPARE(back.RedLowerLimit, given.RedLowerLimit);
    QCOMPARE(back.MemoryBarColorChange, given.MemoryBarColorChange);
    QCOMPARE(back.ShowBarTaskBar, given.ShowBarTaskBar);
  }

  void HasTheStoredForm() {
    QWidget owner;
    TOption dialog(&owner, Opening());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("オプション"));
    QStringList items;
    for (int i = 0; i < dialog.MemoryShowUnit->count(); ++i) {
      items << dialog.MemoryShowUnit->itemText(i);
    }
    QCOMPARE(items, QStringList({"Byte", "KB", "MB", "GB"}));
    QVERIFY(!dialog.MemoryShowUnit->isEditable());
    // A label's mnemonic moves the focus to its buddy. AcceleratorsOfDisabledLabelsDoNothing
    // relies on these links when it sends Alt+Y and Alt+R.
    QCOMPARE(dialog.UnitLabel->buddy(), dialog.MemoryShowUnit);
    QCOMPARE(dialog.YellowLabel->buddy(), dialog.YellowLowerLimit);
    QCOMPARE(dialog.RedLabel->buddy(), dialog.RedLowerLimit);
    // The lowest pair, 1 and 2, is in order, but the ranges overlap from 2 to 100, so they cannot
    // by themselves keep red above yellow; that is left to the check on OK.
    QCOMPARE(dialog.YellowLowerLimit->MinValue(), 1);
    QCOMPARE(dialog.YellowLowerLimit->MaxValue(), 100);
    QCOMPARE(dialog.RedLowerLimit->MinValue(), 2);
    QCOMPARE(dialog.RedLowerLimit->MaxValue(), 100);
    QVERIFY(dialog.OK->isDefault());
    QVERIFY(!dialog.OK->icon().isNull());
    QVERIFY(!dialog.Cancel->icon().isNull());
    QCOMPARE(dialog.Cancel->text(), QStringLiteral("キャンセル"));
    // Every name a caller or a test looks up.
    for (const char *name :
         {"YellowLabel", "RedLabel", "YellowPercentLabel", "RedPercentLabel", "UnitLabel",
          "MemoryShowUnit", "MemoryBarColorChange", "YellowLowerLimit", "RedLowerLimit",
          "ShowBarTaskBar", "OK", "Cancel"}) {
      QVERIFY2(dialog.findChild<QWidget *>(QString::fromLatin1(name)) != nullptr, name);
    }
  }

  void TabGoesThroughTheControlsInOrder() {
    QWidget owner;
    // Colouring is on so that both limit fields are enabled; Tab passes over disabled controls and
    // the order would come out shorter.
    TOption dialog(&owner, Opening(true));
    QList<QWidget *> visited;
    WhenModal<TOption>([&](TOption &shown) {
      visited << QApplication::focusWidget();
      // Seven Tabs after the opening focus give eight entries, the last being the unit list again,
      // which proves that the order wraps round. Each key goes to whatever has the focus at that
      // moment.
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
    QWidget owner;
    TOptionValues values = Opening();
    // Starting at 2 (MB) leaves exactly one item below, so a single Down key lands on 3 (GB).
    values.MemoryShowUnit = 2;
    TOption dialog(&owner, values);
    // One snapshot of the list as assistive software sees it. Snapshots are taken while the dialog
    // is open and compared after it has ended.
    struct TSeen {
      QString Text;
      QStringList Items;
      QList<int> Focused;
      bool ChildrenKnowTheirPlace = true;
    };
    const auto read = [&dialog] {
      QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dialog.MemoryShowUnit);
      TSeen seen;
      // Without a text interface Text stays empty and the comparison with "MB" or "GB" fails, so
      // the gap does not go unnoticed.
      if (QAccessibleTextInterface *text = list->textInterface()) {
        seen.Text = text->text(0, text->characterCount());
      }
      for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface *item = list->child(index);
        seen.Items << item->text(QAccessible::Name);
        if (item->state().focused) {
          seen.Focused << index;
        }
        // Parent and child must name each other. The &= keeps a single mismatch from being
        // overwritten by later items.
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
    // This has to come before the loop, which indexes the three entries of wanted by the position
    // in seen.
    QCOMPARE(seen.size(), 3u);
    const QStringList units{"Byte", "KB", "MB", "GB"};
    const struct {
      QString Text;
      // Opening shows MB with item 2 focused; Down moves both to GB and item 3; after Tab the list
      // keeps GB as its text, but none of its items has the focus any more.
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
    QWidget owner;
    TOption dialog(&owner, Opening());
    QVERIFY(!dialog.MemoryBarColorChange->isChecked());
    // The key and the click are sent straight to the box, so showing the dialog is enough and no
    // exec() is needed. The key switches the controls on, the click switches them off again.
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
    QWidget owner;
    TOption dialog(&owner, Opening(colour));
    QWidget *yellowFocus = nullptr;
    QWidget *redFocus = nullptr;
    QString selected;
    WhenModal<TOption>([&](TOption &shown) {
      QTest::keyClick(&shown, Qt::Key_Y, Qt::AltModifier);
      yellowFocus = QApplication::focusWidget();
      // Read before Alt+R, which moves the focus on to the other field.
      selected = EditOf(shown.YellowLowerLimit).selectedText();
      QTest::keyClick(&shown, Qt::Key_R, Qt::AltModifier);
      redFocus = QApplication::focusWidget();
      shown.done(dq::mrCancel);
    });
    dialog.exec();
    // With the box unchecked the label and its field are disabled, so the focus stays on the unit
    // list, where the dialog opened. The casts give both branches of the conditional one pointer
    // type.
    QCOMPARE(yellowFocus, colour ? static_cast<QWidget *>(dialog.YellowLowerLimit)
                                 : static_cast<QWidget *>(dialog.MemoryShowUnit));
    QCOMPARE(redFocus, colour ? static_cast<QWidget *>(dialog.RedLowerLimit)
                              : static_cast<QWidget *>(dialog.MemoryShowUnit));
    // Arriving by mnemonic selects the whole value, so typing replaces it.
    if (colour) {
      QCOMPARE(selected, QStringLiteral("60"));
    }
  }

  void OkRequiresRedAboveYellow_data() {
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("red");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("warns");
    // Red must be strictly greater: 80 against 80 is refused, while 79 against 80 is the narrowest
    // pair that passes. The 90/50 row shows that the check applies even while the limit fields are
    // disabled.
    QTest::newRow("80/80 warns") << 80 << 80 << true << true;
    QTest::newRow("79/80 closes") << 79 << 80 << true << false;
    QTest::newRow("90/50 with the box unchecked warns") << 90 << 50 << false << true;
  }
  void OkRequiresRedAboveYellow() {
    QFETCH(int, yellow);
    QFETCH(int, red);
    QFETCH(bool, colour);
    QFETCH(bool, warns);
    QWidget owner;
    TOption dialog(&owner, Opening(true));
    // Must outlive exec(). With the recorder in place the click on OK returns at once instead of
    // waiting in a real message box.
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
      // A refused OK leaves the dialog open, so Cancel has to end it; that is why the warning rows
      // expect mrCancel from exec() and the others mrOk.
      if (openAfterOk) {
        QTest::mouseClick(shown.Cancel, Qt::LeftButton);
      }
    });
    const int result = dialog.exec();
    QCOMPARE(openAfterOk, warns);
    QCOMPARE(result, warns ? dq::mrCancel : dq::mrOk);
    QCOMPARE(warnings.Shown.size(), warns ? 1U : 0U);
    // Nothing was recorded when OK was accepted, so Shown[0] below may be read only past this
    // point.
    if (!warns) {
      return;
    }
    QCOMPARE(warnings.Shown[0].Owner, &dialog);
    QCOMPARE(
        warnings.Shown[0].Text,
        QStringLiteral("バーの色が赤に変わる値は黄になる値より高く設定しなければいけません。"));
    QCOMPARE(warnings.Shown[0].Caption, QStringLiteral("Optiondialogtest"));
    // When enabled, the red field gets the focus with its text selected, ready to be corrected.
    // When colouring is off the field is disabled and cannot take the focus, so it stays on the
    // button.
    if (colour) {
      QCOMPARE(focusAfterOk, dialog.RedLowerLimit);
      QCOMPARE(selectedAfterOk, QString::number(red));
    } else {
      QCOMPARE(focusAfterOk, dialog.OK); // where the click left it
    }
  }

  void WarningIsAWarningBoxOverTheDialog() {
    QWidget owner;
    // Equal limits of 80 make OK refuse, and no TWarningRecorder is set here, so the real message
    // box appears.
    TOption dialog(&owner, {0, 80, 80, true, false});
    QWidget *boxParent = nullptr;
    QString boxTitle;
    QString boxText;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    int boxButtons = 0;
    QList<QSize> boxIconSizes;
    bool openAfterBox = false;
    WhenModal<TOption>([&](TOption &shown) {
      // This inner wait must be set up before the Return key below, because the box runs its own
      // event loop inside that keyClick. Until the box appears the active modal widget is the
      // options dialog, which fails the cast to QMessageBox, so the timer simply keeps polling.
      WhenModal<QMessageBox>([&](QMessageBox &box) {
        boxParent = box.parentWidget();
        boxTitle = box.windowTitle();
        boxText = box.text();
        boxIcon = box.icon();
        boxButtons = static_cast<int>(box.buttons().size());
        if (box.windowHandle() != nullptr) {
          boxIconSizes = box.windowHandle()->icon().availableSizes();
        }
        QTest::keyClick(&box, Qt::Key_Return);
      });
      // Return on the unit list triggers the default button, OK. The call comes back only when the
      // box has been closed, so the next line sees the dialog as the warning left it.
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
    const QList<QSize> programIcon{{16, 16}, {24, 24}, {32, 32}, {48, 48}};
    QCOMPARE(boxIconSizes, programIcon);
    QVERIFY(openAfterBox);
  }

  void EndingsGiveTheirResults_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("OK clicked") << "ok" << dq::mrOk;
    QTest::newRow("Enter") << "enter" << dq::mrOk;
    // The focused button wins over the default one, so Enter does not mean OK here.
    QTest::newRow("Enter on Cancel") << "enter on cancel" << dq::mrCancel;
    QTest::newRow("Cancel clicked") << "cancel" << dq::mrCancel;
    // Qt sends both Escape and the close box through reject(); the dialog must still report
    // mrCancel for them, as it does for its Cancel button.
    QTest::newRow("Escape") << "escape" << dq::mrCancel;
    QTest::newRow("close box") << "close" << dq::mrCancel;
  }
  void EndingsGiveTheirResults() {
    QFETCH(QString, ending);
    QFETCH(int, result);
    QWidget owner;
    TOption dialog(&owner, Opening());
    // The step runs later, inside exec(), whose return value is the result under test. The rows
    // expecting mrOk also need the values from Opening() to pass the threshold check, or the
    // dialog would stay open.
    WhenModal<TOption>([ending](TOption &shown) { End(shown, ending); });
    QCOMPARE(dialog.exec(), result);
  }
};

QTEST_MAIN(OptionDialogTest)
#include "OptionDialogTest.moc"
