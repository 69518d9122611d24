#include "platform/linux/XdgConfigFolder.h"

namespace dq::platform {

std::string UserConfigFolder(std::string_view xdgConfigHome, std::string_view home) {
  const auto withoutTrailingSlashes = [](std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
      path.remove_suffix(1);
    }
    return std::string(path);
  };
  // A relative XDG_CONFIG_HOME is invalid by the rule and must be ignored.
  if (xdgConfigHome.starts_with('/')) {
    return withoutTrailingSlashes(xdgConfigHome);
  }
  if (!home.starts_with('/')) {
    return {};
  }
  std::string folder = withoutTrailingSlashes(home);
  if (folder != "/") {
    folder += '/';
  }
  return folder + ".config";
}

} // namespace dq::platform
