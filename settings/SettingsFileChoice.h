#pragma once

// Which file holds a program's settings: the one beside the program (a
// portable copy) or the one in the user's settings folder. The rule is the
// same on every system; each system gathers the facts it decides by
// (platform/SettingsFileFacts.h).

#include <string>
#include <string_view>

namespace dq {

// The settings file for a program file: the last character that is a dot or
// one of folderSeparators decides; a dot is dropped with everything after it,
// then ".ini" is appended. A dot in a folder name therefore never counts.
std::string SettingsPathFor(std::string_view programPath, std::string_view folderSeparators);

// The program's own folder below the user's settings folder: one folder for
// every copy, one file per name. The build defines it once per system, for
// the program and for the documents that name it.
inline constexpr std::string_view UserSettingsFolderName = DQ_SETTINGS_FOLDER_NAME;

// The program's own folder below userFolder, joined with the first of
// folderSeparators.
std::string UserSettingsFolder(std::string_view userFolder, std::string_view folderSeparators);

// What decides which of the two places holds the settings file.
struct TSettingsPlaceFacts {
  std::string BesideFile;              // SettingsPathFor the program file
  bool BesideFileExists = false;       // a file there that the user may take settings from
  bool ProgramFolderWritable = false;  // the user may create files beside the program
  std::string UserFolder;              // the user's settings folder; empty when unknown
  bool InstalledProgramFolder = false; // the system counts the program's folder as installed
};

// A program in an installed program folder is installed, whoever runs it.
// Any other copy is portable when its file exists beside it or its folder can
// be written, and keeps its file there; otherwise it counts as installed too.
// An installed program uses the file of the same name in UserSettingsFolder;
// without a user settings folder the file stays beside the program.
std::string ChooseSettingsFile(const TSettingsPlaceFacts &facts, std::string_view folderSeparators);

} // namespace dq
