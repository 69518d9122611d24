// A folder the user may not write into. With no settings file, or one the user
// may not write either, the commands show the write-failure message through
// the error display, and the window's stacking and the top-most check mark
// stay in line with each other. With a settings file the user may write, both
// commands change it in place, only in their keys' lines, and a write that
// fails half-way is reported and leaves the program working.
//
// Needs root, to switch a child process to an unprivileged user (nobody) in
// front of a root-owned folder; skipped (exit 77) otherwise. Each case runs in
// its own child with its own application object and reports by exit code.

#include "FormsTestSupport.h"
#include "forms/Application.h"
#include "forms/MainForm.h"
#include "forms/ModalResult.h"
#include "forms/OptionDialog.h"
#include "forms/components/ErrorDisplay.h"
#include "forms/components/SpinEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dq;
using namespace dq::test;

namespace {

constexpr uid_t NobodyId = 65534;
constexpr int Skipped = 77;

enum class TFile { None, RootsTopMost, NobodysOwn };

struct TCase {
  const char *Name;
  TFile File;
  bool TopMostInFile; // the stacking in force before the command
};

// The file nobody may write: every key, a comment and another section, so
// that each command changes exactly one line.
const QByteArray WritableFile = "; shared copy\n[Option]\nMemoryUnit=2\nYellow=60\nRed=80\n"
                                "ChangeColor=1\nSyncSTaskBar=0\nTopMost=0\n\n[Other]\nx=1\n";

int Fail(const char *caseName, const char *what) {
  std::fprintf(stderr, "FAIL %s: %s\n", caseName, what);
  return 1;
}

QByteArray ReadAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Runs as nobody: builds the program's window over the folder and works the
// two writing commands.
int RunAsNobody(const TCase &test, const std::string &folder) {
  int argc = 1;
  char name[] = "UnprivilegedWriteTest";
  char *argv[] = {name, nullptr};
  TApplication application(argc, argv);

  QList<QPair<QString, QString>> shown;
  SetErrorBoxPresenter([&shown](const QString &text, const QString &caption) {
    shown.append({text, caption});
  });

  const std::string program = folder + "/Dravenquill";
  const QString settings = QString::fromStdString(folder + "/Dravenquill.ini");
  const QByteArray before = ReadAll(settings);
  auto reading = std::make_shared<TSteeredMemory::TReading>(TSteeredMemory::TReading{50, 1, 2});
  TMain window(std::make_unique<TSteeredMemory>(reading), program, nullptr);
  window.show();
  auto *topMost = window.findChild<QAction *>("TopMost");
  auto *item = window.findChild<QAction *>("N1");
  if (topMost == nullptr || item == nullptr || window.windowHandle() == nullptr) {
    return Fail(test.Name, "window parts missing");
  }
  const bool inForce = test.TopMostInFile;
  if (window.StayOnTop() != inForce || topMost->isChecked() != inForce) {
    return Fail(test.Name, "start-up did not load TopMost");
  }

  const QString expectedText = settings + QStringLiteral(" に書き込めません.");
  item->trigger(); // the top-most item, as chosen from the menu
  if (shown.size() != 1 || shown[0].first != expectedText ||
      shown[0].second != TApplication::Title()) {
    return Fail(test.Name, "top-most: the failure was not shown as expected");
  }
  if (window.StayOnTop() != inForce ||
      window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) != inForce) {
    return Fail(test.Name, "top-most: the stacking changed");
  }
  if (topMost->isChecked() != inForce || item->isChecked() != inForce) {
    return Fail(test.Name, "top-most: the check mark no longer shows the stacking");
  }

  // Options confirmed with a new yellow value: shown the same way; the gauge
  // keeps what it had.
  const std::int32_t yellowBefore = window.Gauge().YellowValue;
  WhenModal<TOption>([yellowBefore](TOption &dialog) {
    dialog.YellowLowerLimit->SetValue(yellowBefore == 10 ? 20 : 10);
    dialog.done(mrOk);
  });
  window.findChild<QAction *>("OptionDlgShow")->trigger();
  if (shown.size() != 2 || shown[1].first != expectedText) {
    return Fail(test.Name, "options: the failure was not shown as expected");
  }
  if (window.Gauge().YellowValue != yellowBefore || window.StayOnTop() != inForce) {
    return Fail(test.Name, "options: the gauge or the stacking changed");
  }
  if (ReadAll(settings) != before) {
    return Fail(test.Name, "the settings file changed");
  }
  std::fprintf(stderr, "PASS %s\n", test.Name);
  return 0;
}

// Runs as nobody over a file nobody owns in root's folder: first a write that
// a file size limit stops half-way, then both commands with the limit lifted.
int RunWritableAsNobody(const TCase &test, const std::string &folder) {
  int argc = 1;
  char name[] = "UnprivilegedWriteTest";
  char *argv[] = {name, nullptr};
  TApplication application(argc, argv);

  QStringList shown;
  SetErrorBoxPresenter([&shown](const QString &text, const QString &) { shown.append(text); });
  const QString settings = QString::fromStdString(folder + "/Dravenquill.ini");
  struct stat start {};
  stat(settings.toLocal8Bit().constData(), &start);

  auto reading = std::make_shared<TSteeredMemory::TReading>(TSteeredMemory::TReading{50, 1, 2});
  TMain window(std::make_unique<TSteeredMemory>(reading), folder + "/Dravenquill", nullptr);
  window.show();
  auto *item = window.findChild<QAction *>("N1");
  auto *options = window.findChild<QAction *>("OptionDlgShow");
  if (item == nullptr || options == nullptr || window.StayOnTop()) {
    return Fail(test.Name, "window parts missing or start-up did not load the file");
  }
  const auto confirmRed = [options](int red) {
    WhenModal<TOption>([red](TOption &dialog) {
      dialog.RedLowerLimit->SetValue(red);
      dialog.OK->click();
    });
    options->trigger();
  };

  // "Red=100" needs one byte more than the file may have: MemoryUnit and
  // Yellow are written unchanged, Red fails in the middle of its write.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlim_t unlimited = limit.rlim_cur;
  limit.rlim_cur = static_cast<rlim_t>(WritableFile.size());
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    return Fail(test.Name, "could not limit the file size");
  }
  confirmRed(100);
  if (shown != QStringList{settings + QStringLiteral(" に書き込めません.")}) {
    return Fail(test.Name, "the failed write was not shown as expected");
  }
  if (window.Gauge().RedValue != 80 || ReadAll(settings) != WritableFile) {
    return Fail(test.Name, "the failed write changed the gauge or the file");
  }

  limit.rlim_cur = unlimited;
  setrlimit(RLIMIT_FSIZE, &limit);
  QByteArray expected = WritableFile;
  item->trigger(); // the top-most item, as chosen from the menu
  expected.replace("TopMost=0", "TopMost=1");
  if (shown.size() != 1) {
    return Fail(test.Name, "top-most: an error box was shown");
  }
  if (!window.StayOnTop() || ReadAll(settings) != expected) {
    return Fail(test.Name, "top-most: the stacking or the file is not as expected");
  }
  confirmRed(100);
  expected.replace("Red=80", "Red=100");
  if (shown.size() != 1) {
    return Fail(test.Name, "options: an error box was shown");
  }
  if (window.Gauge().RedValue != 100 || ReadAll(settings) != expected) {
    return Fail(test.Name, "options: the gauge or the file is not as expected");
  }

  struct stat end {};
  stat(settings.toLocal8Bit().constData(), &end);
  const QStringList entries =
      QDir(QString::fromStdString(folder))
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (end.st_ino != start.st_ino || entries != QStringList{QStringLiteral("Dravenquill.ini")}) {
    return Fail(test.Name, "the file was replaced or another file was left");
  }
  std::fprintf(stderr, "PASS %s\n", test.Name);
  return 0;
}

int RunCase(const TCase &test) {
  char pattern[] = "/tmp/dq-unprivileged-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    return Fail(test.Name, "no temporary folder");
  }
  const std::string folder = pattern;
  chmod(folder.c_str(), 0755); // readable, not writable, by others
  const std::string settings = folder + "/Dravenquill.ini";
  if (test.File != TFile::None) {
    if (FILE *file = std::fopen(settings.c_str(), "w")) {
      std::fputs(test.File == TFile::NobodysOwn ? WritableFile.constData()
                                                : "[Option]\nTopMost=1\n",
                 file);
      std::fclose(file);
    }
    chmod(settings.c_str(), 0644);
    if (test.File == TFile::NobodysOwn && chown(settings.c_str(), NobodyId, NobodyId) != 0) {
      return Fail(test.Name, "could not give the file to nobody");
    }
  }

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0 ||
        getuid() != NobodyId) {
      _exit(Fail(test.Name, "could not become nobody"));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", "/tmp", 1);
    unsetenv("XDG_RUNTIME_DIR");
    _exit(test.File == TFile::NobodysOwn ? RunWritableAsNobody(test, folder)
                                         : RunAsNobody(test, folder));
  }
  int status = 0;
  const bool waited = child > 0 && waitpid(child, &status, 0) == child;
  std::remove(settings.c_str());
  rmdir(folder.c_str());
  if (!waited) {
    return Fail(test.Name, "no child");
  }
  if (!WIFEXITED(status)) {
    return Fail(test.Name, "the child crashed");
  }
  return WEXITSTATUS(status);
}

} // namespace

int main() {
  if (geteuid() != 0) {
    std::puts("SKIP: needs root to switch to an unprivileged user");
    return Skipped;
  }
  int failures = 0;
  for (const TCase &test : {TCase{"no file, normal stacking", TFile::None, false},
                            TCase{"root's file, stay-on-top", TFile::RootsTopMost, true},
                            TCase{"nobody's own file", TFile::NobodysOwn, false}}) {
    failures += RunCase(test) == 0 ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
