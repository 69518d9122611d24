/*
 * Works out by string handling alone where the settings file lies and what title the program has;
 * looking at the disk and the environment is left to the caller. The caller fills
 * TSettingsPlaceFacts, with SettingsPathFor and UserConfigFolder supplying its two paths, and
 * ChooseSettingsFile turns those facts into one path. The user folder functions assume "/", while
 * the others search for any character of folderSeparators.
 */
#include "settings/SettingsPath.h"

namespace dq {

std::string SettingsPathFor(std::string_view programPath, std::string_view folderSeparators) {
  std::string path(programPath);
  // In "/a.b/prog" the slash is found last, so nothing is cut and the result is "/a.b/prog.ini".
  const std::size_t last = path.find_last_of(std::string(folderSeparators) + '.');
  if (last != std::string::npos && path[last] == '.') {
    path.erase(last);
  }
  return path + ".ini";
}

std::string UserConfigFolder(std::string_view xdgConfigHome, std::string_view home) {
  const auto withoutTrailingSlashes = [](std::string_view path) {
    // Stopping at one character keeps the root "/" from becoming empty.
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
  // The root already ends in its slash; another would give "//.config".
  if (folder != "/") {
    folder += '/';
  }
  return folder + ".config";
}

std::string UserSettingsFolder(std::string_view userConfigFolder) {
  std::string folder(userConfigFolder);
  if (!folder.ends_with('/')) {
    folder += '/';
  }
  return folder.append(UserSettingsFolderName);
}

std::string ChooseSettingsFile(const TSettingsPlaceFacts &facts,
                               std::string_view folderSeparators) {
  const bool portable =
      !facts.InstalledProgramFolder && (facts.BesideFileExists || facts.ProgramFolderWritable);
  if (portable || facts.UserConfigFolder.empty()) {
    return facts.BesideFile;
  }
  const std::size_t folderEnd = facts.BesideFile.find_last_of(folderSeparators);
  const std::string_view name =
      std::string_view(facts.BesideFile).substr(folderEnd == std::string::npos ? 0 : folderEnd + 1);
  return UserSettingsFolder(facts.UserConfigFolder) + '/' + std::string(name);
}

std::string ApplicationTitleFor(std::string_view programPath, std::string_view folderSeparators) {
  const std::size_t folderEnd = programPath.find_last_of(folderSeparators);
  std::string_view name =
      folderEnd == std::string_view::npos ? programPath : programPath.substr(folderEnd + 1);
  // Without a dot, find gives npos and the whole name stays; a name that starts with a dot gives
  // an empty title.
  name = name.substr(0, name.find('.'));

  std::string title(name);
  // The first character stays as it is, however many bytes it takes.
  std::size_t first = title.empty() ? 0 : 1;
  // Bytes of the form 10xxxxxx continue a UTF-8 character: in "ÉCRAN" first moves from 1 to 2.
  while (first < title.size() && (static_cast<unsigned char>(title[first]) & 0xC0) == 0x80) {
    ++first;
  }
  for (std::size_t i = first; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') {
      title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
  }
  return title;
}

} // namespace dq
