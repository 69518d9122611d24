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
// needed and keeping every other byte of the file; the new bytes are what
// SetProfileValue (settings/ProfileText.h) makes of the old ones. Where the
// folder takes a new file, the file is replaced in one step, so it holds
// either the old or the new contents at every moment. Where the folder refuses
// one, or the new file could not be made like the old one, but the file is the
// user's own, has no other name and may be written, the same bytes are written
// over the file in place; should that fail, the old bytes are written back.
// Returns false when the value was not written: the old file then stands as it
// was (after an in-place failure: unless writing the old bytes back failed too).
bool WriteProfileString(const std::string &path, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace dq::platform
