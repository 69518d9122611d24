#include "platform/linux/LauncherEntry.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QVariantMap>

namespace dq::platform {

QString LauncherAppUri(const QString &desktopFileName) {
  return QStringLiteral("application://") + desktopFileName + QStringLiteral(".desktop");
}

QString LauncherObjectPath(const QString &desktopFileName) {
  // Path elements allow only [A-Za-z0-9_]; the id's dots become separators.
  QString path;
  for (const QString &part : desktopFileName.split(u'.', Qt::SkipEmptyParts)) {
    path += u'/';
    for (const QChar c : part) {
      path += c.unicode() < 0x80 && c.isLetterOrNumber() ? c : QChar(u'_');
    }
  }
  return path + QStringLiteral("/LauncherEntry");
}

TLauncherEntry::TLauncherEntry(TBusOpener openBus, QString appUri, QString objectPath)
    : OpenBus(std::move(openBus)), AppUri(std::move(appUri)), ObjectPath(std::move(objectPath)) {}

TLauncherEntry::TLauncherEntry(const QDBusConnection &connection, QString appUri,
                               QString objectPath)
    : TLauncherEntry([connection] { return connection; }, std::move(appUri),
                     std::move(objectPath)) {}

bool TLauncherEntry::BusReady() {
  if (!Connection) {
    Connection = OpenBus();
    if (Connection->isConnected()) {
      DockWatcher =
          std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(UnityDockService), *Connection,
                                                QDBusServiceWatcher::WatchForRegistration);
      QObject::connect(DockWatcher.get(), &QDBusServiceWatcher::serviceRegistered,
                       DockWatcher.get(), [this] {
                         if (Announced) {
                           Announced();
                         }
                       });
    }
  }
  return Connection->isConnected();
}

TLauncherEntry::~TLauncherEntry() {
  // On Windows the progress goes with the button; a dock may keep a pinned
  // launcher, so it is told to stop showing it.
  if (ProgressVisible) {
    ProgressVisible = false;
    Send();
  }
}

void TLauncherEntry::SetProgressValue(std::uint64_t completed, std::uint64_t total) {
  Progress = total == 0 ? 0.0 : static_cast<double>(completed) / static_cast<double>(total);
}

void TLauncherEntry::SetProgressState(TTaskBarProgressState state) {
  // Docks draw no colours for error or paused; any state but None shows the bar.
  const bool visible = state != TTaskBarProgressState::None;
  // A hidden progress looks the same whatever its value, and docks start with
  // none shown. With the mirror off the load still moves the value, and each
  // move would wake the bus and every dock for nothing.
  if (!visible && !ProgressVisible) {
    return;
  }
  ProgressVisible = visible;
  Send();
}

void TLauncherEntry::SetAnnouncedHandler(std::function<void()> announced) {
  Announced = std::move(announced);
}

void TLauncherEntry::Send() {
  if (!BusReady()) {
    return;
  }
  QDBusMessage update =
      QDBusMessage::createSignal(ObjectPath, QString::fromLatin1(LauncherEntryInterface),
                                 QString::fromLatin1(LauncherEntryUpdate));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress"), Progress);
  properties.insert(QStringLiteral("progress-visible"), ProgressVisible);
  update << AppUri << properties;
  // A bus that refuses the message costs the desktop one update, nothing more.
  static_cast<void>(Connection->send(update));
}

std::unique_ptr<ITaskbarBackend> CreateTaskbarBackend() {
  const QString id = QGuiApplication::desktopFileName();
  return std::make_unique<TLauncherEntry>([] { return QDBusConnection::sessionBus(); },
                                          LauncherAppUri(id), LauncherObjectPath(id));
}

} // namespace dq::platform
