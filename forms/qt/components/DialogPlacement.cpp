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
  QSize frameSize = dialog.frameGeometry().size();
  if (!dialog.testAttribute(Qt::WA_WState_Visible) && frameSize == dialog.size()) {
    frameSize += ownerFrame.size() - ownerWindow.size();
  }
  const QScreen *screen = ownerWindow.screen();
  const QRect workArea = screen != nullptr ? screen->availableGeometry() : ownerFrame;
  dialog.move(OwnerCentredOrigin(ownerFrame, frameSize, workArea));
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
