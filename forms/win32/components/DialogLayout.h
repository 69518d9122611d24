#pragma once

#include <initializer_list>
#include <windows.h>

namespace dq {

// Lets each control of autoSized (labels, check boxes, buttons) grow to its
// text in the dialog's font, never shrink, keeping its place; then widens
// the dialog, when some control would reach past its right margin of
// marginUnits dialog units, and moves the controls of rightAnchored along so
// they keep their distance to the right edge. Layouts are designed for the
// shell font at 96 DPI; the fonts that stand in for it (a Japanese font on
// a Western system) are often wider.
void FitDialogToTexts(HWND dialog, std::initializer_list<int> autoSized,
                      std::initializer_list<int> rightAnchored, int marginUnits);

} // namespace dq
