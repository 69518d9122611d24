#include "platform/ProgramFile.h"

#include <filesystem>
#include <system_error>

namespace dq::platform {

std::string RunningProgramPath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string_view FolderSeparators() {
  return "/";
}

} // namespace dq::platform
