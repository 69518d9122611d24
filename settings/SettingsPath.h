#pragma once

#include <string>
#include <string_view>

namespace dq {

// The settings file for a program file: the last character that is a dot or
// one of folderSeparators decides; a dot is dropped with everything after it,
// then ".ini" is appended. A dot in a folder name therefore never counts.
std::string SettingsPathFor(std::string_view programPath, std::string_view folderSeparators);

// Where an installed program keeps its settings, below the user's settings
// folder (XDG_CONFIG_HOME): one folder for every copy, one file per name. The
// build defines it once, for the program and for the documents that name it.
inline constexpr std::string_view UserSettingsFolderName = DQ_SETTINGS_FOLDER_NAME;

// The user's settings folder by the desktop's base-directory rule:
// xdgConfigHome when it is an absolute path, otherwise home + "/.config";
// empty when home is no absolute path either. Trailing slashes are dropped.
std::string UserConfigFolder(std::string_view xdgConfigHome, std::string_view home);

// The program's own folder below the user's settings folder.
std::string UserSettingsFolder(std::string_view userConfigFolder);

// What decides which of the two places holds the settings file.
struct TSettingsPlaceFacts {
  std::string BesideFile;              // SettingsPathFor the program file
  bool BesideFileExists = false;       // something exists under that name
  bool ProgramFolderWritable = false;  // the user may create files beside the program
  std::string UserConfigFolder;        // UserConfigFolder(); empty when unknown
  bool InstalledProgramFolder = false; // the program lies where installations put programs
};

// A program in an installed program folder is installed, whoever runs it,
// root included. Any other copy is portable when its file exists beside it or
// its folder can be written, and keeps its file there; otherwise it counts as
// installed too. An installed program uses the file of the same name in
// UserSettingsFolder; without a user settings folder the file stays beside
// the program.
std::string ChooseSettingsFile(const TSettingsPlaceFacts &facts, std::string_view folderSeparators);

// The application title: the program file's name without its folder, cut
// before its first ".", every character after the first in lower case
// (ASCII letters; other characters stand as they are).
std::string ApplicationTitleFor(std::string_view programPath, std::string_view folderSeparators);

} // namespace dq
