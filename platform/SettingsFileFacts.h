#pragma once

// What this system tells about the places a settings file may have: whether
// the file beside the program may be used, whether the program's folder takes
// new files, where the user's settings folder is. The choice between them is
// the portable rule (settings/SettingsFileChoice.h).

#include <string>

namespace dq::platform {

// The settings file the program uses, given its program file: this system's
// facts, gathered only as far as the rule needs them, and the rule applied.
std::string SettingsFileFor(const std::string &programPath);

// Makes the folders missing above settingsFile, before a write, where this
// system expects a program to create them (the user's settings folder); does
// nothing for any other file and never throws: a folder that cannot be made
// shows up as the write's own failure.
void PrepareSettingsFolder(const std::string &settingsFile);

} // namespace dq::platform
