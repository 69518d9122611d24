#!/usr/bin/env bash
# End-to-end: runs the built program under its own Xvfb, waits for its window
# and checks the title's form and the client area's size. The program runs
# from a copy in a temporary folder, so its settings file (none is written
# here) could never appear beside the build output.
# Usage: main_window.sh <path to dravenquill>
set -euo pipefail

program=${1:?usage: main_window.sh <dravenquill>}
# shellcheck source=../../scripts/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_scratch

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cp "$program" "$work/dravenquill"

xsession_start "$work" 1024x768x24 || fail "no X server"

# In a sanitized build: libxkbcommon-x11 hands strndup() buffers that are not
# NUL-terminated, which strict string checks would report as the program's.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# No session bus: the taskbar mirror must then stay silent and harmless.
env -u DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS=disabled: \
  QT_QPA_PLATFORM=xcb "$work/dravenquill" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(xsession_window "$app_pid") || { cat "$work/program.log" >&2; fail "no window appeared"; }

pattern='^[0-9]+%\([0-9]+Byte/[0-9]+Byte\)$'
title=$(xsession_title "$window" "$pattern") || fail "title '$title' is not load%(avail Byte/total Byte)"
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

# An idle gauge draws no text of its own, so nothing at start may ask for a
# font: no fontconfig cache and no font file are mapped until the popup menu
# first opens (a layout asking the bar for its size hint would load them).
fonts_mapped() {
  awk '$6 ~ /\/fontconfig\/.*\.cache|\.(ttf|otf|ttc|pcf|pcf\.gz|pfb)$/ {print $6}' \
    "/proc/$app_pid/maps" | sort -u
}
fonts=$(fonts_mapped)
[ -z "$fonts" ] || fail "fonts loaded by an idle window: $fonts"
xdotool mousemove --window "$window" 200 10 click 3
for _ in $(seq 50); do
  fonts=$(fonts_mapped)
  [ -n "$fonts" ] && break
  sleep 0.1
done
[ -n "$fonts" ] || fail "no font mapped even once the menu opened: the check sees nothing"
echo "fonts: none while idle, $(wc -l <<<"$fonts") mapped once the menu opened"
xdotool key Escape

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
[ ! -e "$work/dravenquill.ini" ] || fail "start-up wrote a settings file"
echo "PASS"
