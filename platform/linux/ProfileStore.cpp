// The profile store on Linux: file access only; what the bytes are is the
// profile-text engine's business (settings/ProfileText.h). Reads scan the file
// in chunks and stop at the answer; a write locks the folder, reads the whole
// file, and replaces it with a fully written and synced temporary file in the
// same folder.
//
// Reads and writes reach the file by one rule on symbolic links (PlaceOf, in
// SettingsFilePlace.h) and open it without following a link. Only regular
// files are read or written: a FIFO or a device under the settings file's name
// reads as missing, and a write to it is refused, without waiting on it.
//
// Files a write may leave: the settings file itself. The temporary file
// ".<name>.XXXXXX" is removed on every failure; only a crash between its
// creation and the rename can leave one behind, never a damaged settings file,
// and the next write of that file by the same user removes it.
//
// A folder that refuses the temporary file (no write permission, a read-only
// mount with the file bound writable into it) while the file itself is the
// user's, has no other name and may be written gets the same new bytes
// written over the file in place, as
// QSaveFile's direct-write fallback does; only the bytes from the first change
// on are written (only the changed ones when the length stays). That cannot be
// atomic: a failure puts the old bytes back, and only a crash, a power cut or
// a second failure while writing can leave the new text up to some point with
// the old after it. A full disk or any other failure of the temporary file is
// not worked around: the old file stays whole.
//
// The lock is taken on the folder itself, so it needs no lock file, works
// before the settings file exists and is not lost when the rename swaps the
// settings file's inode; closing the folder's descriptor releases it.

#include "platform/ProfileStore.h"

#include "platform/linux/SettingsFilePlace.h"
#include "settings/ProfileText.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dq::platform {
namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr auto LockPatience = std::chrono::seconds(5);
constexpr auto LockRetryPause = std::chrono::milliseconds(5);
constexpr int TempNameAttempts = 100;
constexpr std::size_t TempSuffixLength = 6;
constexpr std::string_view TempLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Removes the temporary file unless the rename has taken it.
class TTempFile {
public:
  TTempFile(int dirFd, std::string name) : DirFd(dirFd), Name(std::move(name)) {}
  TTempFile(const TTempFile &) = delete;
  TTempFile &operator=(const TTempFile &) = delete;
  ~TTempFile() {
    if (!Name.empty())
      ::unlinkat(DirFd, Name.c_str(), 0);
  }
  const std::string &GetName() const { return Name; }
  void Release() { Name.clear(); }

private:
  int DirFd;
  std::string Name;
};

// What a finished write changes: the file is a new inode, or has new times.
struct TFileMark {
  ino_t Inode = 0;
  timespec Modified{};
  timespec Changed{};

  bool operator==(const TFileMark &other) const {
    return Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
           Modified.tv_nsec == other.Modified.tv_nsec && Changed.tv_sec == other.Changed.tv_sec &&
           Changed.tv_nsec == other.Changed.tv_nsec;
  }
};

TFileMark MarkOf(int dirFd, const std::string &name) {
  struct stat status {};
  if (::fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return {};
  return {status.st_ino, status.st_mtim, status.st_ctim};
}

// The lock is polled, and a writer that loops can take it again before a
// waiter's next try; so patience runs out only while the file stands still,
// for a holder that keeps finishing writes is slow or busy, not stuck.
bool LockFolder(int dirFd, const std::string &name) {
  auto deadline = std::chrono::steady_clock::now() + LockPatience;
  TFileMark seen = MarkOf(dirFd, name);
  while (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR)
      return false;
    const auto now = std::chrono::steady_clock::now();
    if (const TFileMark mark = MarkOf(dirFd, name); mark != seen) {
      seen = mark;
      deadline = now + LockPatience;
    } else if (now > deadline) {
      return false;
    }
    std::this_thread::sleep_for(LockRetryPause);
  }
  return true;
}

bool IsTempName(std::string_view entry, const std::string &name) {
  const std::size_t prefixLength = name.size() + 2;
  if (entry.size() != prefixLength + TempSuffixLength || entry[0] != '.' ||
      entry.substr(1, name.size()) != name || entry[prefixLength - 1] != '.')
    return false;
  return entry.substr(prefixLength).find_first_not_of(TempLetters) == std::string_view::npos;
}

// Removes temporary files of this settings file that a writer of this user
// killed before its rename left behind. Only a lock holder has a live one, so
// under the lock every such file is a leftover; one is never brought back,
// for it may hold a write cut short. Another user's file of such a name, in a
// folder shared with them, is theirs, and stays.
void RemoveLeftoverTemps(int dirFd, const std::string &name) {
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0)
    return;
  DIR *const folder = ::fdopendir(listFd);
  if (folder == nullptr) {
    ::close(listFd);
    return;
  }
  const uid_t user = ::geteuid();
  while (const dirent *entry = ::readdir(folder)) {
    struct stat status {};
    if (IsTempName(entry->d_name, name) &&
        ::fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == user)
      ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(folder);
}

// Opens a regular file for reading without blocking on a FIFO or device, and
// without following a link put in its place since PlaceOf looked; a file put
// there since by a user it may not take from (MayUse) is refused as well.
int OpenRegular(int dirFd, const char *name) {
  const int fd = RetryOnInterrupt([&] {
    return ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  });
  struct stat status {};
  if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  if (fd >= 0 && !MayUse(dirFd, status)) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

bool ReadAll(int fd, std::string &bytes) {
  std::string chunk(ChunkSize, '\0');
  for (;;) {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, chunk.data(), chunk.size()); });
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = RetryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (put <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Creates ".<name>.XXXXXX" beside the settings file with mode, under the
// process umask (or a default ACL of the folder): never wider than mode.
int CreateTemp(int dirFd, const std::string &name, mode_t mode, std::string &tempName) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, TempLetters.size() - 1);
  for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
    tempName = "." + name + ".";
    for (std::size_t i = 0; i < TempSuffixLength; ++i)
      tempName += TempLetters[pick(random)];
    const int fd = RetryOnInterrupt([&] {
      return ::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    });
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

bool WriteAt(int fd, std::size_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = RetryOnInterrupt(
        [&] { return ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
    if (put <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
    offset += static_cast<std::size_t>(put);
  }
  return true;
}

// Puts bytes at offset, ends the file at size when resize, and syncs it.
bool PutInPlace(int fd, std::size_t offset, std::string_view bytes, std::size_t size, bool resize) {
  return WriteAt(fd, offset, bytes) &&
         (!resize || ::ftruncate(fd, static_cast<off_t>(size)) == 0) &&
         RetryOnInterrupt([&] { return ::fsync(fd); }) == 0;
}

// Why a temporary file could not be made: the folder's permissions or mount,
// which the file itself need not share.
bool FolderRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Writes newBytes over the file in place. The file must still be the one whose
// bytes were read; on a failure the old bytes are written back. Only a file of
// the user's own with no other name is written through: another name of it
// may be any file of the user's (~/.bashrc, linked here by someone who may
// write this folder), and another user's file is theirs to change.
bool WriteOver(int dirFd, const std::string &name, const struct stat &oldStatus,
               std::string_view oldBytes, std::string_view newBytes) {
  TFd file(RetryOnInterrupt([&] {
    return ::openat(dirFd, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  }));
  struct stat status {};
  if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_dev != oldStatus.st_dev || status.st_ino != oldStatus.st_ino ||
      status.st_uid != ::geteuid() || status.st_nlink != 1)
    return false;
  const TProfileEdit edit = ProfileEditBetween(oldBytes, newBytes);
  const bool resize = edit.NewSize != edit.OldSize;
  if (PutInPlace(file.Get(), edit.Offset, edit.Bytes, edit.NewSize, resize))
    return true;
  // The usual causes (a full disk, a size limit) do not stop the old bytes,
  // which fit where they were.
  PutInPlace(file.Get(), edit.Offset, edit.OldBytes, edit.OldSize, resize);
  return false;
}

bool WriteLocked(int dirFd, const std::string &name, std::string_view section, std::string_view key,
                 std::string_view value) {
  RemoveLeftoverTemps(dirFd, name);
  std::string oldBytes;
  std::optional<struct stat> oldStatus;
  {
    TFd old(OpenRegular(dirFd, name.c_str()));
    if (!old.Valid() && errno != ENOENT)
      return false;
    if (old.Valid()) {
      struct stat status {};
      if (::fstat(old.Get(), &status) != 0 || !ReadAll(old.Get(), oldBytes))
        return false;
      oldStatus = status;
    }
  }
  // The rename needs only the folder's permission, so the file's own must be
  // checked here. Root passes access() on any file, hence the owner bit too:
  // a file set read-only is not changed by anyone.
  if (oldStatus && ((oldStatus->st_mode & S_IWUSR) == 0 ||
                    ::faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0))
    return false;

  const std::optional<std::string> newBytes = SetProfileValue(oldBytes, section, key, value);
  if (!newBytes)
    return false;

  // The temporary file is made with the old file's read and write bits under
  // the umask (a new file: 0666 under the umask, as any saved file), so the
  // new text is never open to more users than the old one was. A settings
  // file is never a program: set-user-ID, set-group-ID, sticky and execute
  // bits are not carried over, so a file someone else put here as a program
  // does not come back as one of the user's.
  std::string tempName;
  const mode_t mode = oldStatus ? oldStatus->st_mode & 0666 : 0666;
  TFd temp(CreateTemp(dirFd, name, mode, tempName));
  if (!temp.Valid())
    return FolderRefusesNewFiles(errno) && oldStatus &&
           WriteOver(dirFd, name, *oldStatus, oldBytes, *newBytes);
  TTempFile tempGuard(dirFd, tempName);
  if (oldStatus) {
    // Keeping the owner only works for root or within one's groups; when it
    // fails the file simply becomes the writer's, as any saved copy would.
    [[maybe_unused]] const int chownResult =
        ::fchown(temp.Get(), oldStatus->st_uid, oldStatus->st_gid);
  }
  if (!WriteAll(temp.Get(), *newBytes))
    return false;
  if (RetryOnInterrupt([&] { return ::fsync(temp.Get()); }) != 0 || !temp.Close())
    return false;
  if (::renameat(dirFd, tempName.c_str(), dirFd, name.c_str()) != 0)
    return false;
  tempGuard.Release();
  // The new contents are in place from here on; a failed folder sync only
  // weakens how well the rename survives a power cut, so it is not a failure.
  RetryOnInterrupt([&] { return ::fsync(dirFd); });
  return true;
}

} // namespace

bool ReadProfileString(const std::string &path, std::string_view section, std::string_view key,
                       std::string &value) {
  try {
    const std::optional<TPlace> place = PlaceOf(path);
    if (!place || place->Type != S_IFREG)
      return false;
    TFd file(OpenRegular(place->Folder.Get(), place->Name.c_str()));
    if (!file.Valid())
      return false;
    std::optional<std::string> found = ScanProfileValue(section, key, [&](std::span<char> buffer) {
      return static_cast<std::ptrdiff_t>(
          RetryOnInterrupt([&] { return ::read(file.Get(), buffer.data(), buffer.size()); }));
    });
    if (!found)
      return false;
    value = std::move(*found);
    return true;
  } catch (...) {
    return false; // out of memory on a huge line: the caller takes its default
  }
}

bool WriteProfileString(const std::string &path, std::string_view section, std::string_view key,
                        std::string_view value) {
  try {
    const std::optional<TPlace> place = PlaceOf(path);
    if (!place || (place->Type != 0 && place->Type != S_IFREG))
      return false;
    // The lock and the folder's sync need a descriptor that may read it.
    TFd folder(RetryOnInterrupt(
        [&] { return ::openat(place->Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.Valid() || !LockFolder(folder.Get(), place->Name))
      return false;
    return WriteLocked(folder.Get(), place->Name, section, key, value);
  } catch (...) {
    return false;
  }
}

} // namespace dq::platform
