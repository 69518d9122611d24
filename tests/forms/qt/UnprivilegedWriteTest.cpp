// Where an ordinary user's settings go, and what a write that cannot be made
// shows. A portable copy (its folder writable, or its file already there)
// keeps the file beside the program; an installed one keeps it in the user's
// settings folder, made with mode 0700 on the first write; a restart reads it
// back from there. A file that cannot be written is named in the failure
// message, and the window's stacking and the top-most check mark stay in line.
// A file of the user's own in a folder the user may not write is changed in
// place, only in the written keys' lines, and a write that fails half-way is
// reported and leaves the program working.
//
// In a folder others may write to (sticky and world-writable, as /tmp), what
// another user put there under the settings file's name is never read nor
// written through: a link of theirs to the user's file (the file stays as it
// was), a dangling link (nothing is made where it points), a FIFO (the program
// starts and ticks, nothing blocks). Each write is refused with the failure
// message, while a link of the user's own is written through. Beside an
// installed program, another user's link is no settings file at all: the
// user's own settings folder is used.
//
// Needs root, to switch a child process to an unprivileged user (nobody) in
// front of root-owned folders, and to act as a second user; skipped (exit 77)
// otherwise. Each case runs in its own child with its own application object
// and reports by exit code.

#include "forms/ModalResult.h"
#include "forms/qt/Application.h"
#include "forms/qt/MainForm.h"
#include "forms/qt/OptionDialog.h"
#include "forms/qt/components/ErrorDisplay.h"
#include "forms/qt/components/SpinEdit.h"
#include "support/FormsTestSupport.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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
// The other user, who shares the program's folder; any unused id does.
constexpr uid_t StrangerId = 64231;
constexpr int Skipped = 77;
// A child still running after this long is taken to hang.
constexpr unsigned PatienceSeconds = 60;

// What stands under the settings file's name beside the program.
enum class TBeside {
  File,          // the case's BesideFile text, or nothing
  StrangersLink, // another user's link to a file of the user's
  StrangersDanglingLink,
  OwnLink, // the user's own link to a file of the user's
  Fifo,    // made by another user
  // Another user's link to a file of the user's, beside a program in a folder
  // of that user's, which the user may not write.
  StrangersLinkInTheirFolder,
};

// How the commands fare with the file in use.
enum class TWrites {
  No,      // refused: the failure is shown and nothing changes
  Yes,     // written; a restart reads it back
  InPlace, // the user's own file in a folder the user may not write
};

struct TCase {
  const char *Name;
  bool ProgramFolderWritable;
  const char *BesideFile;    // the settings file beside the program, or none
  const char *XdgConfigHome; // below the home folder; nullptr leaves it unset
  bool HomeWritable;
  const char *Expected; // the file used: "beside" or a path below the home folder
  TWrites Writes;
  TBeside Beside;
};

// A file of the user's own: every key, a comment and another section, so that
// each command can be seen to change exactly one line.
const QByteArray OwnFile = "; shared copy\n[Option]\nMemoryUnit=2\nYellow=60\nRed=80\n"
                           "ChangeColor=1\nSyncSTaskBar=0\nTopMost=0\n\n[Other]\nx=1\n";

// The user's file a link points to; it reads as settings, so a start that
// followed the link would be seen (stay-on-top, yellow at 30).
const QByteArray LinkedFile = "[Option]\nTopMost=0\nYellow=30\nRed=80\n";
const QByteArray StrangersTarget = "[Option]\nTopMost=1\nYellow=30\n";

const TCase Cases[] = {
    {"portable copy", true, nullptr, nullptr, true, "beside", TWrites::Yes, TBeside::File},
    {"installed, ~/.config", false, nullptr, nullptr, true, ".config/dravenquill/Dravenquill.ini",
     TWrites::Yes, TBeside::File},
    {"installed, XDG_CONFIG_HOME", false, nullptr, "xdg/conf", true,
     "xdg/conf/dravenquill/Dravenquill.ini", TWrites::Yes, TBeside::File},
    {"portable copy, file read-only", false, "[Option]\nTopMost=0\n", nullptr, true, "beside",
     TWrites::No, TBeside::File},
    {"portable copy, file read-only, on top", false, "[Option]\nTopMost=1\n", nullptr, true,
     "beside", TWrites::No, TBeside::File},
    {"installed, home read-only", false, nullptr, nullptr, false,
     ".config/dravenquill/Dravenquill.ini", TWrites::No, TBeside::File},
    {"portable copy, own file in a read-only folder", false, OwnFile.constData(), nullptr, true,
     "beside", TWrites::InPlace, TBeside::File},
    {"shared folder, a stranger's link to the user's file", true, nullptr, nullptr, true, "beside",
     TWrites::No, TBeside::StrangersLink},
    {"shared folder, a stranger's dangling link", true, nullptr, nullptr, true, "beside",
     TWrites::No, TBeside::StrangersDanglingLink},
    {"shared folder, the user's own link", true, nullptr, nullptr, true, "beside", TWrites::Yes,
     TBeside::OwnLink},
    {"shared folder, a FIFO named like the settings file", true, nullptr, nullptr, true, "beside",
     TWrites::No, TBeside::Fifo},
    {"installed, a stranger's link beside the program", false, nullptr, nullptr, true,
     ".config/dravenquill/Dravenquill.ini", TWrites::Yes, TBeside::StrangersLinkInTheirFolder},
};

int Fail(const char *caseName, const std::string &what) {
  std::fprintf(stderr, "FAIL %s: %s\n", caseName, what.c_str());
  return 1;
}

// A regular file's bytes; never waits on a FIFO.
QByteArray ReadAll(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (fd >= 0) {
      ::close(fd);
    }
    return "<none>";
  }
  QByteArray bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, got);
  }
  ::close(fd);
  return bytes;
}

// Each folder from below home down to the file's own was made by the program.
bool FoldersArePrivate(const std::string &home, const std::string &file) {
  namespace fs = std::filesystem;
  for (fs::path folder = fs::path(file).parent_path(); folder != fs::path(home);
       folder = folder.parent_path()) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & 07777) != 0700 ||
        status.st_uid != NobodyId) {
      return false;
    }
  }
  return true;
}

// The error boxes shown so far: text and caption.
using TShown = QList<QPair<QString, QString>>;

struct TWindowParts {
  QAction *TopMost = nullptr;
  QAction *Item = nullptr;
};

TWindowParts PartsOf(TMain &window) {
  return {window.findChild<QAction *>("TopMost"), window.findChild<QAction *>("TopMostItem")};
}

std::unique_ptr<TMain> OpenWindow(const std::string &program) {
  auto reading = std::make_shared<TSteeredMemory::TReading>(TSteeredMemory::TReading{50, 1, 2});
  auto window =
      std::make_unique<TMain>(std::make_unique<TSteeredMemory>(reading), program, nullptr);
  window->show();
  return window;
}

// The commands reach the file: top-most switches the stacking, and a new
// window over the same program file (a restart) starts with it.
int CheckWrites(const TCase &test, const std::string &program, const std::string &expected,
                const std::string &home, const TShown &shown) {
  const bool installed = test.Expected != std::string("beside");
  auto window = OpenWindow(program);
  if (installed && std::filesystem::exists(std::filesystem::path(expected).parent_path())) {
    return Fail(test.Name, "start-up made the settings folder");
  }
  if (test.Beside == TBeside::OwnLink && window->Gauge().YellowValue != 30) {
    return Fail(test.Name, "start-up did not read through the user's link");
  }
  const bool before = window->StayOnTop();
  PartsOf(*window).Item->trigger();
  if (!shown.isEmpty()) {
    return Fail(test.Name, "top-most: " + shown[0].first.toStdString());
  }
  if (window->StayOnTop() == before || PartsOf(*window).TopMost->isChecked() == before) {
    return Fail(test.Name, "top-most did not switch");
  }
  const QByteArray written = ReadAll(expected);
  if (!written.contains(before ? "TopMost=0" : "TopMost=1")) {
    return Fail(test.Name, "the file holds " + written.toStdString());
  }
  if (installed && !FoldersArePrivate(home, expected)) {
    return Fail(test.Name, "the settings folders are not the user's alone (0700)");
  }
  window.reset();
  window = OpenWindow(program);
  if (window->StayOnTop() == before || PartsOf(*window).TopMost->isChecked() == before) {
    return Fail(test.Name, "a restart did not read the setting back");
  }
  return 0;
}

// The commands cannot write: each shows the failure with the file's path, and
// the gauge, the stacking and the file stay as they were.
int CheckFailures(const TCase &test, const std::string &program, const std::string &expected,
                  const TShown &shown) {
  const QByteArray before = ReadAll(expected);
  auto window = OpenWindow(program);
  const TWindowParts parts = PartsOf(*window);
  const bool inForce = window->StayOnTop();
  if (!QTest::qWaitFor([&] { return !window->windowTitle().isEmpty(); }, 5000)) {
    return Fail(test.Name, "the window does not tick");
  }
  if (test.Beside != TBeside::File && (inForce || window->Gauge().YellowValue != 60)) {
    return Fail(test.Name, "start-up did not take the defaults");
  }

  const QString expectedText =
      QString::fromStdString(expected) + QStringLiteral(" に書き込めません.");
  parts.Item->trigger(); // the top-most item, as chosen from the menu
  if (shown.size() != 1 || shown[0].first != expectedText ||
      shown[0].second != TApplication::Title()) {
    return Fail(test.Name, "top-most: the failure was not shown as expected");
  }
  if (window->StayOnTop() != inForce ||
      window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) != inForce) {
    return Fail(test.Name, "top-most: the stacking changed");
  }
  if (parts.TopMost->isChecked() != inForce || parts.Item->isChecked() != inForce) {
    return Fail(test.Name, "top-most: the check mark no longer shows the stacking");
  }

  // Options confirmed with a new yellow value: shown the same way; the gauge
  // keeps what it had.
  const std::int32_t yellowBefore = window->Gauge().YellowValue;
  WhenModal<TOption>([yellowBefore](TOption &dialog) {
    dialog.YellowLowerLimit->SetValue(yellowBefore == 10 ? 20 : 10);
    dialog.done(mrOk);
  });
  window->findChild<QAction *>("OptionDlgShow")->trigger();
  if (shown.size() != 2 || shown[1].first != expectedText) {
    return Fail(test.Name, "options: the failure was not shown as expected");
  }
  if (window->Gauge().YellowValue != yellowBefore || window->StayOnTop() != inForce) {
    return Fail(test.Name, "options: the gauge or the stacking changed");
  }
  if (ReadAll(expected) != before) {
    return Fail(test.Name, "the settings file changed");
  }
  return 0;
}

// The user's own file in a folder the user may not write: first a write that
// a file size limit stops half-way, then both commands with the limit lifted.
int CheckInPlace(const TCase &test, const std::string &program, const std::string &expected,
                 const TShown &shown) {
  struct stat start {};
  ::stat(expected.c_str(), &start);
  auto window = OpenWindow(program);
  const TWindowParts parts = PartsOf(*window);
  auto *options = window->findChild<QAction *>("OptionDlgShow");
  if (options == nullptr || window->StayOnTop()) {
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
  limit.rlim_cur = static_cast<rlim_t>(OwnFile.size());
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    return Fail(test.Name, "could not limit the file size");
  }
  confirmRed(100);
  const QString failure = QString::fromStdString(expected) + QStringLiteral(" に書き込めません.");
  if (shown.size() != 1 || shown[0].first != failure) {
    return Fail(test.Name, "the failed write was not shown as expected");
  }
  if (window->Gauge().RedValue != 80 || ReadAll(expected) != OwnFile) {
    return Fail(test.Name, "the failed write changed the gauge or the file");
  }

  limit.rlim_cur = unlimited;
  setrlimit(RLIMIT_FSIZE, &limit);
  QByteArray written = OwnFile;
  parts.Item->trigger(); // the top-most item, as chosen from the menu
  written.replace("TopMost=0", "TopMost=1");
  if (shown.size() != 1) {
    return Fail(test.Name, "top-most: an error box was shown");
  }
  if (!window->StayOnTop() || ReadAll(expected) != written) {
    return Fail(test.Name, "top-most: the stacking or the file is not as expected");
  }
  confirmRed(100);
  written.replace("Red=80", "Red=100");
  if (shown.size() != 1) {
    return Fail(test.Name, "options: an error box was shown");
  }
  if (window->Gauge().RedValue != 100 || ReadAll(expected) != written) {
    return Fail(test.Name, "options: the gauge or the file is not as expected");
  }

  struct stat end {};
  ::stat(expected.c_str(), &end);
  const QStringList entries =
      QDir(QString::fromStdString(std::filesystem::path(expected).parent_path().string()))
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (end.st_ino != start.st_ino || entries != QStringList{QStringLiteral("Dravenquill.ini")}) {
    return Fail(test.Name, "the file was replaced or another file was left");
  }
  return 0;
}

// Runs as nobody.
int RunAsNobody(const TCase &test, const std::string &program, const std::string &expected,
                const std::string &home) {
  int argc = 1;
  char name[] = "UnprivilegedWriteTest";
  char *argv[] = {name, nullptr};
  TApplication application(argc, argv);
  TShown shown;
  SetErrorBoxPresenter([&shown](const QString &text, const QString &caption) {
    shown.append({text, caption});
  });

  // Which file the program uses shows in what the commands write, or in
  // the path their failure message names.
  int result = 0;
  switch (test.Writes) {
  case TWrites::No:
    result = CheckFailures(test, program, expected, shown);
    break;
  case TWrites::Yes:
    result = CheckWrites(test, program, expected, home, shown);
    break;
  case TWrites::InPlace:
    result = CheckInPlace(test, program, expected, shown);
    break;
  }
  if (result == 0) {
    std::fprintf(stderr, "PASS %s\n", test.Name);
  }
  return result;
}

// Runs act in a child as the user id (its group the same number, no others).
bool AsUser(uid_t id, const std::function<int()> &act) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    _exit(setgroups(0, nullptr) == 0 && setgid(id) == 0 && setuid(id) == 0 ? act() : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

QStringList EntriesOf(const std::string &folder) {
  return QDir(QString::fromStdString(folder))
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

std::string LinkTarget(const std::string &path) {
  std::error_code error;
  return std::filesystem::read_symlink(path, error).string();
}

// Puts what the case names under the settings file's name, as its owner.
bool MakeBeside(const TCase &test, const std::string &beside, const std::string &home) {
  const auto put = [](const std::string &path, const QByteArray &bytes) {
    FILE *file = std::fopen(path.c_str(), "w");
    return file != nullptr && std::fputs(bytes.constData(), file) >= 0 && std::fclose(file) == 0 &&
           chown(path.c_str(), NobodyId, NobodyId) == 0;
  };
  switch (test.Beside) {
  case TBeside::File:
    return true;
  case TBeside::StrangersLink:
  case TBeside::StrangersLinkInTheirFolder:
    return put(home + "/notes.ini", StrangersTarget) && AsUser(StrangerId, [&] {
             return symlink((home + "/notes.ini").c_str(), beside.c_str());
           });
  case TBeside::StrangersDanglingLink:
    return AsUser(StrangerId, [&] { return symlink((home + "/new.ini").c_str(), beside.c_str()); });
  case TBeside::OwnLink:
    return put(home + "/mine.ini", LinkedFile) &&
           AsUser(NobodyId, [&] { return symlink((home + "/mine.ini").c_str(), beside.c_str()); });
  case TBeside::Fifo:
    return AsUser(StrangerId, [&] { return mkfifo(beside.c_str(), 0666); });
  }
  return false;
}

// After the run: what the case put beside the program is still there as it
// was, and nothing was made or changed but the user's own linked file.
int CheckBesideAfter(const TCase &test, const std::string &beside, const std::string &home) {
  const QStringList onlyBeside{QStringLiteral("Dravenquill.ini")};
  const std::string folder = std::filesystem::path(beside).parent_path();
  struct stat status {};
  lstat(beside.c_str(), &status);
  switch (test.Beside) {
  case TBeside::File:
    return 0;
  case TBeside::StrangersLink:
    if (ReadAll(home + "/notes.ini") != StrangersTarget ||
        EntriesOf(home) != QStringList{QStringLiteral("notes.ini")}) {
      return Fail(test.Name, "the user's file changed, or something was made beside it");
    }
    if (LinkTarget(beside) != home + "/notes.ini" || EntriesOf(folder) != onlyBeside) {
      return Fail(test.Name, "the link was replaced, or something was made beside it");
    }
    return 0;
  case TBeside::StrangersLinkInTheirFolder:
    // The user's own settings were used instead, and the file the link
    // points to was neither read nor written.
    if (ReadAll(home + "/notes.ini") != StrangersTarget ||
        LinkTarget(beside) != home + "/notes.ini" || EntriesOf(folder) != onlyBeside) {
      return Fail(test.Name,
                  "the user's file or the link changed, or something was made beside it");
    }
    return 0;
  case TBeside::StrangersDanglingLink:
    if (!EntriesOf(home).isEmpty() || LinkTarget(beside) != home + "/new.ini" ||
        EntriesOf(folder) != onlyBeside) {
      return Fail(test.Name, "a file was made, or the link was replaced");
    }
    return 0;
  case TBeside::OwnLink:
    if (LinkTarget(beside) != home + "/mine.ini" || EntriesOf(folder) != onlyBeside ||
        EntriesOf(home) != QStringList{QStringLiteral("mine.ini")}) {
      return Fail(test.Name, "the link was replaced, or something was made beside it");
    }
    if (!ReadAll(home + "/mine.ini").contains("TopMost=1")) {
      return Fail(test.Name, "the write did not reach the linked file");
    }
    return 0;
  case TBeside::Fifo:
    if (!S_ISFIFO(status.st_mode) || EntriesOf(folder) != onlyBeside) {
      return Fail(test.Name, "the FIFO was replaced, or something was made beside it");
    }
    return 0;
  }
  return 1;
}

int RunCase(const TCase &test) {
  char pattern[] = "/tmp/dq-unprivileged-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    return Fail(test.Name, "no temporary folder");
  }
  const std::string root = pattern;
  const std::string folder = root + "/app";
  const std::string home = root + "/home";
  chmod(root.c_str(), 0755); // readable, not writable, by others
  mkdir(folder.c_str(), 0755);
  mkdir(home.c_str(), 0755);
  if (test.Beside == TBeside::StrangersLinkInTheirFolder) {
    (void)!chown(folder.c_str(), StrangerId, StrangerId);
  } else if (test.Beside != TBeside::File) {
    chmod(folder.c_str(), 01777); // shared with another user, as /tmp
  } else if (test.ProgramFolderWritable) {
    (void)!chown(folder.c_str(), NobodyId, NobodyId);
  }
  if (test.HomeWritable) {
    (void)!chown(home.c_str(), NobodyId, NobodyId);
  }
  const std::string program = folder + "/Dravenquill";
  const std::string beside = folder + "/Dravenquill.ini";
  if (test.BesideFile != nullptr) {
    if (FILE *file = std::fopen(beside.c_str(), "w")) {
      std::fputs(test.BesideFile, file);
      std::fclose(file);
    }
    chmod(beside.c_str(), 0644);
    if (test.Writes == TWrites::InPlace) {
      (void)!chown(beside.c_str(), NobodyId, NobodyId);
    }
  }
  const std::string expected =
      test.Expected == std::string("beside") ? beside : home + "/" + test.Expected;
  const bool made = MakeBeside(test, beside, home);

  std::fflush(nullptr);
  const pid_t child = made ? fork() : -1;
  if (child == 0) {
    alarm(PatienceSeconds);
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0 ||
        getuid() != NobodyId) {
      _exit(Fail(test.Name, "could not become nobody"));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    if (test.XdgConfigHome != nullptr) {
      setenv("XDG_CONFIG_HOME", (home + "/" + test.XdgConfigHome).c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    unsetenv("XDG_RUNTIME_DIR");
    _exit(RunAsNobody(test, program, expected, home));
  }
  int status = 0;
  const bool waited = child > 0 && waitpid(child, &status, 0) == child;
  const int after = waited ? CheckBesideAfter(test, beside, home) : 0;
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  if (!made) {
    return Fail(test.Name, "could not set up what lies beside the program");
  }
  if (!waited) {
    return Fail(test.Name, "no child");
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return Fail(test.Name, "the program hung");
  }
  if (!WIFEXITED(status)) {
    return Fail(test.Name, "the child crashed");
  }
  return WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : after;
}

} // namespace

int main() {
  if (geteuid() != 0) {
    std::puts("SKIP: needs root to switch to an unprivileged user");
    return Skipped;
  }
  int failures = 0;
  for (const TCase &test : Cases) {
    failures += RunCase(test) == 0 ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
