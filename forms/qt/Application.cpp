/*
 * Catches what escapes Qt's event dispatch and turns it into an error box captioned with the
 * program's title.
 */
#include "forms/qt/Application.h"

#include "forms/qt/components/ErrorDisplay.h"
#include "platform/ProgramFile.h"
#include "settings/ApplicationTitle.h"
#include "settings/ProgramWords.h"

namespace dq {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &error) {
    ShowException(error);
  } catch (...) {
    ShowUnknownException();
  }
  // Reached only after an exception: the event is reported as not handled, whatever its handler
  // did before throwing.
  return false;
}

QString TApplication::Title() {
  // Worked out on the first call and kept, so later error boxes don't look up the program path
  // again.
  static const QString title = QString::fromStdString(
      ApplicationTitleFor(platform::RunningProgramPath(), platform::FolderSeparators()));
  return title;
}

void ShowException(const std::exception &error) {
  ShowErrorBox(ErrorBoxText(error.what()), TApplication::Title());
}

void ShowUnknownException() {
  ShowErrorBox(ErrorBoxText(Words::UnknownError), TApplication::Title());
}

} // namespace dq
