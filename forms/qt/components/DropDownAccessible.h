#pragma once

namespace dq {

// From now on every drop-down list (a QComboBox that cannot be edited) tells
// screen readers its current item and each change of it. Qt 6.4's own account
// offers AT-SPI no selection, so Orca announces such a list with no value and
// stays silent as Up and Down change it. Here the list's current text is its
// text, which Orca reads as the value when the list takes focus, and each
// item is a child that takes the focus, for screen readers, while it is the
// current one: a change moves that focus, and the new item is spoken.
// Expanded, the list's popup speaks for itself as before.
void InstallDropDownAccessible();

} // namespace dq
