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
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cp "$program" "$work/dravenquill"
printf '[Option]\nMemoryUnit=2\n' >"$work/dravenquill.ini"

# Xvfb picks a free display number and writes it to the fd we give it.
Xvfb -displayfd 3 -screen 0 640x240x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || {
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}
DISPLAY=":$(cat "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

"$work/dravenquill" >"$work/program.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --classname dravenquill | head -n 1) || {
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
