#include "forms/qt/components/WindowIcon.h"

#include "resources/AppIcon.h"

#include <QWidget>
#include <QWindow>

namespace dq {

void GiveWindowIcon(QWidget &window) {
  static_cast<void>(window.winId()); // makes the native window, unmapped
  if (QWindow *handle = window.windowHandle()) {
    handle->setIcon(WindowIcon());
  }
}

} // namespace dq
