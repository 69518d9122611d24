#pragma once

#include "settings/IniFile.h"

#include <string>
#include <string_view>

namespace dq {

// The settings object over one settings file, through this system's profile
// store (platform/ProfileStore.h). Holds only the path: every call is one separate
// access to the file, so changes made by others are seen at the next read.
class TIniFile : public TCustomIniFile {
public:
  // Remembers the path; touches nothing on disk.
  explicit TIniFile(std::string fileName);

  const std::string &FileName() const { return Path; }

  // The value as the profile text rules read it (settings/ProfileText.h); a
  // default stands without trailing blanks and is cut like a value.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultText) override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;

private:
  std::string Path;
};

} // namespace dq
