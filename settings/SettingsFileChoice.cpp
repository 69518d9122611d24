/*
 * Builds settings paths purely from strings and already gathered facts, with no disk access;
 * ChooseSettingsFile falls back on UserSettingsFolder when the copy is not portable.
 */
#include "settings/SettingsFileChoice.h"

namespace dq {

std::string SettingsPathFor(std::string_view programPath, std::string_view folderSeparators) {
  std::string path(programPath);
  // With "/" as separator, "/opt/a.b/prog" stops at the last slash, so the folder's dot survives
  // and the result is "/opt/a.b/prog.ini".
  const std::size_t last = path.find_last_of(std::string(folderSeparators) + '.');
  if (last != std::string::npos && path[last] == '.') {
    path.erase(last);
  }
  return path + ".ini";
}

std::string UserSettingsFolder(std::string_view userFolder, std::string_view folderSeparators) {
  std::string folder(userFolder);
  // folderSeparators must hold at least one character for front(); a separator already ending the
  // folder is not doubled.
  if (folder.empty() || folderSeparators.find(folder.back()) == std::string_view::npos) {
    folder += folderSeparators.front();
  }
  return folder.append(UserSettingsFolderName);
}

std::string ChooseSettingsFile(const TSettingsPlaceFacts &facts,
                               std::string_view folderSeparators) {
  const bool portable =
      !facts.InstalledProgramFolder && (facts.BesideFileExists || facts.ProgramFolderWritable);
  if (portable || facts.UserFolder.empty()) {
    return facts.BesideFile;
  }
  const std::size_t folderEnd = facts.BesideFile.find_last_of(folderSeparators);
  // A BesideFile without any separator is taken whole as the name.
  const std::string_view name =
      std::string_view(facts.BesideFile).substr(folderEnd == std::string::npos ? 0 : folderEnd + 1);
  return UserSettingsFolder(facts.UserFolder, folderSeparators) + folderSeparators.front() +
         std::string(name);
}

} // namespace dq
