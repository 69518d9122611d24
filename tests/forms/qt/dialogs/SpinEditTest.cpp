// The spin field on its own: that reading, setting, stepping, leaving and
// typing each reach the field's rules (TSpinRange, whose cases the core's
// tests hold) and show their outcome, one example per way in.

#include "forms/qt/components/SpinEdit.h"

#include "DialogTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>

using dq::TSpinEdit;

namespace {

// A window holding a 1..100 field and a button to move focus to.
struct TField {
  // Shows and activates the window because the focus tests need an active one. The field and the
  // button are children of Window and are deleted with it.
  TField() {
    auto *layout = new QVBoxLayout(&Window);
    Spin = new TSpinEdit(&Window);
    Spin->SetRange(dq::TSpinRange(1, 100));
    Other = new QPushButton(QStringLiteral("other"), &Window);
    layout->addWidget(Spin);
    layout->addWidget(Other);
    Window.show();
    Window.activateWindow();
    // The result is dropped, so a window that does not become active shows up only in the checks
    // of the tests that need focus.
    static_cast<void>(QTest::qWaitForWindowActive(&Window));
  }

  QLineEdit &Edit() const { return *Spin->findChild<QLineEdit *>(); }
  // Writes straight to the inner line edit, past the typing filter and the clamping. This is how a
  // test gets "150" or a lone "-" into the field.
  void SetText(const QString &text) const { Edit().setText(text); }

  QWidget Window;
  TSpinEdit *Spin = nullptr;
  QPushButton *Other = nullptr;
};

} // namespace

// Each test builds its own TField, so text, focus and selection do not carry over. The default
// locale and the clipboard belong to the whole process, so a test that depends on one sets it
// first.
class SpinEditTest : public QObject {
  Q_OBJECT

private slots:
  void ReadsTextWithoutClamping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("above the range") << "150" << 150;
    // Text that is no number reads as 1, and full-width digits count as such: they give 1, not 50.
    QTest::newRow("a lone minus") << "-" << 1;
    QTest::newRow("full-width digits") << "５０" << 1;
  }
  void ReadsTextWithoutClamping() {
    QFETCH(QString, text);
    QFETCH(int, value);
    TField field;
    field.SetText(text);
    QCOMPARE(field.Spin->Value(), value);
    QCOMPARE(field.Edit().text(), text); // reading leaves the text alone
  }

  void SettingClampsAndShows() {
    TField field;
    // Unlike reading, setting applies the range at once: 150 is shown as 100.
    field.Spin->SetValue(150);
    QCOMPARE(field.Edit().text(), QStringLiteral("100"));
  }

  void StepsByOneAndClamps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("up") << "50" << int(Qt::Key_Up) << "51";
    // The step is taken first and clamped afterwards: -20 becomes -21, which is raised to 1.
    QTest::newRow("down from below the range") << "-20" << int(Qt::Key_Down) << "1";
    // Qt's own spin boxes step by ten on Page Up; this field must stay at 50.
    QTest::newRow("page up does not step") << "50" << int(Qt::Key_PageUp) << "50";
  }
  void StepsByOneAndClamps() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, result);
    TField field;
    field.Spin->setFocus();
    field.SetText(text);
    QTest::keyClick(field.Spin, static_cast<Qt::Key>(key));
    QCOMPARE(field.Edit().text(), result);
  }

  void ArrowButtonsStep() {
    TField field;
    // Up from 150 would give 151, which is clamped to 100. Down then starts from the clamped
    // number and gives 99.
    field.SetText(QStringLiteral("150"));
    QStyleOptionSpinBox option;
    option.initFrom(field.Spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // The style is asked where each arrow lies, so the clicks do not depend on one style's layout.
    const auto arrow = [&](QStyle::SubControl part) {
      return field.Spin->style()->subControlRect(QStyle::CC_SpinBox, &option, part, field.Spin);
    };
    QTest::mouseClick(field.Spin, Qt::LeftButton, {}, arrow(QStyle::SC_SpinBoxUp).center());
    QCOMPARE(field.Edit().text(), QStringLiteral("100"));
    QTest::mouseClick(field.Spin, Qt::LeftButton, {}, arrow(QStyle::SC_SpinBoxDown).center());
    QCOMPARE(field.Edit().text(), QStringLiteral("99"));
  }

  void LeavingBringsNumbersIntoRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    QTest::newRow("above") << "150"
                           << "100";
    // There is no number to bring into range, so the text stays as it is, although Value() would
    // read it as 1.
    QTest::newRow("a lone minus") << "-"
                                  << "-";
  }
  void LeavingBringsNumbersIntoRange() {
    QFETCH(QString, text);
    QFETCH(QString, left);
    TField field;
    field.Spin->setFocus();
    field.SetText(text);
    QTest::keyClick(field.Spin, Qt::Key_Tab);
    // Proves that the focus really left. Otherwise the lone minus row would pass without any
    // leaving at all.
    QVERIFY(field.Other->hasFocus());
    QCOMPARE(field.Edit().text(), left);
  }

  void FocusMovingToAnotherWindowLeavesTheText() {
    TField field;
    field.Spin->setFocus();
    field.SetText(QStringLiteral("150"));
    QWidget other;
    other.show();
    other.activateWindow();
    // Waiting matters here: the text is expected not to change, so a check made before the focus
    // moved would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(field.Edit().text(), QStringLiteral("150"));
  }

  void TypingRefusesOtherCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    // The letters a and b are refused with one beep each, while the characters around them still
    // go in, leaving "-12".
    QTest::newRow("letters among digits and signs") << "-1a2b"
                                                    << "-12" << 2;
    QTest::newRow("the locale's decimal separator") << "1.5"
                                                    << "1.5" << 0;
  }
  void TypingRefusesOtherCharacters() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    QLocale::setDefault(QLocale::c()); // '.' is the decimal separator
    TField field;
    field.Spin->setFocus();
    field.SetText(QString());
    // Created after the field has been set up, so only the typing below is counted.
    dq::test::TBeepCounter counter;
    QTest::keyClicks(field.Spin, typed);
    QCOMPARE(field.Edit().text(), text);
    QCOMPARE(counter.Beeps, beeps);
  }

  void ControlKeysAndPasteAreNotFiltered() {
    TField field;
    field.Spin->setFocus();
    field.SetText(QStringLiteral("123"));
    dq::test::TBeepCounter counter;
    // End drops any selection and puts the cursor last, so Backspace removes just the 3.
    QTest::keyClick(field.Spin, Qt::Key_End);
    QTest::keyClick(field.Spin, Qt::Key_Backspace);
    QCOMPARE(field.Edit().text(), QStringLiteral("12"));
    // The letters and the space would be refused if typed, but a paste puts them in unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("x7 y"));
    // Selecting everything first makes the paste replace "12" instead of adding to it.
    QTest::keyClick(field.Spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field.Spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.Edit().text(), QStringLiteral("x7 y"));
    QCOMPARE(counter.Beeps, 0);
  }

  void InputMethodTextIsFilteredToo() {
    TField field;
    field.Spin->setFocus();
    field.SetText(QString());
    dq::test::TBeepCounter counter;
    // An input method delivers its text in a commit event, without key presses, so a filter on
    // keys alone would miss it. The refused character beeps once and leaves the field empty; the
    // plain 5 goes in silently.
    QInputMethodEvent refused;
    refused.setCommitString(QStringLiteral("五"));
    QApplication::sendEvent(field.Spin, &refused);
    QInputMethodEvent accepted;
    accepted.setCommitString(QStringLiteral("5"));
    QApplication::sendEvent(field.Spin, &accepted);
    QCOMPARE(field.Edit().text(), QStringLiteral("5"));
    QCOMPARE(counter.Beeps, 1);
  }

  void EnteringSelectsAllExceptByMouse_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selectsAll");
    QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("accelerator") << int(Qt::ShortcutFocusReason) << true;
    QTest::newRow("code") << int(Qt::OtherFocusReason) << true;
    QTest::newRow("mouse") << int(Qt::MouseFocusReason) << false;
  }
  void EnteringSelectsAllExceptByMouse() {
    QFETCH(int, reason);
    QFETCH(bool, selectsAll);
    TField field;
    // The focus starts on the button, so that setFocus on the field is a real entry with the given
    // reason.
    field.Other->setFocus();
    field.SetText(QStringLiteral("57"));
    // Clears any selection left from setting the text, so one found later comes from entering the
    // field.
    field.Edit().deselect();
    field.Spin->setFocus(static_cast<Qt::FocusReason>(reason));
    QVERIFY(field.Spin->hasFocus());
    // Only a selection of the whole text counts as true, so the mouse row allows anything short of
    // that.
    QCOMPARE(field.Edit().selectedText() == QStringLiteral("57"), selectsAll);
  }
};

QTEST_MAIN(SpinEditTest)
#include "SpinEditTest.moc"
