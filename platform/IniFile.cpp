#include "platform/IniFile.h"

#include "platform/ProfileStore.h"
#include "platform/SettingsFileFacts.h"
#include "settings/ProfileText.h"

namespace dq {

TIniFile::TIniFile(std::string fileName) : Path(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultText) {
  std::string value;
  if (platform::ReadProfileString(Path, section, key, value)) {
    return value;
  }
  return ProfileDefaultValue(defaultText);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The user's settings folder comes into being with the first write, as the
  // file itself does.
  platform::PrepareSettingsFolder(Path);
  if (!platform::WriteProfileString(Path, section, key, value)) {
    throw EIniFileException(CannotWriteMessage(Path));
  }
}

} // namespace dq
