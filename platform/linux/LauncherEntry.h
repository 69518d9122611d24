#pragma once

#include "platform/TaskbarBackend.h"

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;
class QTimer;

namespace dq::platform {

// Interface and member of the signal docks listen to for launcher progress.
inline constexpr char LauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";
inline constexpr char LauncherEntryUpdate[] = "Update";
// The name a dock takes on the session bus when it starts listening.
inline constexpr char UnityDockService[] = "com.canonical.Unity";

// "application://<desktopFileName>.desktop", the key docks match entries by.
QString LauncherAppUri(const QString &desktopFileName);

// A valid D-Bus object path for the program's entry, made from its id.
QString LauncherObjectPath(const QString &desktopFileName);

// Opens the bus connection the launcher entry talks over.
using TBusOpener = std::function<QDBusConnection()>;

// Taskbar progress as the Unity LauncherEntry signal Update(s app_uri,
// a{sv} properties) with "progress" (double 0..1) and "progress-visible",
// understood by KDE Plasma, Ubuntu Dock / Dash to Dock, Plank and others.
// Docks keep no state for programs they did not see, so the component is told
// to hand everything over again whenever a dock takes the Unity name.
// The bus is opened, and docks are watched, only once there is progress to
// show: with the mirror off the program never touches the session bus.
// When the bus goes away (the session bus restarted), the entry opens it
// again after a pause that doubles with each failed try, from half a second
// up to half a minute, and hands everything over on the new bus.
class TLauncherEntry final : public ITaskbarBackend {
public:
  // openBus runs when the progress first shows, and again for each try after
  // the bus it gave went away. A connection it gives may be disconnected from
  // the start: then every call only records its values.
  TLauncherEntry(TBusOpener openBus, QString appUri, QString objectPath);
  // The same over a connection already open.
  TLauncherEntry(const QDBusConnection &connection, QString appUri, QString objectPath);
  // Hides the progress again if it was shown.
  ~TLauncherEntry() override;

  TLauncherEntry(const TLauncherEntry &) = delete;
  TLauncherEntry &operator=(const TLauncherEntry &) = delete;

  // Records the value; it goes out with the next SetProgressState.
  void SetProgressValue(std::uint64_t completed, std::uint64_t total) override;
  // Sends one Update with the recorded value and the visibility of state;
  // sends nothing while the progress is hidden and stays hidden.
  void SetProgressState(TTaskBarProgressState state) override;
  // announced runs whenever the dock service gains an owner.
  void SetAnnouncedHandler(std::function<void()> announced) override;

private:
  void Send();
  // Opens the bus on first use and starts watching for docks.
  bool BusReady();
  // Watches the open connection for docks and for its own loss.
  void Watch();
  // One try at opening the bus again, after it went away.
  void Reopen();

  TBusOpener OpenBus;
  std::optional<QDBusConnection> Connection;
  QString AppUri;
  QString ObjectPath;
  double Progress = 0.0;
  bool ProgressVisible = false;
  std::function<void()> Announced;
  std::unique_ptr<QDBusServiceWatcher> DockWatcher;
  std::unique_ptr<QTimer> ReopenTimer; // started by the bus's loss, single shot
};

} // namespace dq::platform
