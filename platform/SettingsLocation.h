#pragma once

#include <string>

namespace dq::platform {

// The settings file the program uses, given its program file.
std::string SettingsFileFor(const std::string &programPath);

// Makes the folders missing above settingsFile, before a write, where this
// system expects a program to create them (each with mode 0700); does nothing
// for any other file and never throws: a folder that cannot be made shows up
// as the write's own failure.
void PrepareSettingsFolder(const std::string &settingsFile);

} // namespace dq::platform
