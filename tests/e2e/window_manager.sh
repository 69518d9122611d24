#!/usr/bin/env bash
# End-to-end under a given window manager on Xvfb: whatever client area the
# manager gives the window (KWin with Breeze keeps it at least as tall as its
# title bar: 424x41), the bar covers all of it, as the screen shows; and the
# options dialog and the about box open with their frames centred on the
# gauge's frame, within a pixel, as the X server places the frames.
# Usage: window_manager.sh <path to dravenquill> <openbox | kwin | ...>
set -euo pipefail

program=${1:?usage: window_manager.sh <dravenquill> <window manager>}
wm=${2:?usage: window_manager.sh <dravenquill> <window manager>}
# shellcheck source=../../scripts/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_scratch

fail() {
  echo "FAIL ($wm): $*" >&2
  exit 1
}

if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

tools_need import convert || exit 1
cp "$program" "$work/dravenquill"
xsession_start "$work" 1024x768x24 "$wm" || fail "no X server with $wm"

env -u DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS=disabled: \
  QT_QPA_PLATFORM=xcb "$work/dravenquill" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(xsession_window "$app_pid") || { cat "$work/program.log" >&2; fail "no window appeared"; }
xsession_title "$window" '^[0-9]+%' >/dev/null || fail "no reading in the title"

# Away from the screen's edges, so a dialog centred on it needs no moving.
xdotool windowmove --sync "$window" 300 300 || true
sleep 0.5

# The window's own contents, row by row: the bar draws its outline at both
# ends of every row it covers, while a row below a bar that stops short is
# the window's plain background, one colour from end to end.
import -window "$window" "$work/client.png"
read -r width height < <(identify -format '%w %h\n' "$work/client.png")
echo "client area given by $wm: ${width}x${height}"
plain=$(convert "$work/client.png" -crop "${width}x1" +repage -format '%k\n' info: | grep -cx 1 || true)
[ "$plain" -eq 0 ] || fail "$plain of the ${height} rows of the client area are plain background"
echo "the bar covers the whole client area"

centre() { awk '{print $1 + int($3 / 2), $2 + int($4 / 2)}' <<<"$1"; }

# Opens a dialog by its popup-menu key and checks its frame's centre against
# the gauge's, once the window manager has framed it.
check_dialog() {
  local key=$1 title=$2 dialog='' frame gauge
  xdotool mousemove --window "$window" 200 10 click 3
  sleep 0.5
  xdotool key "$key"
  for _ in $(seq 50); do
    dialog=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$title\$" 2>/dev/null | head -n1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "the $title dialog did not appear"
  frame=$(xsession_settled_frame "$dialog")
  gauge=$(xsession_frame "$window")
  read -r gx gy < <(centre "$gauge")
  read -r dx dy < <(centre "$frame")
  echo "$title: frame $frame, centre $dx,$dy; gauge frame $gauge, centre $gx,$gy"
  ((dx - gx <= 1 && gx - dx <= 1 && dy - gy <= 1 && gy - dy <= 1)) ||
    fail "the $title dialog's frame is off the gauge's centre by $((dx - gx)),$((dy - gy))"
  xdotool windowactivate --sync "$dialog" key Escape 2>/dev/null || xdotool key Escape
  for _ in $(seq 50); do
    xdotool search --all --onlyvisible --pid "$app_pid" --name "^$title\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the $title dialog did not close"
}
check_dialog o 'オプション'
check_dialog a 'バージョン情報'

xsession_alive "$app_pid" || fail "the program ended"
kill "$app_pid"
wait "$app_pid" || true
app_pid=
# A window manager that crashes on the way out may start itself again (KWin
# does, a second later, on the same display number), so a crash fails here.
xsession_stop
case $xsession_wm_status in
  132 | 134 | 135 | 136 | 139) fail "$wm crashed as its session ended (status $xsession_wm_status)" ;;
esac
echo "PASS ($wm)"
