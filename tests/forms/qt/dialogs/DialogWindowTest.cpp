// What both dialogs share as windows: frame, placement over the main window,
// stay-on-top taken from it, and the main window's ticks going on behind
// them.

#include "DialogTestSupport.h"
#include "forms/ModalResult.h"
#include "forms/qt/AboutDialog.h"
#include "forms/qt/OptionDialog.h"
#include "forms/qt/components/DialogPlacement.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWindow>

using dq::test::TMainOnFixture;
using dq::test::WhenModal;

namespace {

// Opens the dialog kind named by kind over the fixture's main window, runs
// step on it while it is modal and closes it.
void RunDialog(const QString &kind, TMainOnFixture &fixture, std::function<void(QDialog &)> step) {
  // WhenModal only starts a polling timer, so it must come before trigger(): the step runs in the
  // event loop of the dialog that trigger() opens. The callers' lambdas write to locals by
  // reference, and the tests read those as soon as RunDialog returns, by which time the dialog has
  // ended.
  WhenModal<QDialog>([step = std::move(step)](QDialog &shown) {
    step(shown);
    shown.done(dq::mrCancel);
  });
  // Every kind but "options" opens the about box. The action is looked up by object name, so these
  // two strings must match the names the main window gives its actions.
  const QString action = kind == QStringLiteral("options") ? QStringLiteral("OptionDlgShow")
                                                           : QStringLiteral("ShowAbout");
  fixture.Window->findChild<QAction *>(action)->trigger();
}

// Rows for the tests that run once per dialog. Only FixedFrameWithCloseBoxOnly fetches designSize;
// the others take just the kind.
void AddKinds() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QSize>("designSize");
  QTest::newRow("options") << "options" << QSize(266, 256);
  QTest::newRow("about") << "about" << QSize(290, 98);
}

} // namespace

class DialogWindowTest : public QObject {
  Q_OBJECT

private slots:
  void FixedFrameWithCloseBoxOnly_data() { AddKinds(); }
  void FixedFrameWithCloseBoxOnly() {
    QFETCH(QString, kind);
    QFETCH(QSize, designSize);
    TMainOnFixture fixture;
    // The values are copied out and checked after RunDialog, because a failing QVERIFY or QCOMPARE
    // inside the lambda would leave the lambda but not the test.
    Qt::WindowFlags flags;
    QSize size;
    QSize minimum;
    QSize maximum;
    RunDialog(kind, fixture, [&](QDialog &shown) {
      flags = shown.windowFlags();
      size = shown.size();
      minimum = shown.minimumSize();
      maximum = shown.maximumSize();
    });
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // Minimum and maximum both equal to the current size are what keeps the user from resizing the
    // dialog.
    QCOMPARE(minimum, size);
    QCOMPARE(maximum, size);
    // Widened only where a text needs it; never smaller than designed.
    QCOMPARE(size.height(), designSize.height());
    QVERIFY(size.width() >= designSize.width());
  }

  // Each window carries the program's icon (16 to 48 px) on its own native
  // window, and nothing else inherits it: the application has none.
  void CarriesTheProgramIcon_data() { AddKinds(); }
  void CarriesTheProgramIcon() {
    QFETCH(QString, kind);
    TMainOnFixture fixture;
    QList<QSize> sizes;
    RunDialog(kind, fixture, [&](QDialog &shown) {
      // A failure here leaves only the lambda. RunDialog still closes the dialog, and sizes stays
      // empty, so the comparison below fails as well.
      QVERIFY(shown.windowHandle() != nullptr);
      sizes = shown.windowHandle()->icon().availableSizes();
    });
    const QList<QSize> expected{{16, 16}, {24, 24}, {32, 32}, {48, 48}};
    QCOMPARE(sizes, expected);
    QVERIFY(QApplication::windowIcon().isNull());
  }

  void TakesStayOnTopFromTheMainWindow_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("onTop");
    QTest::newRow("options over a main window on top") << "options" << true;
    QTest::newRow("options over a normal main window") << "options" << false;
    QTest::newRow("about over a main window on top") << "about" << true;
    QTest::newRow("about over a normal main window") << "about" << false;
  }
  void TakesStayOnTopFromTheMainWindow() {
    QFETCH(QString, kind);
    QFETCH(bool, onTop);
    // The rows with onTop false get an empty text, so no settings file is written and they rest on
    // the main window's default.
    TMainOnFixture fixture(onTop ? QByteArray("[Option]\nTopMost=1\n") : QByteArray());
    fixture.Window->show();
    QCOMPARE(fixture.Window->StayOnTop(), onTop);
    // Both flags start as the opposite of what is expected, so the test cannot pass if the step
    // never runs.
    bool widgetOnTop = !onTop;
    bool windowOnTop = !onTop;
    bool visible = false;
    RunDialog(kind, fixture, [&](QDialog &shown) {
      // The widget's flags and those of its native window are read separately, as the desktop acts
      // on the latter. Changing flags with setWindowFlags() hides a widget, hence the check that
      // the dialog is still visible.
      widgetOnTop = shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      windowOnTop = shown.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
      visible = shown.isVisible();
    });
    QCOMPARE(widgetOnTop, onTop);
    QCOMPARE(windowOnTop, onTop);
    QVERIFY(visible);
  }

  void CentredOverTheMainWindowInsideItsScreen_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("ownerAt");
    QTest::newRow("options, room all round") << "options" << QPoint(200, 300);
    QTest::newRow("options, main window at the top left") << "options" << QPoint(0, 0);
    QTest::newRow("about, room all round") << "about" << QPoint(200, 300);
    QTest::newRow("about, main window at the top left") << "about" << QPoint(0, 0);
  }
  void CentredOverTheMainWindowInsideItsScreen() {
    QFETCH(QString, kind);
    QFETCH(QPoint, ownerAt);
    TMainOnFixture fixture;
    fixture.Window->move(ownerAt);
    fixture.Window->show();
    // Frame margins are known only once the window system has shown the window; before that,
    // frameGeometry() could leave them out and shift the expected centre.
    QVERIFY(QTest::qWaitForWindowExposed(fixture.Window.get()));
    const QRect owner = fixture.Window->frameGeometry();
    const QRect workArea = fixture.Window->screen()->availableGeometry();
    QRect placed;
    RunDialog(kind, fixture, [&](QDialog &shown) { placed = shown.frameGeometry(); });
    // The size actually placed is used, since a dialog may be wider than designed. An owner 100
    // wide at x 0 under a dialog 290 wide gives (100 - 290) / 2 = -95, which the work area's left
    // edge raises to 0.
    const int centredX = owner.left() + (owner.width() - placed.width()) / 2;
    const int centredY = owner.top() + (owner.height() - placed.height()) / 2;
    QCOMPARE(placed.left(), std::max(centredX, workArea.left()));
    QCOMPARE(placed.top(), std::max(centredY, workArea.top()));
  }

  void OwnerCentredOrigin_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("origin");
    const QRect workArea(0, 0, 1000, 700);
    QTest::newRow("centred") << QRect(300, 300, 400, 100) << QSize(200, 50) << QPoint(400, 325);
    // Across, (101 - 50) / 2 = 25 gives 325. Down, (21 - 50) / 2 is -14 in integer division,
    // giving 286; rounding down would give 285.
    QTest::newRow("odd halves round toward zero")
        << QRect(300, 300, 101, 21) << QSize(50, 50) << QPoint(325, 286);
    // Plain centring gives -50 - 100 = -150 and -10 - 90 = -100; both are raised to 0.
    QTest::newRow("left and top edges moved onto the work area")
        << QRect(-50, -10, 100, 20) << QSize(300, 200) << QPoint(0, 0);
    // 900 - 100 = 800 and 650 - 75 = 575 stay as they are, though the dialog then reaches to 1100
    // and 775 in a work area of 1000 by 700.
    QTest::newRow("right and bottom edges may stick out")
        << QRect(900, 650, 100, 50) << QSize(300, 200) << QPoint(800, 575);
  }
  void OwnerCentredOrigin() {
    QFETCH(QRect, owner);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, origin);
    QCOMPARE(dq::OwnerCentredOrigin(owner, dialog, QRect(0, 0, 1000, 700)), origin);
  }

  void MainWindowKeepsTickingBehindTheDialog_data() { AddKinds(); }
  void MainWindowKeepsTickingBehindTheDialog() {
    QFETCH(QString, kind);
    TMainOnFixture fixture;
    fixture.Window->show();
    QTRY_VERIFY(!fixture.Window->windowTitle().isEmpty());
    QStringList titles;
    RunDialog(kind, fixture, [&](QDialog &) {
      QElapsedTimer clock;
      clock.start();
      // Three titles mean the one at the start and two changes. qWait() keeps events running
      // inside the dialog's exec(), so the main window's timer can fire; if it stalls, the loop
      // gives up after 5 seconds and the count below fails. WhenModal starts its own 2 second
      // limit only after the step returns, so it does not cut this short.
      titles << fixture.Window->windowTitle();
      while (titles.size() < 3 && clock.elapsed() < 5000) {
        QTest::qWait(20);
        if (fixture.Window->windowTitle() != titles.last()) {
          titles << fixture.Window->windowTitle();
        }
      }
    });
    QCOMPARE(titles.size(), 3);
  }
};

QTEST_MAIN(DialogWindowTest)
#include "DialogWindowTest.moc"
