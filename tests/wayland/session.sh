#!/usr/bin/env bash
# The built program in a Wayland session under a real compositor (weston,
# headless, with XWayland). Where the user chose no Qt platform and an X
# server can be reached it must run on X11, so stay-on-top works; with no X
# server, with one that cannot be reached, or when the user chose Wayland, it
# runs on Wayland. Then, on XWayland with a window manager, stay-on-top
# (Shift+F10, T) puts _NET_WM_STATE_ABOVE on the window and stores the setting.
# Usage: session.sh <path to dravenquill>
set -euo pipefail

program=${1:?usage: session.sh <dravenquill>}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=weston.sh
source "$here/weston.sh"
# shellcheck source=../../scripts/xsession.sh
source "$here/../../scripts/xsession.sh"

work=$(mktemp -d)
app_pid=
stop_program() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  app_pid=
}
cleanup() {
  local status=$?
  stop_program
  weston_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/program.log" ] && tail -n 20 "$work/program.log" >&2
  exit 1
}

# In a sanitized build: libxkbcommon-x11 hands strndup() buffers that are not
# NUL-terminated, which strict string checks would report as the program's.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

mkdir "$work/app"
cp "$program" "$work/app/dravenquill"
weston_start "$work" || fail "no weston"

# A display number no X server listens on.
unreachable=
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    unreachable=":$n"
    break
  fi
done

title_pattern='^[0-9]+%\([0-9]+Byte/[0-9]+Byte\)$'

# start DISPLAY QT_QPA_PLATFORM: starts the program as a Wayland-session
# client; an empty value leaves that variable unset.
start() {
  local -a environment=(env -u DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland
    DBUS_SESSION_BUS_ADDRESS=disabled: WAYLAND_DEBUG=client)
  [ -n "$1" ] && environment+=(DISPLAY="$1")
  [ -n "$2" ] && environment+=(QT_QPA_PLATFORM="$2")
  : >"$work/program.log"
  "${environment[@]}" "$work/app/dravenquill" >"$work/program.log" 2>&1 &
  app_pid=$!
}

# An X11 window of the program on display $1 that shows the load.
expect_x11() {
  local window title
  window=$(DISPLAY=$1 xsession_window "$app_pid") || fail "no X11 window on $1"
  title=$(DISPLAY=$1 xsession_title "$window" "$title_pattern") || fail "X11 title '$title'"
  grep -q 'xdg_toplevel' "$work/program.log" && fail "it made a Wayland window as well"
  echo "$window"
}

# A Wayland toplevel of the program whose title shows the load; libwayland
# logs the program's requests (WAYLAND_DEBUG=client).
expect_wayland() {
  for _ in $(seq 100); do
    grep -qE 'xdg_toplevel@[0-9]+\.set_title\("[0-9]+%\([0-9]+Byte/[0-9]+Byte\)"\)' \
      "$work/program.log" && return 0
    xsession_alive "$app_pid" || fail "the program ended"
    sleep 0.1
  done
  fail "no Wayland window showing the load"
}

echo "--- Wayland session with XWayland ($weston_x_display), no platform chosen: X11"
start "$weston_x_display" ""
expect_x11 "$weston_x_display" >/dev/null
stop_program

echo "--- no X server: Wayland"
start "" ""
expect_wayland
stop_program

if [ -n "$unreachable" ]; then
  echo "--- DISPLAY=$unreachable that no server answers: Wayland"
  start "$unreachable" ""
  expect_wayland
  stop_program
fi

echo "--- QT_QPA_PLATFORM=wayland chosen, XWayland available: Wayland"
start "$weston_x_display" wayland
expect_wayland
stop_program

echo "--- XWayland with a window manager: stay-on-top after the command"
weston_rootful_x "$work" || fail "no rootful XWayland"
display=$weston_rootful_display
start "$display" ""
window=$(expect_x11 "$display")
above() { DISPLAY=$display xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
above && fail "on top before the command"
DISPLAY=$display xdotool windowactivate --sync "$window"
DISPLAY=$display xdotool key --clearmodifiers shift+F10
sleep 0.5
DISPLAY=$display xdotool key --clearmodifiers t
for _ in $(seq 50); do above && break; sleep 0.1; done
above || fail "no _NET_WM_STATE_ABOVE after the command"
grep -qx 'TopMost=1' "$work/app/dravenquill.ini" || fail "TopMost=1 was not stored"
stop_program
echo "PASS"
