// A settings file the user may not write: the commands show the write-failure
// message through the error display, and the window's stacking and the
// top-most check mark stay in line with each other.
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
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dq;
using namespace dq::test;

namespace {

constexpr uid_t NobodyId = 65534;
constexpr int Skipped = 77;

struct TCase {
  const char *Name;
  bool TopMostInFile; // the stacking in force before the command
};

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

int RunCase(const TCase &test) {
  char pattern[] = "/tmp/dq-unprivileged-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    return Fail(test.Name, "no temporary folder");
  }
  const std::string folder = pattern;
  chmod(folder.c_str(), 0755); // readable, not writable, by others
  const std::string settings = folder + "/Dravenquill.ini";
  if (test.TopMostInFile) {
    if (FILE *file = std::fopen(settings.c_str(), "w")) {
      std::fputs("[Option]\nTopMost=1\n", file);
      std::fclose(file);
    }
    chmod(settings.c_str(), 0644);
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
    _exit(RunAsNobody(test, folder));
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
  for (const TCase &test : {TCase{"normal stacking", false}, TCase{"stay-on-top", true}}) {
    failures += RunCase(test) == 0 ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
