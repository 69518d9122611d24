#pragma once

#include <windows.h>

namespace dq {

// Moves dialog so its outer frame is centred over owner's, halves rounded
// toward zero; a left or top edge that would lie outside the work area of
// owner's monitor is moved right or down onto it. Right and bottom are not
// checked. Does nothing without an owner.
void PlaceOverOwner(HWND dialog, HWND owner);

// Gives dialog stay-on-top when owner has it: the dialog moves into the
// topmost band without moving, resizing or activating, and the owner keeps
// its place. Otherwise the dialog keeps the normal style.
void TakeStayOnTopFrom(HWND dialog, HWND owner);

// Shows the focus rectangle in dialog from the moment it opens, whether it
// was opened with the mouse or the keyboard, rather than only after the
// first key press as the system would. Posted, so it follows the dialog
// manager's own set-up of the cues.
void ShowFocusCues(HWND dialog);

} // namespace dq
