// Start-up probe for the whole-program comparison: starts a program and
// reports the time from its exec to the mapping of its first top-level
// window or, with --title, to the first title on it that holds TEXT, taken
// from the X server's own events rather than by polling, so the figure
// carries no polling interval and no tool start-up.
//
//   dq_map_probe [--title TEXT] [--timeout SECONDS] [--log FILE] -- PROGRAM [ARGS...]
//
// Prints "<pid> <milliseconds>" and exits 0 once a window is mapped and, with
// --title, its _NET_WM_NAME or WM_NAME holds TEXT (Qt names a window after
// the program until it is given a title of its own); the program keeps
// running (the caller ends it by its pid). On a timeout or an early exit of
// the program it prints "<pid> -" and exits 1.
//
// How a window is recognised: the probe listens for CreateNotify on the root
// window (SubstructureNotify; any number of clients may listen), selects
// StructureNotify on each new top-level window at once, and counts the
// window's own MapNotify and PropertyNotify (for the title). A window manager
// reparents clients into frames, so the root never sees the client's map;
// listening on the client itself works with and without one. A window
// already mapped (and titled) by the time the probe looks at it counts at
// that moment. Only a window whose _NET_WM_PID is the program's, or that has
// none (plain Xlib programs often set none), counts: the caller starts one
// program at a time.
#include "XcbSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using namespace dq::bench;
using TClock = std::chrono::steady_clock;

struct TOptions {
  std::string Title; // the text the title must hold; empty: the map alone counts
  double TimeoutSeconds = 30.0;
  std::string LogPath = "/dev/null";
  std::vector<char *> Command; // null-terminated for execvp
};

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: dq_map_probe [--title TEXT] [--timeout SECONDS] [--log FILE] -- "
                       "PROGRAM [ARGS...]\n");
  std::exit(2);
}

TOptions ParseOptions(int argc, char **argv) {
  TOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--title" && i + 1 < argc) {
      options.Title = argv[++i];
    } else if (arg == "--timeout" && i + 1 < argc) {
      options.TimeoutSeconds = std::atof(argv[++i]);
    } else if (arg == "--log" && i + 1 < argc) {
      options.LogPath = argv[++i];
    } else {
      Usage();
    }
  }
  if (i >= argc) {
    Usage();
  }
  for (; i < argc; ++i) {
    options.Command.push_back(argv[i]);
  }
  options.Command.push_back(nullptr);
  return options;
}

// True when the window belongs to pid as far as its _NET_WM_PID tells.
bool BelongsTo(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom, pid_t pid) {
  const auto cookie = xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
  const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
  if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
    return true; // no pid given: trust that only our program maps windows now
  }
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return static_cast<pid_t>(value) == pid;
}

// True when the window's title (either property) holds text.
bool TitleHolds(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t netWmName,
                const std::string &text) {
  for (const xcb_atom_t name : {netWmName, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
    const auto cookie =
        xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    const TReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply) {
      continue;
    }
    const std::string title(static_cast<const char *>(xcb_get_property_value(reply.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    if (title.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

pid_t Launch(const TOptions &options) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int log = ::open(options.LogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
      ::close(log);
    }
    ::execvp(options.Command[0], options.Command.data());
    std::perror(options.Command[0]);
    ::_exit(127);
  }
  return pid;
}

} // namespace

int main(int argc, char **argv) {
  const TOptions options = ParseOptions(argc, argv);

  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "dq_map_probe: cannot open the display\n");
    return 2;
  }
  const int xcbFd = xcb_get_file_descriptor(connection);
  ::fcntl(xcbFd, F_SETFD, FD_CLOEXEC); // the program must not inherit our connection
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t pidAtom = InternAtom(connection, "_NET_WM_PID");
  const xcb_atom_t netWmName = InternAtom(connection, "_NET_WM_NAME");
  SelectEvents(connection, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  Sync(connection); // listening before the program can create anything

  const TClock::time_point start = TClock::now();
  const pid_t pid = Launch(options);
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  const auto deadline = start + std::chrono::duration_cast<TClock::duration>(
                                    std::chrono::duration<double>(options.TimeoutSeconds));

  // Called when the window may have become ready: mapped and, with --title,
  // titled.
  const auto report = [&](xcb_window_t window) {
    if (!IsMapped(connection, window) ||
        (!options.Title.empty() && !TitleHolds(connection, window, netWmName, options.Title)) ||
        !BelongsTo(connection, window, pidAtom, pid)) {
      return false;
    }
    const std::chrono::duration<double, std::milli> elapsed = TClock::now() - start;
    std::printf("%d %.1f\n", static_cast<int>(pid), elapsed.count());
    return true;
  };

  std::vector<xcb_window_t> watched;
  while (TClock::now() < deadline) {
    while (xcb_generic_event_t *raw = xcb_poll_for_event(connection)) {
      const std::unique_ptr<xcb_generic_event_t, TFreeDeleter> event(raw);
      const auto type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(raw);
        if (created->parent != root || created->override_redirect != 0) {
          continue;
        }
        watched.push_back(created->window);
        SelectEvents(connection, created->window,
                     XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        if (report(created->window)) {
          return 0;
        }
      } else if (type == XCB_MAP_NOTIFY) {
        const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(raw);
        if (std::find(watched.begin(), watched.end(), mapped->window) != watched.end() &&
            report(mapped->window)) {
          return 0;
        }
      } else if (type == XCB_PROPERTY_NOTIFY && !options.Title.empty()) {
        const auto *changed = reinterpret_cast<const xcb_property_notify_event_t *>(raw);
        if ((changed->atom == netWmName || changed->atom == XCB_ATOM_WM_NAME) &&
            std::find(watched.begin(), watched.end(), changed->window) != watched.end() &&
            report(changed->window)) {
          return 0;
        }
      }
    }
    if (xcb_connection_has_error(connection) != 0) {
      break;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      break; // the program ended without a window
    }
    pollfd waitFor{xcbFd, POLLIN, 0};
    ::poll(&waitFor, 1, 50);
  }
  std::printf("%d -\n", static_cast<int>(pid));
  return 1;
}
