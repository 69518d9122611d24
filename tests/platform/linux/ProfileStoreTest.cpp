#include "platform/ProfileStore.h"

#include "support/StoreTestSupport.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace dq::platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;

using test::Contents;
using test::Put;
using test::ReplaceOnce;
using test::Snapshot;
using test::TTempFolder;

unsigned ModeOf(const std::string &path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Runs body in a child process and returns its exit code (-1 when it did not exit).
int InChild(const std::function<int()> &body) {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProfileStore, FirstWritesCreateTheFileExactly) {
  TTempFolder folder;
  const std::string path = folder / "Dravenquill.ini";
  const mode_t oldMask = ::umask(027);
  for (const auto &[key, value] : {std::pair{"MemoryUnit", "0"},
                                   {"Yellow", "60"},
                                   {"Red", "80"},
                                   {"ChangeColor", "0"},
                                   {"SyncSTaskBar", "0"}}) {
    EXPECT_TRUE(WriteProfileString(path, "Option", key, value)) << key;
  }
  ::umask(oldMask);
  EXPECT_EQ(Contents(path),
            "[Option]\nMemoryUnit=0\nYellow=60\nRed=80\nChangeColor=0\nSyncSTaskBar=0\n");
  EXPECT_EQ(ModeOf(path), 0640u); // 0666 under the umask, as any newly saved file

  EXPECT_TRUE(WriteProfileString(path, "Option", "TopMost", "1"));
  EXPECT_EQ(Contents(path), "[Option]\nMemoryUnit=0\nYellow=60\nRed=80\nChangeColor=0\n"
                            "SyncSTaskBar=0\nTopMost=1\n");
  std::string value;
  EXPECT_TRUE(ReadProfileString(path, "Option", "Red", value));
  EXPECT_EQ(value, "80");
  EXPECT_EQ(Snapshot(folder.Path).size(), 1u) << "no temporary or lock file stays";
}

TEST(ProfileStore, ReadsFailForMissingFilesSectionsAndKeys) {
  TTempFolder folder;
  Put(folder / "a.ini", "[Option]\nRed=80\n");
  fs::create_directory(folder / "dir.ini");
  ASSERT_EQ(::mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
  fs::create_symlink("fifo.ini", folder / "fifolink.ini");
  const struct {
    std::string Path;
    const char *Section;
    const char *Key;
    bool Found;
  } cases[] = {
      {folder / "a.ini", "Option", "Red", true},
      {folder / "a.ini", "Option", "Yellow", false},
      {folder / "a.ini", "Other", "Red", false},
      {folder / "missing.ini", "Option", "Red", false},
      {folder / "dir.ini", "Option", "Red", false},
      {folder / "fifo.ini", "Option", "Red", false}, // and returns at once, nobody writes it
      {folder / "fifolink.ini", "Option", "Red", false},
  };
  for (const auto &c : cases) {
    std::string value = "untouched";
    EXPECT_EQ(ReadProfileString(c.Path, c.Section, c.Key, value), c.Found) << c.Path;
    EXPECT_EQ(value, c.Found ? "80" : "untouched") << c.Path;
  }
}

TEST(ProfileStore, WriteKeepsPermissionBitsAndOtherLines) {
  TTempFolder folder;
  const std::string path = folder / "keep.ini";
  Put(path, "; mine\r\n[Option]\r\nRed=80\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  EXPECT_TRUE(WriteProfileString(path, "Option", "Red", "90"));
  EXPECT_EQ(Contents(path), "; mine\r\n[Option]\r\nRed=90\r\n");
  EXPECT_EQ(ModeOf(path), 0604u);
  EXPECT_EQ(Snapshot(folder.Path).size(), 1u);
}

TEST(ProfileStore, WriteThroughASymbolicLinkReplacesItsTarget) {
  TTempFolder folder;
  fs::create_directory(folder / "real");
  Put(folder / "real/target.ini", "[Option]\nRed=80\n");
  fs::create_symlink("real/target.ini", folder / "link.ini");
  fs::create_symlink("link.ini", folder / "chain.ini");
  fs::create_symlink("real/new.ini", folder / "dangling.ini");

  EXPECT_TRUE(WriteProfileString(folder / "chain.ini", "Option", "Red", "90"));
  EXPECT_TRUE(WriteProfileString(folder / "dangling.ini", "Option", "Red", "70"));
  EXPECT_EQ(Contents(folder / "real/target.ini"), "[Option]\nRed=90\n");
  EXPECT_EQ(Contents(folder / "real/new.ini"), "[Option]\nRed=70\n");
  for (const char *link : {"link.ini", "chain.ini", "dangling.ini"})
    EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
  EXPECT_EQ(fs::read_symlink(folder / "link.ini"), "real/target.ini");
  EXPECT_EQ(Snapshot(folder.Path).size(), 6u); // the folder, two files, three links
}

// Runs body in a child as the user uid (group gid, no other groups); 100 when
// the switch failed.
int AsUser(uid_t uid, gid_t gid, const std::function<int()> &body) {
  return InChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
      return 100;
    return body();
  });
}

// Another unprivileged user, who may create links in shared folders. Any
// unused id does: the kernel needs no account for it.
constexpr uid_t StrangerUser = 64231;

// A settings file that is a link is read and written through only when the
// links on the way belong to the user running the program, or to root; any
// other link is neither read nor written through, nor is anything created
// where it points. Victim and stranger are two unprivileged users; the shared
// folder is sticky and world-writable as /tmp, the group folder writable by all
// without the sticky bit (where the kernel's link protection never applies).
TEST(ProfileStore, LinksAreFollowedOnlyWhenTheUserOrRootOwnsThem) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to act as two other users";
  constexpr uid_t Victim = NobodyUser;
  constexpr uid_t Root = 0;
  struct TLink {
    const char *Path;
    const char *Target;
    uid_t Owner;
  };
  const struct {
    const char *Name;
    std::vector<TLink> Links; // made in this order, by their owners
    uid_t Runner;
    bool Reads;          // the read finds Red=90 through the links
    const char *Written; // where the write lands; nullptr: refused
  } cases[] = {
      {"a stranger's link in a sticky folder",
       {{"shared/Dravenquill.ini", "../home/victim.ini", StrangerUser}},
       Victim,
       false,
       nullptr},
      {"a stranger's link in a group folder",
       {{"group/Dravenquill.ini", "../home/victim.ini", StrangerUser}},
       Victim,
       false,
       nullptr},
      {"a stranger's dangling link",
       {{"shared/Dravenquill.ini", "../home/new.ini", StrangerUser}},
       Victim,
       false,
       nullptr},
      {"a stranger's link absolute, into a chain of the user's",
       {{"home/link.ini", "victim.ini", Victim},
        {"shared/Dravenquill.ini", "@home/link.ini", StrangerUser}},
       Victim,
       false,
       nullptr},
      {"the user's link to a stranger's link",
       {{"shared/b.ini", "../home/victim.ini", StrangerUser},
        {"shared/Dravenquill.ini", "b.ini", Victim}},
       Victim,
       false,
       nullptr},
      {"root running, a user's link",
       {{"shared/Dravenquill.ini", "../home/victim.ini", Victim}},
       Root,
       false,
       nullptr},
      {"the user's own chain",
       {{"home/link.ini", "victim.ini", Victim},
        {"shared/Dravenquill.ini", "@home/link.ini", Victim}},
       Victim,
       true,
       "home/victim.ini"},
      {"the user's own dangling link",
       {{"shared/Dravenquill.ini", "../home/new.ini", Victim}},
       Victim,
       false,
       "home/new.ini"},
      {"root's link, the user running",
       {{"group/Dravenquill.ini", "../home/victim.ini", Root}},
       Victim,
       true,
       "home/victim.ini"},
      {"root running, root's link",
       {{"shared/Dravenquill.ini", "../home/victim.ini", Root}},
       Root,
       true,
       "home/victim.ini"},
  };
  for (const auto &c : cases) {
    TTempFolder folder;
    ASSERT_EQ(::chmod(folder.Path.c_str(), 0755), 0);
    for (const auto &[name, mode] : {std::pair{"home", 0755}, {"shared", 01777}, {"group", 0777}}) {
      ASSERT_EQ(::mkdir((folder / name).c_str(), 0700), 0);
      ASSERT_EQ(::chmod((folder / name).c_str(), static_cast<mode_t>(mode)), 0);
    }
    ASSERT_EQ(::chown((folder / "home").c_str(), Victim, NobodyGroup), 0);
    Put(folder / "home/victim.ini", "[Option]\nRed=90\n");
    ASSERT_EQ(::chown((folder / "home/victim.ini").c_str(), Victim, NobodyGroup), 0);
    for (const TLink &link : c.Links) {
      // "@" stands for the folder, to make an absolute target.
      const std::string target =
          link.Target[0] == '@' ? folder / (link.Target + 1) : std::string(link.Target);
      const auto make = [&] { return ::symlink(target.c_str(), (folder / link.Path).c_str()); };
      ASSERT_EQ(link.Owner == Root ? make() : AsUser(link.Owner, link.Owner, make), 0)
          << c.Name << ": " << link.Path;
    }
    const std::string settings = folder / c.Links.back().Path;
    const auto before = Snapshot(folder.Path);

    const auto readAndWrite = [&] {
      std::string value;
      const bool read = ReadProfileString(settings, "Option", "Red", value);
      const bool wrote = WriteProfileString(settings, "Option", "Red", "50");
      return (read ? (value == "90" ? 1 : 4) : 0) | (wrote ? 2 : 0);
    };
    const int result =
        c.Runner == Root ? InChild(readAndWrite) : AsUser(c.Runner, NobodyGroup, readAndWrite);
    EXPECT_EQ(result, (c.Reads ? 1 : 0) | (c.Written != nullptr ? 2 : 0))
        << c.Name << " (1: read, 2: written, 4: read something else, 100: no user switch)";

    auto after = Snapshot(folder.Path);
    if (c.Written != nullptr) {
      EXPECT_EQ(Contents(folder / c.Written), "[Option]\nRed=50\n") << c.Name;
      after.erase(c.Written); // the one entry that may change or come into being
      auto expected = before;
      expected.erase(c.Written);
      EXPECT_EQ(after, expected) << c.Name;
    } else {
      EXPECT_EQ(after, before) << c.Name;
    }
  }
}

// What another user put where the settings file is looked for, not being a
// link: it is read and replaced only where the folder lets the user replace
// it anyway (writable by the user, not sticky), and the file the write leaves
// is then the user's own, with no program's bits, even where the other user's
// file was a set-user-ID program. Elsewhere it is neither read nor written.
TEST(ProfileStore, AnotherUsersFileIsUsedOnlyWhereTheUserMayReplaceIt) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to act as two other users";
  constexpr uid_t Victim = NobodyUser;
  const std::string program = "\x7f"
                              "ELF\x02\x01\x01 the stranger's program\n[Option]\nRed=90\n";
  const struct {
    const char *Name;
    const char *Folder; // where the file lies: see the modes below
    uid_t Owner;
    mode_t Mode;
    bool Used; // read (Red=90) and replaced by the user's own file
  } cases[] = {
      {"a stranger's set-user-ID program in a group folder", "group", StrangerUser, 04777, true},
      {"a stranger's file in a group folder with the set-group-ID bit", "team", StrangerUser, 0666,
       true},
      {"a stranger's file in a sticky folder", "shared", StrangerUser, 0666, false},
      {"a stranger's file in the stranger's own folder", "theirs", StrangerUser, 0666, false},
      {"the user's own file in a sticky folder", "shared", Victim, 0644, true},
  };
  for (const auto &c : cases) {
    TTempFolder folder;
    ASSERT_EQ(::chmod(folder.Path.c_str(), 0755), 0);
    for (const auto &[name, mode, owner] : {std::tuple{"group", 0777, uid_t{0}},
                                            {"team", 02777, uid_t{0}},
                                            {"shared", 01777, uid_t{0}},
                                            {"theirs", 0755, StrangerUser}}) {
      ASSERT_EQ(::mkdir((folder / name).c_str(), 0700), 0);
      ASSERT_EQ(::chmod((folder / name).c_str(), static_cast<mode_t>(mode)), 0);
      ASSERT_EQ(::chown((folder / name).c_str(), owner, owner), 0);
    }
    const std::string path = folder / (std::string(c.Folder) + "/Dravenquill.ini");
    Put(path, program);
    ASSERT_EQ(::chown(path.c_str(), c.Owner, c.Owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.Mode), 0);
    const auto before = Snapshot(folder.Path);

    const int result = AsUser(Victim, NobodyGroup, [&] {
      ::umask(022);
      std::string value;
      const bool read = ReadProfileString(path, "Option", "Red", value);
      const bool wrote = WriteProfileString(path, "Option", "Red", "50");
      return (read ? (value == "90" ? 1 : 4) : 0) | (wrote ? 2 : 0);
    });
    EXPECT_EQ(result, c.Used ? 3 : 0)
        << c.Name << " (1: read, 2: written, 4: read something else, 100: no user switch)";
    if (!c.Used) {
      EXPECT_EQ(Snapshot(folder.Path), before) << c.Name;
      continue;
    }
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, Victim) << c.Name;
    EXPECT_EQ(status.st_mode & 07777, 0644u) << c.Name;
    EXPECT_EQ(Contents(path), ReplaceOnce(program, "Red=90", "Red=50")) << c.Name;
    EXPECT_EQ(Snapshot(folder.Path).size(), before.size()) << c.Name << ": something was left";
  }
}

// A temporary file left by a killed write goes with the next write of the
// same user, and is never taken back as the settings file, even when that is
// missing (a leftover may hold a write cut short). Another user's file that
// only looks like one, in a folder shared with them, is theirs and stays.
TEST(ProfileStore, OnlyTheUsersOwnLeftoversGoAndNoneComesBack) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to act as two other users";
  constexpr uid_t Victim = NobodyUser;
  for (const bool settingsThere : {true, false}) {
    TTempFolder folder;
    ASSERT_EQ(::chmod(folder.Path.c_str(), 0777), 0);
    const std::string path = folder / "Dravenquill.ini";
    const auto leave = [&](const char *name, const char *text, uid_t owner) {
      Put(folder / name, text);
      ASSERT_EQ(::chown((folder / name).c_str(), owner, owner), 0);
    };
    if (settingsThere)
      leave("Dravenquill.ini", "[Option]\nYellow=70\n", Victim);
    leave(".Dravenquill.ini.Own111", "[Option]\nRed=8", Victim); // cut short
    leave(".Dravenquill.ini.Their2", "the stranger's own file", StrangerUser);

    EXPECT_EQ(AsUser(Victim, NobodyGroup,
                     [&] { return WriteProfileString(path, "Option", "TopMost", "1") ? 0 : 1; }),
              0);
    EXPECT_EQ(Contents(path),
              settingsThere ? "[Option]\nYellow=70\nTopMost=1\n" : "[Option]\nTopMost=1\n");
    const auto left = Snapshot(folder.Path);
    EXPECT_EQ(left.count(".Dravenquill.ini.Own111"), 0u) << "the user's leftover stayed";
    ASSERT_EQ(left.count(".Dravenquill.ini.Their2"), 1u) << "another user's file was deleted";
    EXPECT_EQ(Contents(folder / ".Dravenquill.ini.Their2"), "the stranger's own file");
  }
}

// Where the folder refuses a temporary file, the bytes are written over the
// file in place only when it is the user's own and has no other name: a
// second name of it may be any file of the user's, linked here by someone
// who may write this folder where the kernel lets anyone link any file
// (fs.protected_hardlinks=0). The link is made by root here, which the
// kernel always lets link, so the test leaves that switch alone.
TEST(ProfileStore, NoInPlaceWriteThroughASecondName) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to act as two other users";
  TTempFolder folder;
  ASSERT_EQ(::chmod(folder.Path.c_str(), 0755), 0);
  for (const char *name : {"home", "theirs"})
    ASSERT_EQ(::mkdir((folder / name).c_str(), 0755), 0);
  ASSERT_EQ(::chown((folder / "home").c_str(), NobodyUser, NobodyGroup), 0);
  ASSERT_EQ(::chown((folder / "theirs").c_str(), StrangerUser, StrangerUser), 0);
  const std::string bashrc = "# the user's own shell start-up\nalias ll='ls -l'\n";
  Put(folder / "home/.bashrc", bashrc);
  ASSERT_EQ(::chown((folder / "home/.bashrc").c_str(), NobodyUser, NobodyGroup), 0);
  ASSERT_EQ(::link((folder / "home/.bashrc").c_str(), (folder / "theirs/Dravenquill.ini").c_str()),
            0);
  const auto before = Snapshot(folder.Path);

  EXPECT_EQ(AsUser(NobodyUser, NobodyGroup,
                   [&] {
                     return WriteProfileString(folder / "theirs/Dravenquill.ini", "Option",
                                               "TopMost", "1")
                                ? 1
                                : 0;
                   }),
            0)
      << "1: written through the second name";
  EXPECT_EQ(Contents(folder / "home/.bashrc"), bashrc);
  EXPECT_EQ(Snapshot(folder.Path), before);
}

// The temporary file is made with the final permissions, so the new text is
// never readable by more users than the old was: a writer killed at its first
// byte (a zero file size limit, with SIGXFSZ's default action) leaves the
// temporary file as it stood then. The written file has the old file's read
// and write bits under the umask, and never a program's bits: set-user-ID,
// set-group-ID, sticky or execute.
TEST(ProfileStore, TemporaryFileIsNeverWiderThanTheFileItReplaces) {
  for (const auto &[oldMode, mask] : {std::pair<mode_t, mode_t>{0600, 022},
                                      {0640, 0},
                                      {0606, 002},
                                      {0620, 077},
                                      {04777, 022},
                                      {02775, 0},
                                      {01666, 0}}) {
    TTempFolder folder;
    const std::string path = folder / "keep.ini";
    Put(path, "[Option]\nRed=80\n");
    ASSERT_EQ(::chmod(path.c_str(), oldMode), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::umask(mask);
      ::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{0, 0};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(2);
      ::_exit(WriteProfileString(path, "Option", "Red", "90") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << std::oct << oldMode;

    const auto left = Snapshot(folder.Path);
    ASSERT_EQ(left.size(), 2u) << "a temporary file beside the settings file";
    for (const auto &[name, state] : left) {
      if (name != "keep.ini") {
        EXPECT_TRUE((ModeOf(folder / name) & ~oldMode) == 0)
            << "a temporary file " << std::oct << ModeOf(folder / name) << " for a file "
            << oldMode;
      }
    }
    EXPECT_EQ(InChild([&, mask = mask] {
                ::umask(mask);
                return WriteProfileString(path, "Option", "Red", "90") ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Contents(path), "[Option]\nRed=90\n");
    EXPECT_EQ(ModeOf(path), oldMode & 0666 & ~mask) << std::oct << oldMode << " under " << mask;
    EXPECT_EQ(Snapshot(folder.Path).size(), 1u) << "the next write removes the leftover";
  }
}

TEST(ProfileStore, FailedWritesLeaveEverythingAsItWas) {
  TTempFolder folder;
  Put(folder / "plain", "a file, not a folder");
  fs::create_directory(folder / "dir.ini");
  Put(folder / "readonly.ini", "[Option]\nRed=80\n");
  ASSERT_EQ(::chmod((folder / "readonly.ini").c_str(), 0444), 0);
  Put(folder / "utf16.ini", std::string("\xFF\xFE[\0\n\0\x00\xD8", 8)); // lone surrogate
  ASSERT_EQ(::mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
  fs::create_symlink("fifo.ini", folder / "fifolink.ini");
  fs::create_symlink("loop2.ini", folder / "loop1.ini");
  fs::create_symlink("loop1.ini", folder / "loop2.ini");
  const auto before = Snapshot(folder.Path);

  for (const char *name : {"plain/x.ini", "missing/x.ini", "dir.ini", "readonly.ini", "utf16.ini",
                           "fifo.ini", "fifolink.ini", "loop1.ini", "dir.ini/"}) {
    EXPECT_FALSE(WriteProfileString(folder / name, "Option", "Red", "90")) << name;
    EXPECT_EQ(Snapshot(folder.Path), before) << name;
  }
}

TEST(ProfileStore, WriteCutShortLeavesNoTraceOfItself) {
  TTempFolder folder;
  const std::string path = folder / "full.ini";
  Put(path, "[Option]\nRed=80\n");
  const auto before = Snapshot(folder.Path);
  // A file size limit makes the temporary file's write fail the way a full disk does.
  const int result = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 2;
    return WriteProfileString(path, "Option", "Yellow", "60") ? 1 : 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Snapshot(folder.Path), before);
}

TEST(ProfileStore, UserWithoutWriteRightsOnTheFolderGetsFalse) {
  TTempFolder folder;
  ASSERT_EQ(::chmod(folder.Path.c_str(), 0755), 0);
  const std::string path = folder / "Dravenquill.ini";
  int result = 0;
  if (::geteuid() == 0) {
    result = InChild([&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGroup) != 0 || ::setuid(NobodyUser) != 0 ||
          ::access(folder.Path.c_str(), X_OK) != 0)
        return 2;
      return WriteProfileString(path, "Option", "TopMost", "1") ? 1 : 0;
    });
  } else {
    ASSERT_EQ(::chmod(folder.Path.c_str(), 0555), 0);
    if (::access(folder.Path.c_str(), W_OK) == 0)
      GTEST_SKIP() << "this user may write into any folder";
    result = WriteProfileString(path, "Option", "TopMost", "1") ? 1 : 0;
  }
  EXPECT_EQ(result, 0) << "1: the write claimed success, 2: could not become another user";
  EXPECT_TRUE(Snapshot(folder.Path).empty());
}

constexpr int Skipped = 77;

// Runs body in a child as a user who may not write into folder but may write
// the files named: nobody, owning them, when the test runs as root; otherwise
// this user, with the folder made read-only. Returns body's exit code, or
// Skipped when this user may write into any folder.
int WithoutFolderRights(const std::string &folder, const std::vector<std::string> &ownFiles,
                        const std::function<int()> &body) {
  if (::geteuid() != 0) {
    if (::chmod(folder.c_str(), 0555) != 0 || ::access(folder.c_str(), W_OK) == 0)
      return Skipped;
    return InChild(body);
  }
  if (::chmod(folder.c_str(), 0755) != 0)
    return -2;
  for (const std::string &file : ownFiles)
    if (::chown(file.c_str(), NobodyUser, NobodyGroup) != 0)
      return -2;
  return InChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGroup) != 0 || ::setuid(NobodyUser) != 0)
      return 2;
    return body();
  });
}

// Writes that go in place because the folder refuses a temporary file must
// leave the very bytes the usual replacement leaves, on the same file.
TEST(ProfileStore, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
  TTempFolder open;
  TTempFolder closed;
  const std::string start =
      "; shared copy\r\n[Option]\r\nTopMost=0\r\nYellow=60\r\n\r\n[Other]\r\nx=1\r\n";
  Put(open / "a.ini", start);
  Put(closed / "a.ini", start);
  const std::pair<const char *, const char *> writes[] = {
      {"TopMost", "1"}, {"Yellow", "7"}, {"Red", "80"}, {"Yellow", "100"}, {"New", "v"}};
  for (const auto &[key, value] : writes)
    EXPECT_TRUE(WriteProfileString(open / "a.ini", "Option", key, value)) << key;

  struct stat before {};
  ASSERT_EQ(::stat((closed / "a.ini").c_str(), &before), 0);
  const int result = WithoutFolderRights(closed.Path, {closed / "a.ini"}, [&] {
    for (const auto &[key, value] : writes)
      if (!WriteProfileString(closed / "a.ini", "Option", key, value))
        return 1;
    return 0;
  });
  if (result == Skipped)
    GTEST_SKIP() << "this user may write into any folder";
  EXPECT_EQ(result, 0) << "1: a write failed, 2: could not become another user";
  EXPECT_EQ(Contents(closed / "a.ini"), Contents(open / "a.ini"));
  struct stat after {};
  ASSERT_EQ(::stat((closed / "a.ini").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written over";
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(Snapshot(closed.Path).size(), 1u) << "nothing else was made";
}

// An in-place write stopped in the middle (here by a file size limit just
// above the old size) is reported, and the old bytes are put back; the next
// write goes through.
TEST(ProfileStore, InPlaceWriteCutShortPutsTheOldBytesBack) {
  TTempFolder folder;
  const std::string path = folder / "a.ini";
  const std::string start = "[Option]\nYellow=60\nRed=80\n";
  Put(path, start);
  const int result = WithoutFolderRights(folder.Path, {path}, [&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 2;
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = start.size() + 2;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 2;
    if (WriteProfileString(path, "Option", "Yellow", "60000000"))
      return 1;
    if (Contents(path) != start)
      return 3;
    limit.rlim_cur = unlimited;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 2;
    return WriteProfileString(path, "Option", "Red", "90") ? 0 : 4;
  });
  if (result == Skipped)
    GTEST_SKIP() << "this user may write into any folder";
  EXPECT_EQ(result, 0) << "1: the cut write claimed success, 3: the old bytes were not put back, "
                          "4: the next write failed";
  EXPECT_EQ(Contents(path), "[Option]\nYellow=60\nRed=90\n");
  EXPECT_EQ(Snapshot(folder.Path).size(), 1u);
}

TEST(ProfileStore, ConcurrentWritersLoseNoUpdate) {
  TTempFolder folder;
  const std::string path = folder / "shared.ini";
  constexpr int KeysPerWriter = 40;
  std::vector<pid_t> writers;
  for (const char *prefix : {"A", "B"}) {
    const pid_t child = ::fork();
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < KeysPerWriter; ++i)
        ok = WriteProfileString(path, "Option", prefix + std::to_string(i), "1") && ok;
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(child);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const char *prefix : {"A", "B"}) {
    for (int i = 0; i < KeysPerWriter; ++i) {
      std::string value;
      EXPECT_TRUE(ReadProfileString(path, "Option", prefix + std::to_string(i), value))
          << prefix << i;
    }
  }
  EXPECT_EQ(Snapshot(folder.Path).size(), 1u);
}

TEST(ProfileStore, LargeFileWithHugeLineIsReadToTheEnd) {
  TTempFolder folder;
  const std::string path = folder / "large.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[First]\nKey=1\n[Filler]\n";
    const std::string line = std::string(90, 'x') + "=" + std::string(9, 'y') + "\n";
    for (int i = 0; i < 1'000'000; ++i) // 100 MB
      out << line;
    out << std::string(1'000'000, 'z') << "\n[Option]\nRed=80\n";
  }
  // How long these take is measured by the benchmarks, not asserted here.
  for (const auto &[section, key, expected] :
       {std::tuple{"Option", "Red", "80"}, std::tuple{"First", "Key", "1"}}) {
    std::string value;
    EXPECT_TRUE(ReadProfileString(path, section, key, value)) << key;
    EXPECT_EQ(value, expected);
  }
}

} // namespace
} // namespace dq::platform
