#include "platform/SettingsLocation.h"

#include "platform/ProgramFile.h"
#include "settings/SettingsPath.h"

namespace dq::platform {

// A Windows program keeps its settings beside itself wherever it was put, as
// users of a program without installer expect; there is no second place.
std::string SettingsFileFor(const std::string &programPath) {
  return SettingsPathFor(programPath, FolderSeparators());
}

// The file's folder is the program's own, which exists.
void PrepareSettingsFolder(const std::string &) {}

} // namespace dq::platform
