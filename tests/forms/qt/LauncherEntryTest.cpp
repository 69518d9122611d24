// The taskbar component over the LauncherEntry D-Bus backend, on a private
// session bus (run under dbus-run-session). A second connection listens as a
// dock would; a third claims the dock's name.

#include "platform/linux/LauncherEntry.h"

#include "gauge/Taskbar.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace dq;
using namespace dq::platform;

namespace {

// Runs the taskbar component on a real session bus and checks the signals a dock would receive
// from it. A test sets a state or value on TTaskbar, the TLauncherEntry beneath it turns an
// accepted change into a D-Bus signal, and TDockListener, on its own connection, decodes that
// signal into a list the test compares. Delivery is asynchronous, so expected updates are polled
// for, while their absence is checked only after a fixed wait. The tests share one bus, so they
// use separate connection names and give the dock's name back when done.
constexpr char AppId[] = "io.github.dravenquill.Dravenquill";

// A dock's ear: every LauncherEntry Update on the bus.
class TDockListener : public QObject {
  Q_OBJECT

public:
  // The -1 default tells a missing progress entry from a real 0.0, which the first step of
  // eachAcceptedChangeSendsOneUpdate expects.
  struct TUpdate {
    QString Path;
    QString Signature;
    QString AppUri;
    double Progress = -1;
    bool Visible = false;
    QStringList Keys;
  };

  // Empty service and path match any sender and any object, so updates from every path on the bus
  // arrive here, not only those of the running test.
  explicit TDockListener(const QDBusConnection &connection) : Connection(connection) {
    Connected = Connection.connect(QString(), QString(), LauncherEntryInterface,
                                   LauncherEntryUpdate, this, SLOT(Received(QDBusMessage)));
  }

  bool Connected = false;
  QList<TUpdate> Updates;

public slots:
  void Received(const QDBusMessage &message) {
    TUpdate update;
    update.Path = message.path();
    update.Signature = message.signature();
    const QList<QVariant> arguments = message.arguments();
    // A signal without exactly two arguments keeps the defaults but is still appended, so it
    // counts in the size checks and then fails on its contents.
    if (arguments.size() == 2) {
      update.AppUri = arguments[0].toString();
      const auto properties = qdbus_cast<QVariantMap>(arguments[1]);
      // QVariantMap sorts its keys, so comparing this list does not depend on the order in which
      // the sender wrote them.
      update.Keys = properties.keys();
      update.Progress = properties.value("progress", -1.0).toDouble();
      update.Visible = properties.value("progress-visible").toBool();
    }
    Updates.append(update);
  }

private:
  QDBusConnection Connection;
};

// Qt hands back the existing connection when a name is reused, so a caller that wants a separate
// peer on the bus needs a name of its own.
QDBusConnection Connect(const QString &name) {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

// Lets the bus deliver whatever is on its way, then returns.
void Settle() {
  // The wait runs the event loop. It is for proving that nothing more comes: a polling compare
  // would pass at once, before a stray signal could arrive.
  QTest::qWait(200);
}

} // namespace

class TLauncherEntryTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void objectPathIsValid();
  void eachAcceptedChangeSendsOneUpdate();
  void everyNewDockGetsEverythingAgain();
  void hiddenProgressSendsNothing();
  void withoutABusValuesAreHeldSilently();
  void comesBackAfterTheBusRestarts();
};

void TLauncherEntryTest::initTestCase() {
  // Qt Test runs no test function once initTestCase has failed, so a missing bus gives this one
  // message.
  QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
}

void TLauncherEntryTest::objectPathIsValid() {
  QCOMPARE(LauncherObjectPath(AppId), QString("/io/github/dravenquill/Dravenquill/LauncherEntry"));
  // D-Bus path elements allow only letters, digits and underscores and may not be empty: the
  // hyphen becomes an underscore and the empty part between the two dots is dropped.
  QCOMPARE(LauncherObjectPath("my-app..x"), QString("/my_app/x/LauncherEntry"));
  QCOMPARE(LauncherObjectPath(""), QString("/LauncherEntry"));
  QCOMPARE(LauncherAppUri(AppId),
           QString("application://io.github.dravenquill.Dravenquill.desktop"));
}

void TLauncherEntryTest::eachAcceptedChangeSendsOneUpdate() {
  TDockListener dock(Connect("listener"));
  QVERIFY(dock.Connected);
  // Set before the backend is made, since CreateTaskbarBackend is passed no id and the updates
  // must carry this one.
  QGuiApplication::setDesktopFileName(AppId);
  // Held by pointer so that the test can destroy it while the dock is still listening.
  auto owned = std::make_unique<TTaskbar>(CreateTaskbarBackend());
  TTaskbar &taskbar = *owned;

  struct TStep {
    TTaskBarProgressState State;
    std::int64_t Value;
    double Progress;
    bool Visible;
  };
  const TStep steps[] = {
      {TTaskBarProgressState::Paused, 0, 0.0, true},
      {TTaskBarProgressState::Paused, 57, 0.57, true},
      {TTaskBarProgressState::None, 57, 0.57, false},
      {TTaskBarProgressState::Error, 100, 1.0, true},
  };
  int expected = 0;
  for (const TStep &step : steps) {
    const std::int64_t valueBefore = taskbar.ProgressValue();
    const TTaskBarProgressState stateBefore = taskbar.ProgressState();
    // State goes first: in the last step, None to Error shows the progress, so the move from 57 to
    // 100 is then sent as well. The other way round, the value would change while hidden and send
    // nothing.
    taskbar.SetProgressState(step.State);
    taskbar.SetProgressValue(step.Value);
    // Counts one update per real change: Paused 0 to Paused 57 adds 1, None 57 to Error 100 adds
    // 2.
    expected += (step.State != stateBefore ? 1 : 0) + (step.Value != valueBefore ? 1 : 0);
    QTRY_COMPARE(dock.Updates.size(), expected);
    const TDockListener::TUpdate &last = dock.Updates.back();
    QCOMPARE(last.Path, QString("/io/github/dravenquill/Dravenquill/LauncherEntry"));
    QCOMPARE(last.Signature, QString("sa{sv}"));
    QCOMPARE(last.AppUri, QString("application://io.github.dravenquill.Dravenquill.desktop"));
    QCOMPARE(last.Keys, QStringList({"progress", "progress-visible"}));
    QCOMPARE(last.Progress, step.Progress);
    QCOMPARE(last.Visible, step.Visible);
  }
  // Unchanged values send nothing.
  taskbar.SetProgressState(TTaskBarProgressState::Error);
  taskbar.SetProgressValue(100);
  Settle();
  QCOMPARE(dock.Updates.size(), expected);

  // Going away, the program takes its progress off a launcher that stays.
  owned.reset();
  // Destroying a visible taskbar sends one last update, which keeps the value 1.0 but is marked
  // not visible.
  QTRY_COMPARE(dock.Updates.size(), expected + 1);
  QCOMPARE(dock.Updates.back().Progress, 1.0);
  QVERIFY(!dock.Updates.back().Visible);
}

void TLauncherEntryTest::everyNewDockGetsEverythingAgain() {
  TDockListener listener(Connect("listener2"));
  QVERIFY(listener.Connected);
  TTaskbar taskbar(std::make_unique<TLauncherEntry>(QDBusConnection::sessionBus(),
                                                    LauncherAppUri(AppId), "/test"));
  taskbar.SetProgressState(TTaskBarProgressState::Error);
  taskbar.SetProgressValue(42);
  QTRY_COMPARE(listener.Updates.size(), 2);

  QDBusConnection dockConnection = Connect("dock");
  for (int start = 1; start <= 2; ++start) { // a dock starts, then restarts
    // Taking the name is what announces a dock. One update carrying both value and visibility
    // follows each time, so the total goes from 2 to 3, then to 4.
    QVERIFY(dockConnection.registerService(UnityDockService));
    QTRY_COMPARE(listener.Updates.size(), 2 + start);
    QCOMPARE(listener.Updates.back().Progress, 0.42);
    QVERIFY(listener.Updates.back().Visible);
    // The name has to be released for the second round to count as a new dock.
    QVERIFY(dockConnection.unregisterService(UnityDockService));
    Settle(); // the name going away sends nothing
    QCOMPARE(listener.Updates.size(), 2 + start);
  }
}

void TLauncherEntryTest::hiddenProgressSendsNothing() {
  TDockListener listener(Connect("listener4"));
  QVERIFY(listener.Connected);
  QDBusConnection dockConnection = Connect("dock4");
  // Counts only this test's object path, so updates sent from another path cannot disturb the
  // totals.
  const auto updates = [&listener] {
    QList<TDockListener::TUpdate> ours;
    for (const auto &update : listener.Updates) {
      if (update.Path == "/hidden") {
        ours.append(update);
      }
    }
    return ours;
  };
  {
    // The mirror off, as by default: the load moves and a dock appears, yet
    // nothing would show, so the bus is not even opened.
    int opened = 0;
    // Passed as a function instead of a connection, so the test can count how often the backend
    // asks for the bus.
    const auto openBus = [&opened] {
      ++opened;
      return QDBusConnection::sessionBus();
    };
    TTaskbar taskbar(std::make_unique<TLauncherEntry>(openBus, LauncherAppUri(AppId), "/hidden"));
    taskbar.SetProgressState(TTaskBarProgressState::None);
    for (const std::int64_t load : {41, 42, 43}) {
      taskbar.SetProgressValue(load);
    }
    QVERIFY(dockConnection.registerService(UnityDockService));
    Settle();
    QVERIFY(updates().isEmpty());
    QCOMPARE(opened, 0);

    // Shown, the progress carries the load taken while hidden; hidden again,
    // one update takes it off and later loads send nothing.
    taskbar.SetProgressState(TTaskBarProgressState::Normal);
    QTRY_COMPARE(updates().size(), 1);
    // 0.43 is the last of the three loads set while hidden; 41 and 42 are never sent.
    QCOMPARE(updates().back().Progress, 0.43);
    QVERIFY(updates().back().Visible);
    QCOMPARE(opened, 1);
    taskbar.SetProgressState(TTaskBarProgressState::None);
    QTRY_COMPARE(updates().size(), 2);
    QVERIFY(!updates().back().Visible);
    taskbar.SetProgressValue(44);
  } // going away hidden: nothing to take off
  // The taskbar was already hidden when destroyed, so unlike in eachAcceptedChangeSendsOneUpdate
  // no farewell update follows and the count stays at 2.
  Settle();
  QCOMPARE(updates().size(), 2);
  QVERIFY(dockConnection.unregisterService(UnityDockService));
}

void TLauncherEntryTest::withoutABusValuesAreHeldSilently() {
  TDockListener listener(Connect("listener3"));
  // An address nobody listens on yields a connection object that is not connected, which is what
  // the backend gets here.
  const QDBusConnection noBus =
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nobus");
  QVERIFY(!noBus.isConnected());
  TTaskbar taskbar(std::make_unique<TLauncherEntry>(noBus, LauncherAppUri(AppId), "/test"));
  taskbar.SetProgressState(TTaskBarProgressState::Paused);
  taskbar.SetProgressValue(77);
  // State and value are read back from the component, so they must be kept even though nothing
  // could be sent.
  QCOMPARE(taskbar.ProgressState(), TTaskBarProgressState::Paused);
  QCOMPARE(taskbar.ProgressValue(), 77);
  Settle();
  QVERIFY(listener.Updates.isEmpty());
}

namespace {

// A session bus of the test's own at a fixed address, which can be stopped
// and started again there, as a session's bus restarted.
class TRestartableBus {
public:
  explicit TRestartableBus(const QString &folder)
      : Socket(folder + "/bus"), Address("unix:path=" + Socket) {}
  ~TRestartableBus() { Stop(); }

  bool Start() {
    QFile::remove(Socket); // what a killed daemon leaves behind
    Daemon.start("dbus-daemon", {"--session", "--nofork", "--address=" + Address});
    return Daemon.waitForStarted() &&
           QTest::qWaitFor([this] { return QFile::exists(Socket); }, 5000);
  }
  void Stop() {
    if (Daemon.state() != QProcess::NotRunning) {
      Daemon.kill();
      Daemon.waitForFinished();
    }
  }

  const QString Socket;
  const QString Address;

private:
  QProcess Daemon;
};

} // namespace

// The session bus restarted: the entry opens it again, without trying in a
// loop meanwhile, and hands over its progress at once, load steady or not.
void TLauncherEntryTest::comesBackAfterTheBusRestarts() {
  const QTemporaryDir folder;
  QVERIFY(folder.isValid());
  TRestartableBus bus(folder.path());
  QVERIFY(bus.Start());
  int opened = 0;
  const auto openBus = [&] {
    ++opened;
    return QDBusConnection::connectToBus(bus.Address, QStringLiteral("entry%1").arg(opened));
  };
  TTaskbar taskbar(std::make_unique<TLauncherEntry>(openBus, LauncherAppUri(AppId), "/restart"));
  {
    TDockListener first(QDBusConnection::connectToBus(bus.Address, "first-listener"));
    QVERIFY(first.Connected);
    taskbar.SetProgressState(TTaskBarProgressState::Paused);
    taskbar.SetProgressValue(40);
    QTRY_COMPARE(first.Updates.size(), 2);
  }
  QDBusConnection::disconnectFromBus("first-listener");

  bus.Stop();
  QTest::qWait(3000); // the bus away: a few tries, far apart
  QVERIFY2(opened <= 5, qPrintable(QStringLiteral("%1 tries in 3 s").arg(opened)));
  QVERIFY(bus.Start());
  TDockListener second(QDBusConnection::connectToBus(bus.Address, "second-listener"));
  QVERIFY(second.Connected);
  // Nothing changes meanwhile: the new bus hears the progress all the same.
  QTRY_VERIFY_WITH_TIMEOUT(!second.Updates.isEmpty(), 20000);
  QCOMPARE(second.Updates.back().Progress, 0.4);
  QVERIFY(second.Updates.back().Visible);
  taskbar.SetProgressValue(41);
  QTRY_COMPARE(second.Updates.back().Progress, 0.41);
  QDBusConnection::disconnectFromBus("second-listener");
}

// The Q_OBJECT classes are defined in this source file, so their moc output has to be included at
// its end.
QTEST_MAIN(TLauncherEntryTest)
#include "LauncherEntryTest.moc"
