// The small components the main window is built from: the error display and
// the application object's catch-all, and the coloured bar. Runs under the
// program's own application object. (The error text and the taskbar rules are
// the portable core's, tested there.)

#include "forms/qt/Application.h"
#include "forms/qt/components/ErrorDisplay.h"
#include "forms/qt/components/Notice.h"
#include "forms/qt/components/StateProgressBar.h"
#include "support/FormsTestSupport.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <memory>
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

} // namespace

class TComponentsTest : public QObject {
  Q_OBJECT

private slots:
  void escapingExceptionsAreShownAndTheProgramRunsOn();
  void barColoursEachState();
  void barRepaintsOnlyOnChange();
  void barLooksAsFusionDrawsAProgressBar();
  void stageChangesAreToldOnceEach();
};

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
  QVERIFY(!bar.isTextVisible());
  QCOMPARE(bar.palette().color(QPalette::Highlight), QColor(6, 176, 37));
  for (const auto state :
       {TProgressBarState::pbsPaused, TProgressBarState::pbsError, TProgressBarState::pbsNormal}) {
    bar.SetState(state);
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

  // One percent is four pixels on this bar; it must show, from the event
  // loop and not at once, and changes before the next frame make one paint.
  bar.SetPosition(51);
  QCOMPARE(counter.Paints, 0);
  QCOMPARE(bar.value(), 51);
  QTRY_VERIFY(counter.Paints > 0);
  QTest::qWait(50);
  QCOMPARE(counter.Paints, 1);
  counter.Paints = 0;
  bar.SetPosition(52);
  bar.SetPosition(53);
  QCOMPARE(counter.Paints, 0);
  QTRY_VERIFY(counter.Paints > 0);
  QTest::qWait(50);
  QCOMPARE(counter.Paints, 1);

  counter.Paints = 0;
  bar.SetState(TProgressBarState::pbsError);
  QTRY_VERIFY(counter.Paints > 0);
}

// The bar paints itself, yet looks exactly as Fusion draws a plain progress
// bar with the stage's fill colour, pixel for pixel, at every position and at
// more than one size (window managers may give the window more room).
void TComponentsTest::barLooksAsFusionDrawsAProgressBar() {
  TStateProgressBar bar;
  QProgressBar reference;
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  reference.setStyle(fusion.get());
  reference.setRange(0, 100);
  reference.setTextVisible(false);
  for (const QSize size : {QSize(424, 21), QSize(610, 34)}) {
    bar.resize(size);
    reference.resize(size);
    for (const auto state : {TProgressBarState::pbsNormal, TProgressBarState::pbsPaused,
                             TProgressBarState::pbsError}) {
      bar.SetState(state);
      reference.setPalette(bar.palette());
      for (int position = 0; position <= 100; ++position) {
        bar.SetPosition(position);
        reference.setValue(position);
        const QImage drawn = bar.grab().toImage();
        const QImage expected = reference.grab().toImage();
        if (drawn != expected) {
          QFAIL(qPrintable(QStringLiteral("%1x%2, state %3, position %4 differs")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(static_cast<int>(state))
                               .arg(position)));
        }
      }
    }
  }
}

// A stage change is signalled once, with the new description, and only while
// stages are described; a notice reads out what it is given as a notification
// among its window's accessible children.
void TComponentsTest::stageChangesAreToldOnceEach() {
  TStateProgressBar bar;
  QSignalSpy told(&bar, &TStateProgressBar::StageChanged);
  bar.SetState(TProgressBarState::pbsPaused); // not described yet
  bar.SetStageDescribed(true);
  for (const auto state : {TProgressBarState::pbsPaused, TProgressBarState::pbsError,
                           TProgressBarState::pbsError, TProgressBarState::pbsNormal}) {
    bar.SetState(state);
  }
  QStringList descriptions;
  for (const QList<QVariant> &signal : told) {
    descriptions << signal.at(0).toString();
  }
  QCOMPARE(descriptions, QStringList({"バーの色: 赤", "バーの色: 緑"}));

  QWidget window;
  auto *notice = new TNotice(&window);
  notice->Announce(QStringLiteral("バーの色: 黄"));
  QAccessibleInterface *accessible = TNotice::AccessibleOf(window);
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->role(), QAccessible::Notification);
  QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("バーの色: 黄"));
  QCOMPARE(accessible->parent(), QAccessible::queryAccessibleInterface(&window));
}

int main(int argc, char *argv[]) {
  TApplication application(argc, argv);
  TComponentsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ComponentsTest.moc"
