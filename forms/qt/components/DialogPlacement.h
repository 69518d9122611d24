#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <initializer_list>

class QDialog;
class QWidget;

namespace dq {

// The window flags of both dialogs: a fixed frame with a title and a close
// box, no minimise, maximise or help button.
Qt::WindowFlags DialogFrameFlags();

// Where a dialog's outer frame of frameSize goes: centred over ownerFrame,
// halves rounded toward zero; a left or top edge that would lie outside
// workArea is moved right or down onto it. Right and bottom are not checked.
QPoint OwnerCentredOrigin(const QRect &ownerFrame, const QSize &frameSize, const QRect &workArea);

// Moves dialog so its frame lies at OwnerCentredOrigin over owner's window on
// the screen that shows it. Until the dialog has been mapped its frame is
// taken to be as thick as the owner's.
void PlaceOverOwner(QWidget &dialog, const QWidget &owner);

// Gives dialog stay-on-top when the owner's window has it. The flag goes to
// the existing native window, which is neither hidden nor created anew.
void TakeStayOnTopFrom(QWidget &dialog, const QWidget *owner);

// Lets each widget of autoSized grow to its text, never shrink, keeping its
// place; then widens the dialog, when some widget would reach past its right
// margin, and moves the widgets of rightAnchored along so they keep their
// distance to the right edge. Fixes the dialog's size.
void FitDialogToTexts(QDialog &dialog, std::initializer_list<QWidget *> autoSized,
                      std::initializer_list<QWidget *> rightAnchored, int margin);

} // namespace dq
