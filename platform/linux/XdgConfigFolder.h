#pragma once

#include <string>
#include <string_view>

namespace dq::platform {

// The user's settings folder by the desktop's base-directory rule:
// xdgConfigHome when it is an absolute path, otherwise home + "/.config";
// empty when home is no absolute path either. Trailing slashes are dropped.
std::string UserConfigFolder(std::string_view xdgConfigHome, std::string_view home);

} // namespace dq::platform
