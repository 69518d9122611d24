/*
 * Routes a beep, a web address and a warning box through one shared set of replaceable functions;
 * an empty one, as at the start, falls through to Qt's own behaviour.
 */
#include "forms/qt/components/DesktopActions.h"

#include "forms/qt/components/FocusRing.h"
#include "forms/qt/components/WindowIcon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <utility>

namespace dq {

namespace {

struct TActions {
  TBeeper Beeper;
  TUrlOpener Opener;
  TWarningPresenter Presenter;
};

TActions &Actions() {
  // Built on the first call, so a setter can run even during static initialisation.
  static TActions actions;
  return actions;
}

} // namespace

TBeeper SetBeeper(TBeeper beeper) {
  return std::exchange(Actions().Beeper, std::move(beeper));
}

TUrlOpener SetUrlOpener(TUrlOpener opener) {
  return std::exchange(Actions().Opener, std::move(opener));
}

TWarningPresenter SetWarningPresenter(TWarningPresenter presenter) {
  return std::exchange(Actions().Presenter, std::move(presenter));
}

void Beep() {
  if (Actions().Beeper) {
    Actions().Beeper();
  } else {
    QApplication::beep();
  }
}

bool OpenUrl(const QUrl &url) {
  if (Actions().Opener) {
    return Actions().Opener(url);
  }
  return QDesktopServices::openUrl(url);
}

void ShowWarningBox(QWidget *owner, const QString &text, const QString &caption) {
  if (Actions().Presenter) {
    Actions().Presenter(owner, text, caption);
    return;
  }
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
  // The ring goes on before exec(), which returns only once the box is closed; owned by the box,
  // it is destroyed with it.
  TFocusRing::Attach(box);
  GiveWindowIcon(box);
  box.exec();
}

} // namespace dq
