// The small components the main window is built from: the error display and
// the application object's catch-all, the coloured bar, and the taskbar
// component's hold-and-hand-over rules. Runs under the program's own
// application object.

#include "FormsTestSupport.h"
#include "forms/qt/Application.h"
#include "forms/qt/components/ErrorDisplay.h"
#include "forms/qt/components/StateProgressBar.h"
#include "forms/qt/components/Taskbar.h"

#include <QTest>
#include <stdexcept>

using namespace dq;
using namespace dq::test;

namespace {

struct TShownError {
  QString Text;
  QString Caption;
};

// Records the errors shown while it lives, instead of opening boxes.
class TErrorRecorder {
public:
  TErrorRecorder()
      : Previous(SetErrorBoxPresenter([this](const QString &text, const QString &caption) {
          Shown.append({text, caption});
        })) {}
  ~TErrorRecorder() { SetErrorBoxPresenter(Previous); }
  TErrorRecorder(const TErrorRecorder &) = delete;
  TErrorRecorder &operator=(const TErrorRecorder &) = delete;

  QList<TShownError> Shown;

private:
  TErrorBoxPresenter Previous;
};

// An object whose event handler throws what it is told to.
class TThrowingObject : public QObject {
public:
  std::function<void()> Throw;
  bool event(QEvent *event) override {
    if (event->type() == QEvent::User) {
      Throw();
    }
    return QObject::event(event);
  }
};

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
    }
    return QObject::eventFilter(watched, event);
  }
  int Paints = 0;
};

TTaskBarProgressState StateNamed(const QString &name) {
  for (const auto state : {TTaskBarProgressState::None, TTaskBarProgressState::Indeterminate,
                           TTaskBarProgressState::Normal, TTaskBarProgressState::Error,
                           TTaskBarProgressState::Paused}) {
    if (TRecordingBackend::StateName(state) == name) {
      return state;
    }
  }
  return TTaskBarProgressState::Indeterminate;
}

} // namespace

class TComponentsTest : public QObject {
  Q_OBJECT

private slots:
  void errorBoxText_data();
  void errorBoxText();
  void escapingExceptionsAreShownAndTheProgramRunsOn();
  void barColoursEachState();
  void barRepaintsOnlyOnChange();
  void taskbarHoldsAndHandsOver_data();
  void taskbarHoldsAndHandsOver();
  void taskbarWithoutBackendOnlyHolds();
};

void TComponentsTest::errorBoxText_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << QByteArray("") << "";
  QTest::newRow("letter") << QByteArray("Disk full") << "Disk full.";
  QTest::newRow("ends in a dot") << QByteArray("Disk full.") << "Disk full.";
  QTest::newRow("'/' is above '.'") << QByteArray("C:/") << "C:/.";
  QTest::newRow("digit") << QByteArray("code 5") << "code 5.";
  QTest::newRow("'-' is below '.'") << QByteArray("a-") << "a-";
  QTest::newRow("'!' is below '.'") << QByteArray("Stop!") << "Stop!";
  QTest::newRow("space") << QByteArray("trailing ") << "trailing ";
  QTest::newRow("Japanese") << QByteArray("/opt/dq/Dravenquill.ini に書き込めません")
                            << "/opt/dq/Dravenquill.ini に書き込めません.";
  QTest::newRow("Japanese full stop") << QByteArray("終わり。") << "終わり。.";
}

void TComponentsTest::errorBoxText() {
  QFETCH(QByteArray, message);
  QFETCH(QString, text);
  QCOMPARE(
      ErrorBoxText(std::string_view(message.constData(), static_cast<std::size_t>(message.size()))),
      text);
}

void TComponentsTest::escapingExceptionsAreShownAndTheProgramRunsOn() {
  TErrorRecorder recorder;
  TThrowingObject target;
  QEvent event(QEvent::User);

  target.Throw = [] { throw std::runtime_error("書き込めません"); };
  QApplication::sendEvent(&target, &event);
  target.Throw = [] { throw 42; };
  QApplication::sendEvent(&target, &event);
  RunHandler([] { throw std::invalid_argument("bad value"); });
  RunHandler([] {}); // nothing to show

  QCOMPARE(recorder.Shown.size(), 3);
  QCOMPARE(recorder.Shown[0].Text, QString("書き込めません."));
  QCOMPARE(recorder.Shown[1].Text, QString("不明なエラーが発生しました."));
  QCOMPARE(recorder.Shown[2].Text, QString("bad value."));
  for (const TShownError &shown : recorder.Shown) {
    QCOMPARE(shown.Caption, QString("Componentstest")); // from the program file's name
  }
}

void TComponentsTest::barColoursEachState() {
  TStateProgressBar bar;
  QCOMPARE(bar.State(), TProgressBarState::pbsNormal);
  QVERIFY(!bar.isTextVisible());
  QCOMPARE(bar.palette().color(QPalette::Highlight), QColor(6, 176, 37));
  for (const auto state :
       {TProgressBarState::pbsPaused, TProgressBarState::pbsError, TProgressBarState::pbsNormal}) {
    bar.SetState(state);
    QCOMPARE(bar.State(), state);
    QCOMPARE(bar.palette().color(QPalette::Active, QPalette::Highlight),
             TStateProgressBar::FillColour(state));
    QCOMPARE(bar.palette().color(QPalette::Inactive, QPalette::Highlight),
             TStateProgressBar::FillColour(state));
  }
  // Three distinct colours: green, red, yellow.
  QCOMPARE(TStateProgressBar::FillColour(TProgressBarState::pbsError).hue(), 0);
  QVERIFY(TStateProgressBar::FillColour(TProgressBarState::pbsPaused).hue() > 40);
  QVERIFY(TStateProgressBar::FillColour(TProgressBarState::pbsPaused).hue() < 70);
  QVERIFY(TStateProgressBar::FillColour(TProgressBarState::pbsNormal).hue() > 100);
}

void TComponentsTest::barRepaintsOnlyOnChange() {
  TStateProgressBar bar;
  bar.resize(424, 21);
  bar.SetPosition(50);
  bar.show();
  QVERIFY(QTest::qWaitForWindowExposed(&bar));
  QTest::qWait(100); // the first paints after showing
  TPaintCounter counter;
  bar.installEventFilter(&counter);

  bar.SetPosition(50);
  bar.SetState(TProgressBarState::pbsNormal);
  QTest::qWait(50);
  QCOMPARE(counter.Paints, 0);

  // One percent is four pixels on this bar; it must show.
  bar.SetPosition(51);
  QTRY_VERIFY(counter.Paints > 0);
  QCOMPARE(bar.value(), 51);

  counter.Paints = 0;
  bar.SetState(TProgressBarState::pbsError);
  QTRY_VERIFY(counter.Paints > 0);
}

void TComponentsTest::taskbarHoldsAndHandsOver_data() {
  QTest::addColumn<QStringList>("steps"); // "state X", "value N" or "announce"
  QTest::addColumn<QStringList>("handed");
  QTest::addColumn<QString>("heldState");
  QTest::addColumn<qint64>("heldValue");

  QTest::newRow("as created") << QStringList() << QStringList() << "Normal" << qint64(0);
  QTest::newRow("equal values ignored")
      << QStringList({"state Normal", "value 0"}) << QStringList() << "Normal" << qint64(0);
  QTest::newRow("value, then state")
      << QStringList({"value 57"}) << QStringList({"value 57/100", "state Normal"}) << "Normal"
      << qint64(57);
  QTest::newRow("state change hands the held value too")
      << QStringList({"value 30", "state Error", "state Error"})
      << QStringList({"value 30/100", "state Normal", "value 30/100", "state Error"}) << "Error"
      << qint64(30);
  QTest::newRow("above the maximum held as the maximum")
      << QStringList({"value 150", "value 100", "value 250"})
      << QStringList({"value 100/100", "state Normal"}) << "Normal" << qint64(100);
  QTest::newRow("negative held as 0")
      << QStringList({"value 10", "value -5"})
      << QStringList({"value 10/100", "state Normal", "value 0/100", "state Normal"}) << "Normal"
      << qint64(0);
  QTest::newRow("every announcement hands both again")
      << QStringList({"state Paused", "value 70", "announce", "announce"})
      << QStringList({"value 0/100", "state Paused", "value 70/100", "state Paused", "value 70/100",
                      "state Paused", "value 70/100", "state Paused"})
      << "Paused" << qint64(70);
}

void TComponentsTest::taskbarHoldsAndHandsOver() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, handed);
  QFETCH(QString, heldState);
  QFETCH(qint64, heldValue);

  auto calls = std::make_shared<QStringList>();
  auto backend = std::make_unique<TRecordingBackend>(calls);
  const auto announced = backend->Announced;
  TTaskbar taskbar(std::move(backend));
  for (const QString &step : steps) {
    const QString argument = step.section(u' ', 1);
    if (step.startsWith("state")) {
      taskbar.SetProgressState(StateNamed(argument));
    } else if (step.startsWith("value")) {
      taskbar.SetProgressValue(argument.toLongLong());
    } else {
      QVERIFY(*announced);
      (*announced)();
    }
  }
  QCOMPARE(*calls, handed);
  QCOMPARE(TRecordingBackend::StateName(taskbar.ProgressState()), heldState);
  QCOMPARE(taskbar.ProgressValue(), heldValue);
}

void TComponentsTest::taskbarWithoutBackendOnlyHolds() {
  TTaskbar taskbar(nullptr);
  taskbar.SetProgressState(TTaskBarProgressState::Error);
  taskbar.SetProgressValue(1000);
  QCOMPARE(taskbar.ProgressState(), TTaskBarProgressState::Error);
  QCOMPARE(taskbar.ProgressValue(), TTaskbar::ProgressMaxValue);
}

int main(int argc, char *argv[]) {
  TApplication application(argc, argv);
  TComponentsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ComponentsTest.moc"
