#pragma once

class QWidget;

namespace dq {

// Gives window, a top-level widget not yet shown, the program's window icon,
// written to the window system once: its native window is made first, with
// no icon, and then given it. Qt writes the icon of a window made while one
// is in reach (its own, a parent widget's or the application's) twice, as
// the native window is made and again as the widget's own, and the window
// manager reads it each time; so the icon goes to the native window alone,
// where no other window inherits it, and menus and tool tips carry none.
void GiveWindowIcon(QWidget &window);

} // namespace dq
