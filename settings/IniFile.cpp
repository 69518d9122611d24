/*
 * Builds the integer and boolean operations on ReadString and WriteString, the two a derived class
 * must supply.
 */
#include "settings/IniFile.h"

#include "settings/IntegerText.h"

namespace dq {

std::int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key,
                                         std::int32_t defaultValue) {
  // Empty text does not parse, so a missing key and a malformed value both end in defaultValue.
  return ParseIntegerText(ReadString(section, key, "")).value_or(defaultValue);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key,
                                  std::int32_t value) {
  WriteString(section, key, IntegerToText(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
  // "2" and "-1" read as true; the word "true" is no integer and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, BoolToText(value));
}

std::string CannotWriteMessage(std::string_view path) {
  return std::string(path) + " に書き込めません";
}

} // namespace dq
