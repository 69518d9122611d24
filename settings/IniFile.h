#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dq {

// Raised when a value could not be written to the settings file. The message
// is "<full path> に書き込めません".
class EIniFileException : public std::runtime_error {
public:
  explicit EIniFileException(const std::string &message) : std::runtime_error(message) {}
};

// Sectioned key-value settings. The typed operations are defined once here on
// top of the two text primitives.
class TCustomIniFile {
public:
  virtual ~TCustomIniFile() = default;

  // The value text of the key, or defaultText when the file, the section or
  // the key is missing or unreadable. Never throws.
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultText) = 0;
  // Sets the key to value in the file before returning; throws
  // EIniFileException when the value was not written.
  virtual void WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;

  // ReadString with an empty default, read as an integer; defaultValue when
  // the text is no valid integer. Never throws.
  virtual std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue);
  // WriteString with the decimal text of value.
  virtual void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  // ReadInteger with default 1 or 0; true exactly when the integer is not 0.
  virtual bool ReadBool(std::string_view section, std::string_view key, bool defaultValue);
  // WriteString with "1" or "0".
  virtual void WriteBool(std::string_view section, std::string_view key, bool value);
};

// The message of the exception raised when path could not be written.
std::string CannotWriteMessage(std::string_view path);

} // namespace dq
