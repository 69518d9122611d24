#pragma once

#include <QString>
#include <functional>
#include <string_view>

namespace dq {

// The error box's text for an exception message, by ErrorMessageText's rule.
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
