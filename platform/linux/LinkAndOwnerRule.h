#pragma once

// The Linux settings store's rule on whose files and links it opens: where a
// settings path leads when only the user's own and root's links are followed,
// and whether what stands there may be used; with the descriptor handling it
// shares with the store.

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace dq::platform {

// Owns a file descriptor; -1 holds none.
class TFd {
public:
  explicit TFd(int fd) : Fd(fd) {}
  TFd(const TFd &) = delete;
  TFd &operator=(const TFd &) = delete;
  TFd(TFd &&other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
  TFd &operator=(TFd &&other) noexcept {
    if (this != &other) {
      if (Fd >= 0)
        ::close(Fd);
      Fd = std::exchange(other.Fd, -1);
    }
    return *this;
  }
  ~TFd() {
    if (Fd >= 0)
      ::close(Fd);
  }
  int Get() const { return Fd; }
  bool Valid() const { return Fd >= 0; }
  // Closes now and reports whether the close succeeded (it can carry a late write error).
  bool Close() {
    const int fd = Fd;
    Fd = -1;
    return ::close(fd) == 0;
  }

private:
  int Fd;
};

// Repeats a system call that a signal interrupted.
template <typename Call> auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Where a settings path leads: the folder that holds the file, opened for
// lookups only, and the file's name in it, which was no link when looked at.
struct TPlace {
  TFd Folder;
  std::string Name;
  mode_t Type = 0; // the file's type bits; 0 when nothing has that name yet
};

// Whether what stands at a settings file's place (status, from lstat or from
// fstat of an opened descriptor) in folder may be read and replaced: it is
// the user's own (effective user) or root's, or the folder would let the user
// replace it anyway (the user may write the folder, and it is not sticky, or
// it is the user's own). Anything else is another user's, put where the user
// looks for settings.
bool MayUse(int folder, const struct stat &status);

// Follows symbolic links in the path's last part to the end, so a write
// replaces the link's target and keeps the link; a dangling link leads to the
// name it holds. Only links that belong to the user the program runs as
// (effective user) or to root are followed, and what stands at the end must
// pass MayUse. Folders inside the path and inside a link's text are the
// kernel's to resolve. Empty when a link or the file belongs to anyone else
// (errno EPERM), on a loop (ELOOP), or when the path leads nowhere a file
// could be.
std::optional<TPlace> PlaceOf(const std::string &path);

} // namespace dq::platform
