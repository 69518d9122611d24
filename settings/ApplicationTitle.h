#pragma once

#include <string>
#include <string_view>

namespace dq {

// The application title: the program file's name without its folder, cut
// before its first ".", every character after the first in lower case
// (ASCII letters; other characters stand as they are).
std::string ApplicationTitleFor(std::string_view programPath, std::string_view folderSeparators);

} // namespace dq
