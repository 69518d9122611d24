#pragma once

#include <QIcon>

namespace dq {

// The program's own icon, at 16, 24, 32, 48 and 256 px, compiled into the
// program: set it with QApplication::setWindowIcon. Needs no icon theme and no
// SVG support at run time; each size is decoded when asked for, not kept.
QIcon ApplicationIcon();

} // namespace dq
