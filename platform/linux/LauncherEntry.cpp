#include "platform/linux/LauncherEntry.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>

namespace dq::platform {

namespace {

// The pause before the first try at a lost bus, and the longest: a bus that
// stays away costs one connection attempt every half minute.
constexpr int FirstReopenDelayMs = 500;
constexpr int LongestReopenDelayMs = 30000;

} // namespace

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
    : OpenBus(std::move(openBus)), AppUri(std::move(appUri)), ObjectPath(std::move(objectPath)),
      ReopenTimer(std::make_unique<QTimer>()) {
  ReopenTimer->setSingleShot(true);
  ReopenTimer->setInterval(FirstReopenDelayMs);
  QObject::connect(ReopenTimer.get(), &QTimer::timeout, ReopenTimer.get(), [this] { Reopen(); });
}

TLauncherEntry::TLauncherEntry(const QDBusConnection &connection, QString appUri,
                               QString objectPath)
    : TLauncherEntry([connection] { return connection; }, std::move(appUri),
                     std::move(objectPath)) {}

bool TLauncherEntry::BusReady() {
  if (!Connection) {
    Connection = OpenBus();
    if (Connection->isConnected()) {
      Watch();
    }
  }
  return Connection->isConnected();
}

void TLauncherEntry::Watch() {
  DockWatcher =
      std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(UnityDockService), *Connection,
                                            QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(DockWatcher.get(), &QDBusServiceWatcher::serviceRegistered, DockWatcher.get(),
                   [this] {
                     if (Announced) {
                       Announced();
                     }
                   });
  // The library tells every connection of its end with this local signal;
  // nothing is polled while the bus is there.
  Connection->connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                      QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"),
                      ReopenTimer.get(), SLOT(start()));
}

void TLauncherEntry::Reopen() {
  DockWatcher.reset();
  Connection = OpenBus();
  if (!Connection->isConnected()) {
    ReopenTimer->start(std::min(ReopenTimer->interval() * 2, LongestReopenDelayMs));
    return;
  }
  ReopenTimer->setInterval(FirstReopenDelayMs);
  Watch();
  // Docks on the new bus know nothing of the program yet, as a dock that has
  // just started.
  if (Announced) {
    Announced();
  }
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
  // First the session bus connection Qt's other parts share; once that one
  // is lost for good, a connection of the entry's own for each try, the one
  // before it closed.
  auto open = [tries = 0]() mutable {
    if (tries == 0) {
      ++tries;
      return QDBusConnection::sessionBus();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("dravenquill-launcher-%1").arg(tries));
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("dravenquill-launcher-%1").arg(++tries));
  };
  return std::make_unique<TLauncherEntry>(open, LauncherAppUri(id), LauncherObjectPath(id));
}

} // namespace dq::platform
