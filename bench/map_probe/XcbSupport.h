// Small helpers the benchmark probes share over plain xcb.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace dq::bench {

struct TFreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
// xcb hands replies and events over as malloc'ed blocks.
template <typename T> using TReply = std::unique_ptr<T, TFreeDeleter>;

inline xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name) {
  const auto cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

inline bool IsMapped(xcb_connection_t *connection, xcb_window_t window) {
  const auto cookie = xcb_get_window_attributes(connection, window);
  const TReply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(connection, cookie, nullptr));
  return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Replaces the events this connection selects on window (other clients'
// selections are their own).
inline void SelectEvents(xcb_connection_t *connection, xcb_window_t window, std::uint32_t mask) {
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

// Waits until the server has handled every request sent so far.
inline void Sync(xcb_connection_t *connection) {
  const TReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace dq::bench
