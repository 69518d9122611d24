// A settings file that is a symbolic link is followed only when the link
// belongs to the user the program runs as (a dotfile manager's link) or to
// root, who can change any file anyway. Anyone else's link, in a folder others
// may write to, could point the program at the user's own files; reads and
// writes share this one rule, so such a file is neither read nor written, and
// nothing is made where the link points. Each link is opened itself, its owner
// and its text taken from that one descriptor, and the store opens the file at
// the end without following links, so no link can be swapped in between the
// check and the use.
//
// What stands at the end is held to the same rule, so that another user
// cannot hand the program a file of theirs (a program with the set-user-ID
// bit, say) to append settings to: a file of anyone but the user or root is
// used only where the folder lets the user replace it anyway, as in a group
// folder without the sticky bit. There the write replaces it with a file of
// the user's own; in a sticky folder such as /tmp it is neither read nor
// written.

#include "platform/linux/LinkAndOwnerRule.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace dq::platform {
namespace {

constexpr int MaxSymlinkDepth = 40;
constexpr std::size_t MaxLinkText = 4096; // PATH_MAX: no link's text is longer

std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFileName(const std::string &name) {
  return !name.empty() && name != "." && name != "..";
}

// A link the store may follow: one the user the program runs as made, or
// root, who needs no link to change any file. Root running the program
// follows only its own.
bool IsTrustedLink(const struct stat &link) {
  return link.st_uid == ::geteuid() || link.st_uid == 0;
}

} // namespace

bool MayUse(int folder, const struct stat &status) {
  const uid_t user = ::geteuid();
  if (status.st_uid == user || status.st_uid == 0)
    return true;
  struct stat folderStatus {};
  if (::fstat(folder, &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode))
    return false;
  const bool sticky = (folderStatus.st_mode & S_ISVTX) != 0;
  if (sticky && folderStatus.st_uid != user && user != 0)
    return false;
  return ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

namespace {

// The place the path ends at, when what stands there may be used.
std::optional<TPlace> Settled(TFd folder, std::string name, const struct stat &status) {
  if (!MayUse(folder.Get(), status)) {
    errno = EPERM;
    return std::nullopt;
  }
  return TPlace{std::move(folder), std::move(name), status.st_mode & S_IFMT};
}

} // namespace

std::optional<TPlace> PlaceOf(const std::string &path) {
  std::string name = NameOf(path);
  if (!IsFileName(name))
    return std::nullopt;
  TFd folder(RetryOnInterrupt(
      [&] { return ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (!folder.Valid())
    return std::nullopt;
  for (int depth = 0;; ++depth) {
    struct stat status {};
    if (::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT)
        return std::nullopt;
      return TPlace{std::move(folder), std::move(name), 0};
    }
    if (!S_ISLNK(status.st_mode))
      return Settled(std::move(folder), std::move(name), status);
    // A link: the one to follow is the one whose owner is checked here.
    const TFd entry(RetryOnInterrupt(
        [&] { return ::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    if (!entry.Valid() || ::fstat(entry.Get(), &status) != 0)
      return std::nullopt;
    if (!S_ISLNK(status.st_mode)) // replaced by a file since
      return Settled(std::move(folder), std::move(name), status);
    if (!IsTrustedLink(status)) {
      errno = EPERM;
      return std::nullopt;
    }
    if (depth == MaxSymlinkDepth) {
      errno = ELOOP;
      return std::nullopt;
    }
    std::string target(MaxLinkText, '\0');
    const ssize_t length = ::readlinkat(entry.Get(), "", target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
      return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    name = NameOf(target);
    if (!IsFileName(name))
      return std::nullopt;
    if (target.find('/') != std::string::npos) {
      // Relative to the link's own folder; an absolute text ignores it.
      folder = TFd(RetryOnInterrupt([&] {
        return ::openat(folder.Get(), FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      }));
      if (!folder.Valid())
        return std::nullopt;
    }
  }
}

} // namespace dq::platform
