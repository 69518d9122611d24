#pragma once

#include <QApplication>
#include <exception>
#include <utility>

namespace dq {

// The application object. Its error display reports any exception that
// escapes an event handler, so no exception unwinds through Qt and the
// program runs on after the report.
class TApplication : public QApplication {
  Q_OBJECT

public:
  TApplication(int &argc, char **argv);

  // Dispatches as QApplication does; an escaping exception is shown instead.
  bool notify(QObject *receiver, QEvent *event) override;

  // The program file's name without folder, cut before its first ".", the
  // rest after the first character in lower case: the caption of every
  // message box the program shows.
  static QString Title();
};

// The error display: a modal critical box with the exception's message (with
// the "." rule of ErrorBoxText) and the application title as caption.
void ShowException(const std::exception &error);

// The error display for an exception that is no std::exception.
void ShowUnknownException();

// Runs one handler at a Qt boundary (a slot, a timer tick, window creation):
// an exception escaping it goes to the error display and no further.
template <typename THandler> void RunHandler(THandler &&handler) {
  try {
    std::forward<THandler>(handler)();
  } catch (const std::exception &error) {
    ShowException(error);
  } catch (...) {
    ShowUnknownException();
  }
}

} // namespace dq
