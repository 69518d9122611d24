// The bar paints on the GUI thread alone. Qt's raster engine can hand long
// fills to a thread pool of its own, sized by the core count, whose threads
// are named "Thread (pooled)"; this process paints nothing but the bar, so
// any such thread came from painting it. A program of its own, so no other
// test's painting can start them.

#include "forms/qt/Application.h"
#include "forms/qt/components/StateProgressBar.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

using namespace dq;

namespace {

// The names of this process's threads that Qt's thread pools started.
QStringList PooledThreads() {
  QStringList pooled;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)")) {
      pooled << task;
    }
  }
  return pooled;
}

} // namespace

class TBarThreadsTest : public QObject {
  Q_OBJECT

private slots:
  void paintingTheBarStartsNoThread();
};

void TBarThreadsTest::paintingTheBarStartsNoThread() {
  TStateProgressBar bar;
  bar.resize(424, 21);
  bar.show();
  QVERIFY(QTest::qWaitForWindowExposed(&bar));
  // Every stage at every position, each painted before the next, then whole
  // repaints at a larger size, as a window manager may give.
  for (const auto state :
       {TProgressBarState::pbsNormal, TProgressBarState::pbsPaused, TProgressBarState::pbsError}) {
    bar.SetState(state);
    for (int position = 0; position <= 100; ++position) {
      bar.SetPosition(position);
      QCoreApplication::processEvents();
    }
  }
  bar.resize(1280, 64);
  bar.SetPosition(40);
  QCoreApplication::processEvents();
  bar.repaint();
  QCOMPARE(PooledThreads(), QStringList());
}

int main(int argc, char *argv[]) {
  TApplication application(argc, argv);
  TBarThreadsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "BarThreadsTest.moc"
