#include "forms/qt/components/DialogPlacement.h"

#include <QDialog>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace dq {

Qt::WindowFlags DialogFrameFlags() {
  return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QPoint OwnerCentredOrigin(const QRect &ownerFrame, const QSize &frameSize, const QRect &workArea) {
  // Integer division truncates toward zero, as the halves are meant to.
  int x = ownerFrame.left() + (ownerFrame.width() - frameSize.width()) / 2;
  int y = ownerFrame.top() + (ownerFrame.height() - frameSize.height()) / 2;
  x = std::max(x, workArea.left());
  y = std::max(y, workArea.top());
  return {x, y};
}

void PlaceOverOwner(QWidget &dialog, const QWidget &owner) {
  const QWidget &ownerWindow = *owner.window();
  const QRect ownerFrame = ownerWindow.frameGeometry();
  // A dialog not yet mapped has no frame; the window manager will give it
  // one, as a rule as thick as the owner's.
  const bool framed = dialog.frameGeometry() != dialog.geometry();
  const QSize frameSize = framed
                              ? dialog.frameGeometry().size()
                              : dialog.size() + (ownerFrame.size() - ownerWindow.geometry().size());
  const QScreen *screen = ownerWindow.screen();
  const QRect workArea = screen != nullptr ? screen->availableGeometry() : ownerFrame;
  const QPoint origin = OwnerCentredOrigin(ownerFrame, frameSize, workArea);
  dialog.move(origin);
  // Until it is mapped, move() places the client area, and the window
  // manager builds the frame around it where it stands (static gravity), or,
  // as i3 does, puts the frame there. Asking for the frame's position instead
  // (north-west gravity) puts the frame at origin under either kind. move()
  // first, so the widget and its window agree and showing keeps the request.
  if (QWindow *handle = dialog.windowHandle(); handle != nullptr && !framed) {
    handle->setFramePosition(origin);
  }
}

void TakeStayOnTopFrom(QWidget &dialog, const QWidget *owner) {
  if (owner == nullptr || !owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    return;
  }
  const Qt::WindowFlags flags = dialog.windowFlags() | Qt::WindowStaysOnTopHint;
  // setWindowFlags() would hide the window and create it again.
  dialog.overrideWindowFlags(flags);
  if (QWindow *handle = dialog.windowHandle()) {
    handle->setFlags(flags);
  }
}

void FitDialogToTexts(QDialog &dialog, std::initializer_list<QWidget *> autoSized,
                      std::initializer_list<QWidget *> rightAnchored, int margin) {
  for (QWidget *widget : autoSized) {
    widget->resize(widget->size().expandedTo(widget->sizeHint()));
  }
  int rightmost = 0;
  for (const QObject *child : dialog.children()) {
    if (const auto *widget = qobject_cast<const QWidget *>(child); widget && !widget->isWindow()) {
      rightmost = std::max(rightmost, widget->geometry().right() + 1);
    }
  }
  const int growth = std::max(0, rightmost + margin - dialog.width());
  for (QWidget *widget : rightAnchored) {
    widget->move(widget->x() + growth, widget->y());
  }
  dialog.setFixedSize(dialog.width() + growth, dialog.height());
}

} // namespace dq
