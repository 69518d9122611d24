// The main window on the offscreen platform: the tick over bar, taskbar
// component and title, the popup menu, loading the settings, and the three
// commands, each on a program file in a fresh folder.

#include "forms/qt/MainForm.h"

#include "forms/ModalResult.h"
#include "forms/qt/AboutDialog.h"
#include "forms/qt/OptionDialog.h"
#include "forms/qt/components/SpinEdit.h"
#include "forms/qt/components/StateProgressBar.h"
#include "support/FormsTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace dq;
using namespace dq::test;

namespace {

// Counts the events of one type that a widget receives.
class TEventCounter : public QObject {
public:
  explicit TEventCounter(QEvent::Type type) : Type(type) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == Type) {
      ++Count;
    }
    return QObject::eventFilter(watched, event);
  }
  QEvent::Type Type;
  int Count = 0;
};

// One main window on a fixture: steered memory, recorded taskbar.
struct TWindowFixture {
  explicit TWindowFixture(const QByteArray &iniText = {}, std::uint32_t load = 57) {
    if (!iniText.isEmpty()) {
      Program.WriteSettings(iniText);
    }
    Reading->Load = load;
    auto memory = std::make_unique<TSteeredMemory>(Reading);
    Reads = memory->Reads;
    Window = std::make_unique<TMain>(std::move(memory), Program.ProgramPath(),
                                     std::make_unique<TRecordingBackend>(TaskbarCalls));
  }

  TStateProgressBar *Bar() const { return Window->findChild<TStateProgressBar *>("MemoryBar"); }
  QAction *Action(const char *name) const { return Window->findChild<QAction *>(name); }
  QMenu *Menu() const { return Window->findChild<QMenu *>("RightMenu"); }
  // Waits until the window has taken count more readings.
  bool WaitTicks(int count) const {
    const int target = *Reads + count;
    return QTest::qWaitFor([&] { return *Reads >= target; }, 5000);
  }

  TProgramFolder Program;
  std::shared_ptr<TSteeredMemory::TReading> Reading = std::make_shared<TSteeredMemory::TReading>(
      TSteeredMemory::TReading{57, 412 * MiB, 960 * MiB});
  std::shared_ptr<int> Reads;
  std::shared_ptr<QStringList> TaskbarCalls = std::make_shared<QStringList>();
  std::unique_ptr<TMain> Window;
};

} // namespace

class TMainFormTest : public QObject {
  Q_OBJECT

private slots:
  void createsTheWindowAsStored();
  void barFillsTheClientAreaTheWindowIsGiven_data();
  void barFillsTheClientAreaTheWindowIsGiven();
  void tickDrivesBarTaskbarAndTitle_data();
  void tickDrivesBarTaskbarAndTitle();
  void steadyLoadCostsNoTaskbarOrTitleTraffic();
  void failedReadingsShowNoMadeUpLoad();
  void popupMenuShowsTheActionsCaptions();
  void popupMenuOpens_data();
  void popupMenuOpens();
  void loadSettingsFromFile_data();
  void loadSettingsFromFile();
  void topMostTogglesFileCheckMarkAndStackingInPlace();
  void optionsOkWritesFiveKeysAndReloads();
  void optionsCancelWritesNothing();
  void aboutOpensModallyOverTheWindowAndIsFreed();
};

void TMainFormTest::createsTheWindowAsStored() {
  TWindowFixture fixture;
  TMain &window = *fixture.Window;
  QCOMPARE(window.size(), QSize(424, 21));
  QCOMPARE(window.minimumSize(), window.maximumSize());
  QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // A reading is shown from the start, before the window first shows.
  QVERIFY(!window.isVisible());
  QCOMPARE(window.windowTitle(), QString("57%(432013312Byte/1006632960Byte)"));
  QCOMPARE(fixture.Bar()->value(), 57);
  QCOMPARE(fixture.Bar()->accessibleName(), QStringLiteral("メモリ使用率"));
  QCOMPARE(*fixture.Reads, 1);

  auto *timer = window.findChild<QTimer *>("RefTimer");
  QVERIFY(timer != nullptr);
  QCOMPARE(timer->interval(), 100);
  QVERIFY(timer->isActive());

  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(fixture.Bar()->geometry(), window.rect()); // the bar fills the client area
  QCOMPARE(fixture.Bar()->minimum(), 0);
  QCOMPARE(fixture.Bar()->maximum(), 100);
}

void TMainFormTest::barFillsTheClientAreaTheWindowIsGiven_data() {
  QTest::addColumn<QSize>("given");
  QTest::newRow("KWin's title-bar height") << QSize(424, 41);
  QTest::newRow("a tiling manager's floating minimum") << QSize(424, 50);
  QTest::newRow("fullscreen") << QSize(1024, 768);
}

// A window manager may set any size, whatever the window asks for; the
// window's fixed size only asks.
void TMainFormTest::barFillsTheClientAreaTheWindowIsGiven() {
  QFETCH(QSize, given);
  TWindowFixture fixture;
  TMain &window = *fixture.Window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.windowHandle()->resize(given);
  QTRY_COMPARE(window.size(), given);
  QCOMPARE(fixture.Bar()->geometry(), QRect(QPoint(0, 0), given));
}

void TMainFormTest::tickDrivesBarTaskbarAndTitle_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<std::uint32_t>("load");
  QTest::addColumn<QString>("title");
  QTest::addColumn<TProgressBarState>("barState");
  QTest::addColumn<QString>("taskbarState");

  QTest::newRow("defaults") << QByteArray() << 57u << "57%(432013312Byte/1006632960Byte)"
                            << TProgressBarState::pbsNormal << "None";
  QTest::newRow("MB, colour and mirror, red")
      << QByteArray("[Option]\nMemoryUnit=2\nChangeColor=1\nSyncSTaskBar=1\n") << 85u
      << "85%(412MB/960MB)" << TProgressBarState::pbsError << "Error";
}

void TMainFormTest::tickDrivesBarTaskbarAndTitle() {
  QFETCH(QByteArray, ini);
  QFETCH(std::uint32_t, load);
  QFETCH(QString, title);
  QFETCH(TProgressBarState, barState);
  QFETCH(QString, taskbarState);

  TWindowFixture fixture(ini);
  fixture.Reading->Load = load;
  QVERIFY(fixture.WaitTicks(1));

  QCOMPARE(fixture.Window->windowTitle(), title);
  QCOMPARE(fixture.Bar()->value(), static_cast<int>(load));
  QCOMPARE(fixture.Bar()->palette().color(QPalette::Highlight),
           TStateProgressBar::FillColour(barState));
  // The desktop was last handed the load out of 100, then the state.
  QVERIFY(fixture.TaskbarCalls->size() >= 2);
  QCOMPARE(fixture.TaskbarCalls->mid(fixture.TaskbarCalls->size() - 2),
           QStringList({QStringLiteral("value %1/100").arg(load), "state " + taskbarState}));
}

void TMainFormTest::steadyLoadCostsNoTaskbarOrTitleTraffic() {
  TWindowFixture fixture("[Option]\nSyncSTaskBar=1\nChangeColor=1\n", 42);
  // The first reading was taken as the window was made.
  QCOMPARE(*fixture.TaskbarCalls, QStringList({"value 42/100", "state Normal"}));
  TEventCounter titles(QEvent::WindowTitleChange);
  fixture.Window->installEventFilter(&titles);
  fixture.Window->show();
  // Activation repaints too; it must be over before the bar is watched.
  QVERIFY(QTest::qWaitForWindowActive(fixture.Window.get()));
  QVERIFY(fixture.WaitTicks(1));
  QCOMPARE(titles.Count, 0);
  QCOMPARE(*fixture.TaskbarCalls, QStringList({"value 42/100", "state Normal"}));

  // A hundred ticks of the same reading, without waiting ten seconds for
  // them: no title change, nothing handed to the taskbar, no repaint.
  TEventCounter paints(QEvent::Paint);
  fixture.Bar()->installEventFilter(&paints);
  fixture.Window->findChild<QTimer *>("RefTimer")->setInterval(1);
  QVERIFY(fixture.WaitTicks(100));
  QCOMPARE(titles.Count, 0);
  QCOMPARE(fixture.TaskbarCalls->size(), 2);
  QCOMPARE(paints.Count, 0);
  QCOMPARE(fixture.Bar()->value(), 42);
  QCOMPARE(fixture.Bar()->palette().color(QPalette::Highlight),
           TStateProgressBar::FillColour(TProgressBarState::pbsNormal));

  // A change of load is handed over once, the title replaced once.
  fixture.Reading->Load = 61;
  QVERIFY(fixture.WaitTicks(3));
  QCOMPARE(titles.Count, 1);
  // The tick sets the state before the value.
  QCOMPARE(fixture.TaskbarCalls->mid(2),
           QStringList({"value 42/100", "state Paused", "value 61/100", "state Paused"}));
  QCOMPARE(fixture.Window->windowTitle(), QString("61%(432013312Byte/1006632960Byte)"));
  QVERIFY(paints.Count >= 1); // the moved, recoloured bar was drawn
}

// A failed reading leaves the last good one on show; before any good one the
// title says there is none, never 0%.
void TMainFormTest::failedReadingsShowNoMadeUpLoad() {
  TProgramFolder program;
  auto reading = std::make_shared<TSteeredMemory::TReading>(
      TSteeredMemory::TReading{57, 412 * MiB, 960 * MiB, true});
  auto memory = std::make_unique<TSteeredMemory>(reading);
  const std::shared_ptr<int> reads = memory->Reads;
  TMain window(std::move(memory), program.ProgramPath(), nullptr);
  QCOMPARE(
      window.windowTitle(),
      QString::fromUtf8(NoReadingCaption.data(), static_cast<qsizetype>(NoReadingCaption.size())));

  reading->Fails = false;
  QTRY_COMPARE(window.windowTitle(), QString("57%(432013312Byte/1006632960Byte)"));
  reading->Fails = true;
  reading->Load = 0;
  const int target = *reads + 3;
  QVERIFY(QTest::qWaitFor([&] { return *reads >= target; }, 5000));
  QCOMPARE(window.windowTitle(), QString("57%(432013312Byte/1006632960Byte)"));
  QCOMPARE(window.findChild<TStateProgressBar *>("MemoryBar")->value(), 57);
}

void TMainFormTest::popupMenuShowsTheActionsCaptions() {
  TWindowFixture fixture;
  fixture.Window->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.Window.get()));
  QTest::keyClick(fixture.Window.get(), Qt::Key_F10, Qt::ShiftModifier);
  QTRY_VERIFY(fixture.Menu() != nullptr && fixture.Menu()->isVisible());
  const QList<QAction *> items = fixture.Menu()->actions();
  fixture.Menu()->close();
  QStringList names;
  for (const QAction *item : items) {
    names << item->objectName();
  }
  QCOMPARE(names, QStringList({"OptionsItem", "TopMostItem", "AboutSeparator", "AboutItem"}));

  struct TBinding {
    const char *Item;
    const char *Action;
    QString Caption;
  };
  for (const TBinding &binding : {TBinding{"OptionsItem", "OptionDlgShow", "オプション(&O)"},
                                  TBinding{"TopMostItem", "TopMost", "最前面に表示(&T)"},
                                  TBinding{"AboutItem", "ShowAbout", "バージョン情報(&A).."}}) {
    QCOMPARE(fixture.Action(binding.Action)->text(), binding.Caption);
    QCOMPARE(fixture.Action(binding.Item)->text(), binding.Caption);
  }
  QVERIFY(fixture.Action("AboutSeparator")->isSeparator());
  QVERIFY(fixture.Action("TopMost")->isCheckable());
  QVERIFY(fixture.Action("TopMostItem")->isCheckable());
  QVERIFY(!fixture.Action("OptionDlgShow")->isCheckable());

  // The item's check mark follows the action's.
  fixture.Action("TopMost")->setChecked(true);
  QVERIFY(fixture.Action("TopMostItem")->isChecked());
  fixture.Action("TopMost")->setChecked(false);
  QVERIFY(!fixture.Action("TopMostItem")->isChecked());
}

void TMainFormTest::popupMenuOpens_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("selected"); // the item selected as it opens
  QTest::newRow("right click on the bar") << "right click"
                                          << "";
  QTest::newRow("Menu key") << "menu key"
                            << "OptionsItem";
  QTest::newRow("Shift+F10") << "shift f10"
                             << "OptionsItem";
}

void TMainFormTest::popupMenuOpens() {
  QFETCH(QString, how);
  QFETCH(QString, selected);
  TWindowFixture fixture;
  fixture.Window->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.Window.get()));
  QCOMPARE(fixture.Menu(), nullptr); // made when first opened

  QWidget *bar = fixture.Bar();
  if (how == "right click") {
    // Through the window, as the platform delivers it, so Qt makes the
    // context-menu event itself; the bar lies under the point.
    QTest::mouseClick(fixture.Window->windowHandle(), Qt::RightButton, {}, QPoint(300, 10));
  } else if (how == "menu key") {
    // What the platform makes of the Menu key, delivered where it lands.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            bar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar, &event);
  } else {
    QTest::keyClick(fixture.Window.get(), Qt::Key_F10, Qt::ShiftModifier);
  }
  QTRY_VERIFY(fixture.Menu() != nullptr && fixture.Menu()->isVisible());
  // From the keyboard the first item is selected, so the keys go on from
  // there and a screen reader names it; a click selects nothing.
  const auto activeName = [&] {
    const QAction *active = fixture.Menu()->activeAction();
    return active != nullptr ? active->objectName() : QString();
  };
  if (selected.isEmpty()) {
    QTest::qWait(500);
  }
  QTRY_COMPARE(activeName(), selected);
  fixture.Menu()->close();
}

void TMainFormTest::loadSettingsFromFile_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<QList<int>>("numbers");   // unit index, yellow, red
  QTest::addColumn<QList<bool>>("switches"); // colour, mirror, top-most check and stacking

  QTest::newRow("no file: defaults")
      << QString() << QList<int>{0, 60, 80} << QList<bool>{false, false, false};
  QTest::newRow("every key set") << "all_set.ini" << QList<int>{3, 50, 70}
                                 << QList<bool>{true, true, true};
}

void TMainFormTest::loadSettingsFromFile() {
  QFETCH(QString, fixture);
  QFETCH(QList<int>, numbers);
  QFETCH(QList<bool>, switches);

  QByteArray text;
  if (!fixture.isEmpty()) {
    QFile file(QStringLiteral(DQ_TEST_DATA_DIR "/") + fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    text = file.readAll();
  }
  TWindowFixture window(text);
  const TGaugeState &gauge = window.Window->Gauge();
  QCOMPARE(QList<int>({gauge.UnitIndex, gauge.YellowValue, gauge.RedValue}), numbers);
  QCOMPARE(gauge.ColorChange, switches[0]);
  QCOMPARE(gauge.TaskBarSync, switches[1]);
  QCOMPARE(window.Action("TopMost")->isChecked(), switches[2]);
  QCOMPARE(window.Action("TopMostItem")->isChecked(), switches[2]);
  QCOMPARE(window.Window->StayOnTop(), switches[2]);

  // Starting only reads: no file appears, an existing one stays as it was.
  QCOMPARE(window.Program.SettingsExist(), !fixture.isEmpty());
  if (!fixture.isEmpty()) {
    QFile written(window.Program.SettingsPath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), text);
  }
}

void TMainFormTest::topMostTogglesFileCheckMarkAndStackingInPlace() {
  TWindowFixture fixture("[Option]\r\nYellow=60\r\n");
  TMain &window = *fixture.Window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QWindow *handle = window.windowHandle();
  const WId id = window.winId();
  const QRect geometry = window.geometry();

  // A hand edit since the last load is taken up by the command's reload.
  fixture.Program.WriteSettings("[Option]\r\nYellow=10\r\n");

  for (const bool on : {true, false}) {
    fixture.Action("TopMostItem")->trigger(); // as the menu item does
    QCOMPARE(fixture.Program.SettingsLines(),
             QStringList({"[Option]", "Yellow=10", on ? "TopMost=1" : "TopMost=0"}));
    QCOMPARE(fixture.Action("TopMost")->isChecked(), on);
    QCOMPARE(fixture.Action("TopMostItem")->isChecked(), on);
    QCOMPARE(window.StayOnTop(), on);
    QCOMPARE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on);
    QCOMPARE(window.Gauge().YellowValue, 10);
    // Switched in place: never hidden, re-created, moved or resized.
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowHandle(), handle);
    QCOMPARE(window.winId(), id);
    QCOMPARE(window.geometry(), geometry);
  }
}

void TMainFormTest::optionsOkWritesFiveKeysAndReloads() {
  TWindowFixture fixture;
  TMain &window = *fixture.Window;

  // Unchanged and confirmed: all five keys, in order, into a new file.
  QWidget *owner = nullptr;
  WhenModal<TOption>([&](TOption &dialog) {
    owner = dialog.parentWidget();
    dialog.done(mrOk);
  });
  fixture.Action("OptionsItem")->trigger();
  QCOMPARE(owner, &window);
  QCOMPARE(fixture.Program.SettingsLines(),
           QStringList({"[Option]", "MemoryUnit=0", "Yellow=60", "Red=80", "ChangeColor=0",
                        "SyncSTaskBar=0"}));

  WhenModal<TOption>([](TOption &dialog) {
    dialog.MemoryShowUnit->setCurrentIndex(2);
    dialog.MemoryBarColorChange->setChecked(true);
    dialog.YellowLowerLimit->SetValue(55);
    dialog.RedLowerLimit->SetValue(75);
    dialog.ShowBarTaskBar->setChecked(true);
    dialog.done(mrOk);
  });
  fixture.Action("OptionsItem")->trigger();
  QCOMPARE(fixture.Program.SettingsLines(),
           QStringList({"[Option]", "MemoryUnit=2", "Yellow=55", "Red=75", "ChangeColor=1",
                        "SyncSTaskBar=1"}));
  const TGaugeState &gauge = window.Gauge();
  QCOMPARE(QList<int>({gauge.UnitIndex, gauge.YellowValue, gauge.RedValue}),
           QList<int>({2, 55, 75}));
  QVERIFY(gauge.ColorChange);
  QVERIFY(gauge.TaskBarSync);
  QVERIFY(!window.StayOnTop());
  QVERIFY(window.findChildren<TOption *>().isEmpty()); // freed
}

void TMainFormTest::optionsCancelWritesNothing() {
  TWindowFixture fixture("[Option]\nYellow=70\n");
  WhenModal<TOption>([](TOption &dialog) {
    dialog.YellowLowerLimit->SetValue(20);
    dialog.done(mrCancel);
  });
  fixture.Action("OptionDlgShow")->trigger();
  QCOMPARE(fixture.Program.SettingsLines(), QStringList({"[Option]", "Yellow=70"}));
  QCOMPARE(fixture.Window->Gauge().YellowValue, 70);
  QVERIFY(fixture.Window->findChildren<TOption *>().isEmpty());
}

void TMainFormTest::aboutOpensModallyOverTheWindowAndIsFreed() {
  TWindowFixture fixture;
  QPointer<TAbout> shown;
  QWidget *owner = nullptr;
  bool modal = false;
  WhenModal<TAbout>([&](TAbout &dialog) {
    shown = &dialog;
    owner = dialog.parentWidget();
    modal = dialog.isModal();
    dialog.done(mrOk);
  });
  fixture.Action("AboutItem")->trigger();
  QCOMPARE(owner, fixture.Window.get());
  QVERIFY(modal);
  QVERIFY(shown.isNull()); // freed when the command ended
  QVERIFY(fixture.Window->findChildren<TAbout *>().isEmpty());
  QVERIFY(!fixture.Program.SettingsExist());
}

QTEST_MAIN(TMainFormTest)
#include "MainFormTest.moc"
