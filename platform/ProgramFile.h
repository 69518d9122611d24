#pragma once

#include <string>
#include <string_view>

namespace dq::platform {

// Full path of the running program file, links resolved; empty when the
// system cannot tell.
std::string RunningProgramPath();

// Characters that end a folder name in this system's paths.
std::string_view FolderSeparators();

} // namespace dq::platform
