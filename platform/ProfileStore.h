#pragma once

#include <string>
#include <string_view>

namespace dq::platform {

// Reads the value text of key in section of the profile file at path.
// Returns false, leaving value untouched, when the file, the section or the
// key is missing or the file cannot be read. Never throws.
bool ReadProfileString(const std::string &path, std::string_view section, std::string_view key,
                       std::string &value);

// Sets key in section to value, creating the file, the section or the key as
// needed and keeping every other byte of the file. The file is replaced in one
// step, so it holds either the old or the new contents at every moment.
// Returns false when nothing was written (the old file then stands as it was).
bool WriteProfileString(const std::string &path, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace dq::platform
