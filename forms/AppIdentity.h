#pragma once

namespace dq {

// The program's reverse-DNS id: the desktop file name handed to Qt, the name
// of the installed .desktop file (without ".desktop") and the AppStream id.
// Docks match taskbar progress to the program by it; the build defines it
// once for all of these.
inline constexpr char DesktopFileName[] = DQ_APP_ID;

} // namespace dq
