#!/usr/bin/env bash
# Sets everything up, builds the program and starts the gauge on this
# desktop. Without a display (a headless machine) it runs the gauge for a few
# seconds on a virtual one instead, prints the titles it shows and saves a
# screenshot, so it can be seen to work.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh

cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target dravenquill
program="$root/build/forms/dravenquill"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

echo "No display found: running Dravenquill for 5 seconds on a virtual X display."
work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=

stop_all() {
  local status=$?
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
  exit "$status"
}
trap stop_all EXIT

# Xvfb picks a free display itself and writes its number to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 9 -screen 0 640x200x24 -nolisten tcp 9>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <"$work/display"
export DISPLAY=":$display_number"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

# No session bus on a headless machine; the taskbar mirror then stays quiet.
DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb "$program" &
app_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The window did not appear." >&2
  exit 1
fi

for second in 1 2 3 4 5; do
  sleep 1
  echo "after ${second}s the title is: $(xdotool getwindowname "$window")"
done

screenshot="$root/build/screenshot.png"
import -window root "$screenshot"
echo "Screenshot of the virtual display saved to $screenshot"
