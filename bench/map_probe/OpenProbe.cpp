// Opening probe for the whole-program comparison: acts on a running program
// as a user would, through the X server's XTEST extension (the same events a
// real mouse or keyboard makes), and reports the time from that input to the
// mapping of the next window the program shows: its popup menu or a dialog.
//
//   dq_open_probe [--timeout SECONDS] [--no-wait] WINDOW INPUT
//
// WINDOW is the program's main window (decimal, or hex with 0x). INPUT is
//   click1, click3  a left or right click in the middle of WINDOW
//   KEY             a key by its X name, with modifiers joined by "+":
//                   shift+F10, Menu, o, a, Escape
// Prints the milliseconds from the input to the map and exits 0; prints "-"
// and exits 1 when no window maps in time. With --no-wait it only sends the
// input (to close a menu or dialog, say) and exits.
//
// Which windows count: an X resource id carries the id base of the client
// connection that made it, so a window whose id shares WINDOW's base was
// made by the same connection as the main window. Qt makes every window of a
// program on one connection, Wine every window of one thread; the window
// manager's frames have their own. The probe listens for CreateNotify and
// MapNotify on the root window and for StructureNotify on each of the
// program's windows, which catches the map of a window that a window manager
// has reparented, as well as that of an override-redirect menu.
#include "XcbSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using namespace dq::bench;
using TClock = std::chrono::steady_clock;

struct TOptions {
  xcb_window_t Window = XCB_WINDOW_NONE;
  std::string Input;
  double TimeoutSeconds = 10.0;
  bool Wait = true;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: dq_open_probe [--timeout SECONDS] [--no-wait] WINDOW click1|click3|KEY\n");
  std::exit(2);
}

TOptions ParseOptions(int argc, char **argv) {
  TOptions options;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--timeout" && i + 1 < argc) {
      options.TimeoutSeconds = std::atof(argv[++i]);
    } else if (arg == "--no-wait") {
      options.Wait = false;
    } else if (arg.starts_with("--")) {
      Usage();
    } else {
      rest.push_back(arg);
    }
  }
  if (rest.size() != 2) {
    Usage();
  }
  options.Window = static_cast<xcb_window_t>(std::strtoul(rest[0].c_str(), nullptr, 0));
  options.Input = rest[1];
  if (options.Window == XCB_WINDOW_NONE) {
    Usage();
  }
  return options;
}

// The keysym an X key name stands for, or 0: the names the benchmarks use.
xcb_keysym_t KeysymFor(std::string_view name) {
  struct TNamed {
    std::string_view Name;
    xcb_keysym_t Keysym;
  };
  static constexpr TNamed Named[] = {
      {"shift", 0xffe1},  {"ctrl", 0xffe3}, {"alt", 0xffe9},  {"Escape", 0xff1b},
      {"Return", 0xff0d}, {"Tab", 0xff09},  {"Menu", 0xff67}, {"space", 0x20},
      {"Up", 0xff52},     {"Down", 0xff54}, {"Left", 0xff51}, {"Right", 0xff53},
  };
  for (const TNamed &named : Named) {
    if (named.Name == name) {
      return named.Keysym;
    }
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    const int number = std::atoi(std::string(name.substr(1)).c_str());
    if (number >= 1 && number <= 12) {
      return static_cast<xcb_keysym_t>(0xffbe + number - 1);
    }
  }
  if (name.size() == 1 &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
    return static_cast<xcb_keysym_t>(name[0]);
  }
  return 0;
}

// The first keycode whose mapping holds keysym, or 0.
xcb_keycode_t KeycodeFor(xcb_connection_t *connection, xcb_keysym_t keysym) {
  const xcb_setup_t *setup = xcb_get_setup(connection);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  const TReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
  if (!reply) {
    return 0;
  }
  const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int perKeycode = reply->keysyms_per_keycode;
  for (int column = 0; column < perKeycode; ++column) {
    for (int code = 0; code < count; ++code) {
      if (keysyms[code * perKeycode + column] == keysym) {
        return static_cast<xcb_keycode_t>(setup->min_keycode + code);
      }
    }
  }
  return 0;
}

void FakeInput(xcb_connection_t *connection, std::uint8_t type, std::uint8_t detail,
               xcb_window_t root = XCB_WINDOW_NONE, std::int16_t x = 0, std::int16_t y = 0) {
  xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
}

// Sends the input; false when it names nothing this probe can type.
bool SendInput(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
               std::string_view input) {
  if (input == "click1" || input == "click3") {
    const TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) {
      return false;
    }
    const TReply<xcb_translate_coordinates_reply_t> middle(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, window, root,
                                  static_cast<std::int16_t>(geometry->width / 2),
                                  static_cast<std::int16_t>(geometry->height / 2)),
        nullptr));
    if (!middle) {
      return false;
    }
    const auto button = static_cast<std::uint8_t>(input.back() - '0');
    FakeInput(connection, XCB_MOTION_NOTIFY, 0, root, middle->dst_x, middle->dst_y);
    FakeInput(connection, XCB_BUTTON_PRESS, button);
    FakeInput(connection, XCB_BUTTON_RELEASE, button);
    return true;
  }
  std::vector<xcb_keycode_t> keys; // modifiers first, the key last
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('+', start), input.size());
    const xcb_keysym_t keysym = KeysymFor(input.substr(start, end - start));
    const xcb_keycode_t code = keysym != 0 ? KeycodeFor(connection, keysym) : 0;
    if (code == 0) {
      return false;
    }
    keys.push_back(code);
    start = end + 1;
  }
  for (const xcb_keycode_t code : keys) {
    FakeInput(connection, XCB_KEY_PRESS, code);
  }
  for (auto code = keys.rbegin(); code != keys.rend(); ++code) {
    FakeInput(connection, XCB_KEY_RELEASE, *code);
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  const TOptions options = ParseOptions(argc, argv);

  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "dq_open_probe: cannot open the display\n");
    return 2;
  }
  const xcb_setup_t *setup = xcb_get_setup(connection);
  const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
  const std::uint32_t clientMask = ~setup->resource_id_mask;
  const auto sameClient = [&](xcb_window_t window) {
    return window != options.Window && (window & clientMask) == (options.Window & clientMask);
  };
  const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;

  // The program's windows that exist already, at the top or one level down
  // (inside a window manager's frame), may be mapped again later.
  if (options.Wait) {
    SelectEvents(connection, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    const TReply<xcb_query_tree_reply_t> top(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (top) {
      const xcb_window_t *children = xcb_query_tree_children(top.get());
      for (int i = 0; i < xcb_query_tree_children_length(top.get()); ++i) {
        if (sameClient(children[i])) {
          SelectEvents(connection, children[i], structure);
          continue;
        }
        const TReply<xcb_query_tree_reply_t> inner(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, children[i]), nullptr));
        if (!inner) {
          continue;
        }
        const xcb_window_t *grandchildren = xcb_query_tree_children(inner.get());
        for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j) {
          if (sameClient(grandchildren[j])) {
            SelectEvents(connection, grandchildren[j], structure);
          }
        }
      }
    }
    Sync(connection); // listening before the input goes out
  }

  const TClock::time_point start = TClock::now();
  if (!SendInput(connection, root, options.Window, options.Input)) {
    std::fprintf(stderr, "dq_open_probe: cannot send %s to 0x%x\n", options.Input.c_str(),
                 options.Window);
    return 2;
  }
  if (!options.Wait) {
    Sync(connection);
    return 0;
  }
  xcb_flush(connection);

  const auto deadline = start + std::chrono::duration_cast<TClock::duration>(
                                    std::chrono::duration<double>(options.TimeoutSeconds));
  const int fd = xcb_get_file_descriptor(connection);
  const auto report = [&] {
    const std::chrono::duration<double, std::milli> elapsed = TClock::now() - start;
    std::printf("%.1f\n", elapsed.count());
    return 0;
  };
  while (TClock::now() < deadline && xcb_connection_has_error(connection) == 0) {
    while (xcb_generic_event_t *raw = xcb_poll_for_event(connection)) {
      const TReply<xcb_generic_event_t> event(raw);
      const auto type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(raw);
        if (sameClient(created->window)) {
          SelectEvents(connection, created->window, structure);
          // A window manager may have reparented and mapped it before the
          // selection took effect.
          if (IsMapped(connection, created->window)) {
            return report();
          }
        }
      } else if (type == XCB_MAP_NOTIFY) {
        const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(raw);
        if (sameClient(mapped->window)) {
          return report();
        }
      }
    }
    pollfd waitFor{fd, POLLIN, 0};
    ::poll(&waitFor, 1, 50);
  }
  std::printf("-\n");
  return 1;
}
