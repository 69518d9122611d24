// Writes that the system refuses, seen through the settings object: each must
// raise the settings exception with the file's path, change nothing on disk,
// leave the folder unlocked, and leave reads giving the old values or the
// defaults. Every case runs in its own child, since some switch user or mount
// namespace.

#include "platform/IniFile.h"
#include "settings/Settings.h"
#include "support/StoreTestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>

namespace dq::test {
namespace {

constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;
constexpr std::string_view SkipMark = "SKIP: ";

const std::string OldFile = "; edited by hand\n[General]\nName=x\n\n[Option]\nMemoryUnit=2\n"
                            "Yellow=55\nRed=85\nChangeColor=1\nSyncSTaskBar=1\nTopMost=1\n";
const TLoadedSettings OldValues{2, 55, 85, true, true, true, true};
const TLoadedSettings DefaultValues{};

// Sets up one fault inside the child; returns the settings path, or a text
// starting with SkipMark when this machine cannot set it up.
using TArrange = std::function<std::string(const TTempFolder &)>;

struct TFault {
  const char *Name;
  TArrange Arrange;
  const TLoadedSettings *Expected; // what reads give with the fault in place
};

// Takes every page the file system at folder has left, with a file "filler".
void FillUp(const std::string &folder) {
  const int filler = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::string block(4096, 'f');
  for (std::size_t size = block.size(); size > 0 && filler >= 0;)
    if (::write(filler, block.data(), size) < 0)
      size /= 2;
  ::close(filler);
}

std::string FullFileSystem(const TTempFolder &folder) {
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string(SkipMark) +
           "no private mount namespace here (unshare: " + std::strerror(errno) +
           "); needs root or CAP_SYS_ADMIN";
  const std::string small = folder / "small";
  fs::create_directory(small);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    return std::string(SkipMark) + "cannot mount a tmpfs here: " + std::strerror(errno);
  Put(small + "/Dravenquill.ini", OldFile);
  FillUp(small);
  return small + "/Dravenquill.ini";
}

// The settings file writable, its folder not: the write goes in place, on a
// file system with no page left for the file to grow into. Needs root, to
// mount and to become nobody.
std::string FullFileSystemInPlace(const TTempFolder &folder) {
  if (::geteuid() != 0)
    return std::string(SkipMark) + "needs root to become another user";
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string(SkipMark) + "no private mount namespace here: " + std::strerror(errno);
  const std::string small = folder / "small";
  fs::create_directory(small);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
    return std::string(SkipMark) + "cannot mount a tmpfs here: " + std::strerror(errno);
  // Two bytes short of a page, so the longer value needs a page the file
  // system does not have, after the write has begun.
  std::string file = "; " + std::string(4096 - 2 - OldFile.size() - 3, 'x') + "\n" + OldFile;
  const std::string path = small + "/Dravenquill.ini";
  Put(path, file);
  FillUp(small);
  fs::permissions(folder.Path, fs::perms(0755));
  if (::chown(path.c_str(), NobodyUser, NobodyGroup) != 0 || ::setgroups(0, nullptr) != 0 ||
      ::setgid(NobodyGroup) != 0 || ::setuid(NobodyUser) != 0)
    return "could not become nobody: " + std::string(std::strerror(errno));
  return path;
}

std::string FolderIsARegularFile(const TTempFolder &folder) {
  Put(folder / "plain", "a file, not a folder");
  return folder / "plain/Dravenquill.ini";
}

std::string SettingsFileIsAFolder(const TTempFolder &folder) {
  fs::create_directory(folder / "Dravenquill.ini");
  Put(folder / "Dravenquill.ini/inside", OldFile);
  return folder / "Dravenquill.ini";
}

std::string ReadOnlyFile(const TTempFolder &folder) {
  Put(folder / "Dravenquill.ini", OldFile);
  fs::permissions(folder / "Dravenquill.ini", fs::perms(0444));
  return folder / "Dravenquill.ini";
}

// Root's file in root's folder, written by nobody: neither the folder nor the
// file may be written. Without root, a folder and a file the user has made
// read-only for themselves stand in.
std::string FolderOfAnotherUser(const TTempFolder &folder) {
  Put(folder / "Dravenquill.ini", OldFile);
  if (::geteuid() != 0) {
    fs::permissions(folder.Path, fs::perms(0555));
    fs::permissions(folder / "Dravenquill.ini", fs::perms(0444));
    if (::access(folder.Path.c_str(), W_OK) == 0)
      return std::string(SkipMark) + "this user may write into any folder";
    return folder / "Dravenquill.ini";
  }
  fs::permissions(folder.Path, fs::perms(0755));
  if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGroup) != 0 || ::setuid(NobodyUser) != 0)
    return "could not become nobody: " + std::string(std::strerror(errno));
  return folder / "Dravenquill.ini";
}

const TFault Faults[] = {
    {"FullFileSystem", FullFileSystem, &OldValues},
    {"FullFileSystemInPlace", FullFileSystemInPlace, &OldValues},
    {"FolderIsARegularFile", FolderIsARegularFile, &DefaultValues},
    {"SettingsFileIsAFolder", SettingsFileIsAFolder, &DefaultValues},
    {"ReadOnlyFile", ReadOnlyFile, &OldValues},
    {"FolderOfAnotherUser", FolderOfAnotherUser, &OldValues},
};

// Everything the child checks once the fault is in place.
std::string CheckRefusedWrite(const TFault &fault, const TTempFolder &folder) {
  const std::string path = fault.Arrange(folder);
  if (path.starts_with(SkipMark) || !path.starts_with(folder.Path))
    return path;
  std::string problems;
  const auto before = Snapshot(folder.Path);
  TIniFile ini(path);
  try {
    ini.WriteInteger(SettingsSection, Keys::Red, 1000000); // longer: the file must grow
    problems += "the write did not raise; ";
  } catch (const EIniFileException &error) {
    if (std::string(error.what()) != path + " に書き込めません")
      problems += "message: " + std::string(error.what()) + "; ";
  }
  if (Snapshot(folder.Path) != before)
    problems += "the folder changed; ";
  const std::string read = Describe(ReadSettings(ini));
  if (read != Describe(*fault.Expected))
    problems += "reads gave " + read + "; ";
  // A failed write must not keep the folder locked for the next one.
  const int folderFd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (folderFd >= 0 && ::flock(folderFd, LOCK_EX | LOCK_NB) != 0)
    problems += "the folder stays locked; ";
  if (folderFd >= 0)
    ::close(folderFd);
  return problems;
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TFault &fault, std::ostream *out) {
  *out << fault.Name;
}

class RefusedWrite : public ::testing::TestWithParam<TFault> {};

TEST_P(RefusedWrite, RaisesWithThePathAndKeepsTheOldFile) {
  TTempFolder folder;
  const std::string report = InChild([&] { return CheckRefusedWrite(GetParam(), folder); });
  if (report.starts_with(SkipMark))
    GTEST_SKIP() << report;
  EXPECT_EQ(report, "");
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedWrite, ::testing::ValuesIn(Faults),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

} // namespace
} // namespace dq::test
