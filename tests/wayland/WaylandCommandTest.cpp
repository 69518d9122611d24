// The main window on Wayland (weston, started by weston.sh). Wayland has no
// request to keep a window on top, yet the stay-on-top command still stores
// the setting, checks the menu item and leaves the window showing and ticking.

#include "forms/qt/MainForm.h"
#include "forms/qt/components/ErrorDisplay.h"
#include "support/FormsTestSupport.h"

#include <QAction>
#include <QGuiApplication>
#include <QTest>

using namespace dq;
using namespace dq::test;

class TWaylandCommandTest : public QObject {
  Q_OBJECT

private slots:
  void stayOnTopIsStoredOnWayland();
};

void TWaylandCommandTest::stayOnTopIsStoredOnWayland() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
  QStringList shown;
  SetErrorBoxPresenter([&shown](const QString &text, const QString &) { shown.append(text); });

  TProgramFolder program;
  auto reading = std::make_shared<TSteeredMemory::TReading>(
      TSteeredMemory::TReading{57, 412 * MiB, 960 * MiB});
  TMain window(std::make_unique<TSteeredMemory>(reading), program.ProgramPath(), nullptr);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTRY_COMPARE(window.windowTitle(), QStringLiteral("57%(432013312Byte/1006632960Byte)"));

  window.findChild<QAction *>("TopMostItem")->trigger(); // the menu's stay-on-top item
  QCOMPARE(shown, QStringList());
  QVERIFY(program.SettingsLines().contains(QStringLiteral("TopMost=1")));
  QVERIFY(window.findChild<QAction *>("TopMost")->isChecked());
  QVERIFY(window.StayOnTop());

  reading->Load = 58;
  QTRY_COMPARE(window.windowTitle(), QStringLiteral("58%(432013312Byte/1006632960Byte)"));
  QVERIFY(window.isVisible());
}

QTEST_MAIN(TWaylandCommandTest)
#include "WaylandCommandTest.moc"
