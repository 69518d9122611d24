#pragma once

#include <QtGlobal>
#include <string>

namespace dq {

// Watches Qt's start of its display platform. Where no platform can start
// (no display at all, as for a program started before the display server,
// from ssh or by a service; or a display the user named that cannot be
// reached), Qt reports a fatal error and aborts, leaving a core. While the
// watch stands, such a report instead prints message, one line on standard
// error, and ends the program with status 1. Qt's other messages meanwhile
// are held back, and handed on when the platform has started.
class TPlatformStart {
public:
  explicit TPlatformStart(std::string message);
  ~TPlatformStart();
  TPlatformStart(const TPlatformStart &) = delete;
  TPlatformStart &operator=(const TPlatformStart &) = delete;

  // The platform has started: Qt's messages go where they went before, the
  // held ones first.
  void Started();

private:
  QtMessageHandler Previous = nullptr;
  bool Watching = false;
};

} // namespace dq
