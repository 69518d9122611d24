// The settings store with other writers around: leftovers of a writer that
// died, a second process writing at the same time, and the folder lock held by
// someone else, quick or stuck.

#include "platform/IniFile.h"
#include "support/StoreTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>

namespace dq::test {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

TEST(StoreRecovery, NextWriteRemovesTemporaryFilesOfADeadWriter) {
  TTempFolder folder;
  const std::string path = folder / "Dravenquill.ini";
  Put(path, "[Option]\nRed=80\n");
  // What a writer killed between creating its temporary file and the rename leaves.
  for (const char *stale : {".Dravenquill.ini.AbC123", ".Dravenquill.ini.zzzzzz"})
    Put(folder / stale, "[Option]\nRed=8");
  // Files of other names, which are nobody's leftovers as far as this file goes.
  const char *others[] = {".Dravenquill.ini.bak", ".Dravenquill.ini.AbC-23", ".Other.ini.AbC123",
                          "Dravenquill.ini.AbC123"};
  for (const char *other : others)
    Put(folder / other, "keep");

  TIniFile(path).WriteInteger("Option", "Red", 90);
  EXPECT_EQ(Contents(path), "[Option]\nRed=90\n");
  std::map<std::string, std::string> expected{{"Dravenquill.ini", ""}};
  for (const char *other : others)
    expected[other] = "";
  std::map<std::string, std::string> names;
  for (const auto &[name, state] : Snapshot(folder.Path))
    names[name] = "";
  EXPECT_EQ(names, expected);
}

TEST(StoreRecovery, TwoProcessesWritingAThousandTimesLoseNothing) {
  TTempFolder folder;
  const std::string path = folder / "Dravenquill.ini";
  const std::string initial = "; shared by two writers\n[General]\nName=two\n\n[Option]\n"
                              "MemoryUnit=1\nYellow=60\n; end of ours\n\n[Other]\nRed=1\n";
  Put(path, initial);
  constexpr int Writes = 1000;
  std::vector<pid_t> writers;
  // Yellow is in the file already; Red is added by its writer's first write.
  for (const char *key : {"Yellow", "Red"}) {
    const pid_t child = ::fork();
    if (child == 0) {
      int failures = 0;
      TIniFile ini(path);
      for (int i = 1; i <= Writes; ++i) {
        try {
          ini.WriteInteger("Option", key, i);
        } catch (const EIniFileException &) {
          ++failures;
        }
      }
      ::_exit(failures > 0 ? 1 : 0);
    }
    writers.push_back(child);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed: " << status;
  }
  EXPECT_EQ(Contents(path), ReplaceOnce(initial, "Yellow=60\n", "Yellow=1000\nRed=1000\n"));
  EXPECT_EQ(Snapshot(folder.Path).size(), 1u) << "no temporary file stays";
}

// A child process that holds the folder's lock for a while, as another writer
// would, and either keeps replacing the file or sits still.
class TLockHolder {
public:
  TLockHolder(const std::string &folder, std::chrono::milliseconds holdFor, bool progressing) {
    int ready[2];
    if (::pipe(ready) != 0)
      throw std::runtime_error("pipe failed");
    Child = ::fork();
    if (Child == 0) {
      const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (folderFd < 0 || ::flock(folderFd, LOCK_EX) != 0)
        ::_exit(1);
      [[maybe_unused]] const ssize_t told = ::write(ready[1], "L", 1);
      const auto end = TClock::now() + holdFor;
      for (int round = 1; TClock::now() < end; ++round) {
        if (progressing) {
          Put(folder + "/next", "[Option]\nRed=" + std::to_string(round) + "\n");
          std::rename((folder + "/next").c_str(), (folder + "/Dravenquill.ini").c_str());
        }
        std::this_thread::sleep_for(50ms);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char mark = 0;
    Locked = ::read(ready[0], &mark, 1) == 1;
    ::close(ready[0]);
  }
  TLockHolder(const TLockHolder &) = delete;
  TLockHolder &operator=(const TLockHolder &) = delete;
  ~TLockHolder() {
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
  }

  bool Locked = false;

private:
  pid_t Child = -1;
};

TEST(StoreRecovery, WriterOutwaitsAnotherWhileThatOneGetsOn) {
  TTempFolder folder;
  const std::string path = folder / "Dravenquill.ini";
  Put(path, "[Option]\nRed=0\n");
  const auto start = TClock::now();
  TLockHolder holder(folder.Path, 6500ms, true);
  ASSERT_TRUE(holder.Locked);
  TIniFile ini(path);
  EXPECT_NO_THROW(ini.WriteInteger("Option", "Yellow", 1));
  EXPECT_GT(TClock::now() - start, 6s) << "the write went ahead while the lock was held";
  EXPECT_EQ(ini.ReadInteger("Option", "Yellow", 60), 1);
  EXPECT_GT(ini.ReadInteger("Option", "Red", 0), 100) << "the holder's last file is kept";
}

TEST(StoreRecovery, WriterGivesUpOnAStuckLockHolder) {
  TTempFolder folder;
  const std::string path = folder / "Dravenquill.ini";
  Put(path, "[Option]\nRed=80\n");
  const auto before = Snapshot(folder.Path);
  const auto start = TClock::now();
  TLockHolder holder(folder.Path, 30s, false);
  ASSERT_TRUE(holder.Locked);
  EXPECT_THROW(TIniFile(path).WriteInteger("Option", "Red", 90), EIniFileException);
  const auto waited = TClock::now() - start;
  EXPECT_GE(waited, 5s);
  EXPECT_LT(waited, 10s);
  EXPECT_EQ(Snapshot(folder.Path), before);
}

} // namespace
} // namespace dq::test
