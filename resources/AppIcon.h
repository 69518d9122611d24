#pragma once

#include <QIcon>

namespace dq {

// The program's own icon, at 16, 24, 32, 48 and 256 px, compiled into the
// program. Needs no icon theme and no SVG support at run time; each size is
// decoded when asked for, not kept.
QIcon ApplicationIcon();

// The same images up to 48 px, for the program's windows: X11 copies every
// size of a window's icon into a property of the window, which the window
// manager reads as the window maps, so the 256 px image (256 KiB) stays out.
QIcon WindowIcon();

} // namespace dq
