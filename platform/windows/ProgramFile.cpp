#include "platform/ProgramFile.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace dq::platform {
namespace {

// The longest path the system hands out, long-path prefix included.
constexpr DWORD LongestPath = 32768;

} // namespace

std::string RunningProgramPath() {
  // A path longer than MAX_PATH is read whole rather than cut, so a program
  // deep in a folder tree still finds the settings file beside it.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return Narrow(buffer);
    }
    if (buffer.size() >= LongestPath)
      return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string_view FolderSeparators() {
  return "\\:";
}

} // namespace dq::platform
