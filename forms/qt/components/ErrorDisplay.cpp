/*
 * Turns exception messages into box text and shows errors through a replaceable presenter, or
 * through a modal critical box while none is set.
 */
#include "forms/qt/components/ErrorDisplay.h"

#include "forms/qt/components/FocusRing.h"
#include "forms/qt/components/WindowIcon.h"
#include "settings/ErrorText.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace dq {

namespace {

void ShowCriticalBox(const QString &text, const QString &caption) {
  // Owned by the window in front so it stays above a stay-on-top main window.
  QWidget *owner = QApplication::activeModalWidget();
  // With no modal dialog open the active window serves; if the program has none either, owner
  // stays null and the box has no parent.
  if (owner == nullptr) {
    owner = QApplication::activeWindow();
  }
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
  TFocusRing::Attach(box);
  GiveWindowIcon(box);
  box.exec();
}

TErrorBoxPresenter &Presenter() {
  static TErrorBoxPresenter presenter;
  return presenter;
}

} // namespace

QString ErrorBoxText(std::string_view message) {
  // fromStdString reads the bytes as UTF-8.
  return QString::fromStdString(ErrorMessageText(message));
}

TErrorBoxPresenter SetErrorBoxPresenter(TErrorBoxPresenter presenter) {
  return std::exchange(Presenter(), std::move(presenter));
}

void ShowErrorBox(const QString &text, const QString &caption) {
  if (Presenter()) {
    Presenter()(text, caption);
  } else {
    ShowCriticalBox(text, caption);
  }
}

} // namespace dq
