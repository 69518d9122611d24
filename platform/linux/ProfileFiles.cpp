// The settings store's file calls on Linux. A path reaches its file by one
// rule on symbolic links and on whose files may be used (PlaceOf and MayUse,
// in LinkAndOwnerRule.h), and the file is opened without following a link.
// Only regular files are read or written: a FIFO or a device under the
// settings file's name reads as missing, and a write to it is refused,
// without waiting on it.
//
// The lock is taken on the folder itself, so it needs no lock file, works
// before the settings file exists and is not lost when the rename swaps the
// settings file's inode; closing the folder's descriptor releases it.

#include "platform/ProfileFiles.h"

#include "platform/TempNames.h"
#include "platform/linux/LinkAndOwnerRule.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dq::platform {
namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr auto LockPatience = std::chrono::seconds(5);
constexpr auto LockRetryPause = std::chrono::milliseconds(5);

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

// Opens a regular file for reading without blocking on a FIFO or device, and
// without following a link put in its place since PlaceOf looked; a file put
// there since by a user it may not take from (MayUse) is refused as well.
int OpenRegular(int dirFd, const char *name, struct stat &status) {
  const int fd = RetryOnInterrupt([&] {
    return ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  });
  if (fd < 0)
    return fd;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  if (!MayUse(dirFd, status)) {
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

// Why a temporary file could not be made: the folder's permissions or mount,
// which the file itself need not share.
bool FolderRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

struct TProfileFiles::TState {
  explicit TState(const std::string &path) : Place(PlaceOf(path)) {}
  TState(const TState &) = delete;
  TState &operator=(const TState &) = delete;
  // The temporary file goes before the folder's descriptor, and the lock
  // with it.
  ~TState() {
    if (!TempName.empty())
      ::unlinkat(Folder.Get(), TempName.c_str(), 0);
  }

  std::optional<TPlace> Place;
  TFd Folder{-1};  // the settings file's folder, readable: the lock, the sync
  TFd Reading{-1}; // the settings file, for ReadSome
  std::optional<struct stat> Old;
  TFd Temp{-1};
  std::string TempName; // while the temporary file is there
  TFd InPlace{-1};
};

TLineEnd NewFileLineEnd() {
  return TLineEnd::Lf;
}

TProfileFiles::TProfileFiles(const std::string &path) : State(std::make_unique<TState>(path)) {}

TProfileFiles::~TProfileFiles() = default;

bool TProfileFiles::OpenForReading() {
  if (!State->Place || State->Place->Type != S_IFREG)
    return false;
  struct stat status {};
  State->Reading = TFd(OpenRegular(State->Place->Folder.Get(), State->Place->Name.c_str(), status));
  return State->Reading.Valid();
}

std::ptrdiff_t TProfileFiles::ReadSome(std::span<char> buffer) {
  return RetryOnInterrupt(
      [&] { return ::read(State->Reading.Get(), buffer.data(), buffer.size()); });
}

bool TProfileFiles::Lock() {
  const std::optional<TPlace> &place = State->Place;
  if (!place || (place->Type != 0 && place->Type != S_IFREG))
    return false;
  // The lock and the folder's sync need a descriptor that may read it.
  State->Folder = TFd(RetryOnInterrupt(
      [&] { return ::openat(place->Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  return State->Folder.Valid() && LockFolder(State->Folder.Get(), place->Name);
}

void TProfileFiles::RemoveOwnLeftovers() {
  const int dirFd = State->Folder.Get();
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
    if (IsTempName<char>(entry->d_name, State->Place->Name) &&
        ::fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == user)
      ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(folder);
}

bool TProfileFiles::ReadOld(std::string &bytes, bool &exists) {
  const int dirFd = State->Folder.Get();
  const std::string &name = State->Place->Name;
  struct stat status {};
  TFd old(OpenRegular(dirFd, name.c_str(), status));
  exists = old.Valid();
  if (!exists)
    return errno == ENOENT;
  if (!ReadAll(old.Get(), bytes))
    return false;
  State->Old = status;
  // The rename needs only the folder's permission, so the file's own must be
  // checked here. Root passes access() on any file, hence the owner bit too:
  // a file set read-only is not changed by anyone.
  return (status.st_mode & S_IWUSR) != 0 &&
         ::faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

TTempOutcome TProfileFiles::MakeTemp(bool exists) {
  // Made with the old file's read and write bits under the umask (a new
  // file: 0666 under the umask, as any saved file), or a default ACL of the
  // folder, never wider: the new text is never open to more users than the
  // old one was. A settings file is never a program: set-user-ID,
  // set-group-ID, sticky and execute bits are not carried over, so a file
  // someone else put here as a program does not come back as the user's.
  const mode_t mode = exists ? State->Old->st_mode & 0666 : 0666;
  TTempNames<char> names(State->Place->Name);
  for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
    std::string name = names.Next();
    State->Temp = TFd(RetryOnInterrupt([&] {
      return ::openat(State->Folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      mode);
    }));
    if (State->Temp.Valid()) {
      State->TempName = std::move(name);
      break;
    }
    if (errno != EEXIST)
      return FolderRefusesNewFiles(errno) ? TTempOutcome::InPlace : TTempOutcome::Failed;
  }
  if (!State->Temp.Valid())
    return TTempOutcome::Failed;
  if (exists) {
    // Keeping the owner only works for root or within one's groups; when it
    // fails the file simply becomes the writer's, as any saved copy would.
    [[maybe_unused]] const int chownResult =
        ::fchown(State->Temp.Get(), State->Old->st_uid, State->Old->st_gid);
  }
  return TTempOutcome::Made;
}

bool TProfileFiles::WriteTemp(std::string_view bytes) {
  const int fd = State->Temp.Get();
  while (!bytes.empty()) {
    const ssize_t put = RetryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (put <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return RetryOnInterrupt([&] { return ::fsync(fd); }) == 0 && State->Temp.Close();
}

bool TProfileFiles::ReplaceWithTemp() {
  const int dirFd = State->Folder.Get();
  if (::renameat(dirFd, State->TempName.c_str(), dirFd, State->Place->Name.c_str()) != 0)
    return false;
  State->TempName.clear();
  // The new contents are in place from here on; a failed folder sync only
  // weakens how well the rename survives a power cut, so it is not a failure.
  RetryOnInterrupt([&] { return ::fsync(dirFd); });
  return true;
}

bool TProfileFiles::OpenInPlace() {
  // Another name of the file may be any file of the user's (~/.bashrc,
  // linked here by someone who may write this folder), and another user's
  // file is theirs to change.
  State->InPlace = TFd(RetryOnInterrupt([&] {
    return ::openat(State->Folder.Get(), State->Place->Name.c_str(),
                    O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  }));
  struct stat status {};
  return State->InPlace.Valid() && State->Old && ::fstat(State->InPlace.Get(), &status) == 0 &&
         S_ISREG(status.st_mode) && status.st_dev == State->Old->st_dev &&
         status.st_ino == State->Old->st_ino && status.st_uid == ::geteuid() &&
         status.st_nlink == 1;
}

bool TProfileFiles::PutInPlace(std::size_t offset, std::string_view bytes, std::size_t size,
                               bool resize) {
  const int fd = State->InPlace.Get();
  return WriteAt(fd, offset, bytes) &&
         (!resize || ::ftruncate(fd, static_cast<off_t>(size)) == 0) &&
         RetryOnInterrupt([&] { return ::fsync(fd); }) == 0;
}

bool TProfileFiles::CloseInPlace() {
  return State->InPlace.Close();
}

} // namespace dq::platform
