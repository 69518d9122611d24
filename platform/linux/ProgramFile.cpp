#include "platform/ProgramFile.h"

#include <unistd.h>

namespace dq::platform {

std::string RunningProgramPath() {
  // readlink() rather than std::filesystem: the program uses no other part
  // of it, and its code would only add to the pages every start touches.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
      return {};
    }
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2); // it may have been cut: try again with more room
  }
}

std::string_view FolderSeparators() {
  return "/";
}

} // namespace dq::platform
