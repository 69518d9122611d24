#!/usr/bin/env bash
# Sets everything up, builds the program and starts the gauge on this
# desktop. Without a display (a headless machine) it runs the gauge for a few
# seconds on a virtual one instead, prints the titles it shows and saves a
# screenshot, so it can be seen to work.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target dravenquill
program="$root/build/forms/dravenquill"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

echo "No display found: running Dravenquill for 5 seconds on a virtual X display."
# shellcheck source=xsession.sh
source "$root/scripts/xsession.sh"
work=$(mktemp -d)
app_pid=

stop_all() {
  local status=$?
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  xsession_stop
  rm -rf "$work"
  exit "$status"
}
trap stop_all EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
xsession_start "$work" 640x200x24 wm

# No session bus on a headless machine; the taskbar mirror then stays quiet.
DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb "$program" &
app_pid=$!

window=$(xsession_window "$app_pid") || {
  echo "The window did not appear." >&2
  exit 1
}

for second in 1 2 3 4 5; do
  sleep 1
  echo "after ${second}s the title is: $(xdotool getwindowname "$window")"
done

screenshot="$root/build/screenshot.png"
import -window root "$screenshot"
echo "Screenshot of the virtual display saved to $screenshot"
