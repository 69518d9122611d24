#!/usr/bin/env bash
# End-to-end: runs the built program under its own Xvfb, waits for its window
# and checks the title's form and the client area's size. The program runs
# from a copy in a temporary folder, so its settings file (none is written
# here) could never appear beside the build output.
# Usage: main_window.sh <path to dravenquill>
set -euo pipefail

program=${1:?usage: main_window.sh <dravenquill>}
work=$(mktemp -d)
xvfb_pid=
app_pid=

cleanup() {
  local status=$?
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cp "$program" "$work/dravenquill"

# Xvfb picks a free display itself and writes its number to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <"$work/display" || fail "Xvfb did not start"
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY

# In a sanitized build: libxkbcommon-x11 hands strndup() buffers that are not
# NUL-terminated, which strict string checks would report as the program's.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# No session bus: the taskbar mirror must then stay silent and harmless.
env -u DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS=disabled: \
  QT_QPA_PLATFORM=xcb "$work/dravenquill" >"$work/program.log" 2>&1 &
app_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended"; }
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"

pattern='^[0-9]+%\([0-9]+Byte/[0-9]+Byte\)$'
title=
for _ in $(seq 50); do
  title=$(xdotool getwindowname "$window" 2>/dev/null || true)
  [[ "$title" =~ $pattern ]] && break
  sleep 0.1
done
[[ "$title" =~ $pattern ]] || fail "title '$title' is not load%(avail Byte/total Byte)"
echo "title: $title"

info=$(xwininfo -id "$window")
width=$(awk '/^ *Width:/ {print $2}' <<<"$info")
height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
[ "$width" = 424 ] && [ "$height" = 21 ] || fail "client area ${width}x${height}, not 424x21"
echo "client area: ${width}x${height}"

# Window-manager hints (_MOTIF_WM_HINTS flags, functions, ...): minimise and
# close offered, maximise (0x10) not.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= *//p' | tr -d ' ')
functions=$(cut -d, -f2 <<<"$hints")
[ -n "$functions" ] || fail "no window-manager hints"
(( (functions & 0x10) == 0 && (functions & 0x08) != 0 && (functions & 0x20) != 0 )) ||
  fail "window functions $functions: want minimise and close, no maximise"
echo "window functions: $functions"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
[ ! -e "$work/dravenquill.ini" ] || fail "start-up wrote a settings file"
echo "PASS"
