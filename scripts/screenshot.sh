#!/usr/bin/env bash
# Takes the README's screenshot: runs the built program on a virtual X display
# under openbox, waits for its first reading, and writes the window with its
# frame, on a plain margin, to docs/screenshot.png.
# Usage: bash scripts/screenshot.sh [program]   (default: build/forms/dravenquill)
# Needs xvfb, openbox, xdotool and imagemagick (bash scripts/setup.sh installs them).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$(realpath "${1:-$root/build/forms/dravenquill}")
output=$root/docs/screenshot.png
[ -x "$program" ] || {
  echo "no program at $program: build first (bash scripts/test.sh, or cmake --build build)" >&2
  exit 1
}
for tool in Xvfb openbox xdotool import convert; do
  command -v "$tool" >/dev/null || {
    echo "$tool missing: run bash scripts/setup.sh" >&2
    exit 1
  }
done

# A copy in a fresh folder ignores whatever dravenquill.ini lies beside the
# built program; its own settings show the amounts in MB, which read better
# than the default bytes.
# shellcheck source=xsession.sh
source "$root/scripts/xsession.sh"
work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT
cp "$program" "$work/dravenquill"
printf '[Option]\nMemoryUnit=2\n' >"$work/dravenquill.ini"

xsession_start "$work" 640x240x24 wm
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

"$work/dravenquill" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(xsession_window "$app_pid" 200) || {
  echo "the program's window did not appear:" >&2
  cat "$work/program.log" >&2
  exit 1
}
# The title is empty until the first reading, 100 ms after start.
for _ in $(seq 50); do
  [ -n "$(xdotool getwindowname "$window")" ] && break
  sleep 0.1
done
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5

mkdir -p "$(dirname "$output")"
import -frame -window "$window" "$work/window.png"
convert "$work/window.png" -bordercolor '#d6dae0' -border 16 -strip "$output"
echo "wrote $output ($(xdotool getwindowname "$window"))"
