#pragma once

#include <string>
#include <string_view>

namespace dq {

// The settings file for a program file: the last character that is a dot or
// one of folderSeparators decides; a dot is dropped with everything after it,
// then ".ini" is appended. A dot in a folder name therefore never counts.
std::string SettingsPathFor(std::string_view programPath, std::string_view folderSeparators);

// The application title: the program file's name without its folder, cut
// before its first ".", every character after the first in lower case
// (ASCII letters; other characters stand as they are).
std::string ApplicationTitleFor(std::string_view programPath, std::string_view folderSeparators);

} // namespace dq
