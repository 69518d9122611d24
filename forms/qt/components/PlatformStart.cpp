#include "forms/qt/components/PlatformStart.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dq {

namespace {

struct THeldMessage {
  QtMsgType Type;
  QByteArray Category;
  QString Text;
};

// One watch at a time: the program starts its platform once.
std::string NoDisplayLine;
std::vector<THeldMessage> Held;

void WatchStart(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (type == QtFatalMsg) {
    const std::string line = NoDisplayLine + "\n";
    // Nothing of the program's has run yet, so nothing needs to be undone:
    // _exit ends it at once, without the abort that would follow.
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(1);
  }
  Held.push_back({type, QByteArray(context.category), text});
}

} // namespace

TPlatformStart::TPlatformStart(std::string message) {
  NoDisplayLine = std::move(message);
  Previous = qInstallMessageHandler(WatchStart);
  Watching = true;
}

TPlatformStart::~TPlatformStart() {
  Started();
}

void TPlatformStart::Started() {
  if (!Watching) {
    return;
  }
  Watching = false;
  qInstallMessageHandler(Previous);
  for (const THeldMessage &message : std::exchange(Held, {})) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.Category.constData());
    Previous(message.Type, context, message.Text);
  }
}

} // namespace dq
