#include "settings/IniFile.h"

#include "platform/ProfileStore.h"
#include "platform/SettingsLocation.h"
#include "settings/IntegerText.h"
#include "settings/ProfileText.h"

namespace dq {

std::int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key,
                                         std::int32_t defaultValue) {
  return ParseIntegerText(ReadString(section, key, "")).value_or(defaultValue);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key,
                                  std::int32_t value) {
  WriteString(section, key, IntegerToText(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, BoolToText(value));
}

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

std::string CannotWriteMessage(std::string_view path) {
  return std::string(path) + " に書き込めません";
}

} // namespace dq
