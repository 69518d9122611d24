#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace dq {

// What the dialogs do to the desktop beyond their own windows: a sound, a web
// address handed on, a warning box. Each goes through a replaceable action so
// tests can record it instead of beeping, starting a browser or blocking.

// Sounds the refusal of a keystroke.
using TBeeper = std::function<void()>;
// Hands url to the desktop's default handler; true when it was taken.
using TUrlOpener = std::function<bool(const QUrl &url)>;
// Shows text in a warning box with one OK button, owned by owner and captioned
// caption. Returns when the user has closed it.
using TWarningPresenter =
    std::function<void(QWidget *owner, const QString &text, const QString &caption)>;

// Each setter replaces its action and returns the one in force before; an
// empty action brings back the desktop's own (QApplication::beep,
// QDesktopServices::openUrl, a modal QMessageBox::warning).
TBeeper SetBeeper(TBeeper beeper);
TUrlOpener SetUrlOpener(TUrlOpener opener);
TWarningPresenter SetWarningPresenter(TWarningPresenter presenter);

// Runs the action in force.
void Beep();
bool OpenUrl(const QUrl &url);
void ShowWarningBox(QWidget *owner, const QString &text, const QString &caption);

} // namespace dq
