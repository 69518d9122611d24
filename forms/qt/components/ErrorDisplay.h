#pragma once

#include <QString>
#include <functional>
#include <string_view>

namespace dq {

// The error box's text for an exception message: the message, with "."
// appended when it is not empty and its last character's code is above that
// of ".". Works on UTF-8 bytes: a multi-byte character's last byte is always
// above ".", as is the character itself.
QString ErrorBoxText(std::string_view message);

// Shows one error: text in a box captioned caption. Returns when the user has
// closed it.
using TErrorBoxPresenter = std::function<void(const QString &text, const QString &caption)>;

// Replaces the way errors are shown (tests record them instead) and returns
// the one in force before. An empty presenter brings back the modal box.
TErrorBoxPresenter SetErrorBoxPresenter(TErrorBoxPresenter presenter);

// Shows text through the presenter in force; by default a modal critical
// message box with one OK button over the active window.
void ShowErrorBox(const QString &text, const QString &caption);

} // namespace dq
