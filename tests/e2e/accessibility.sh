#!/usr/bin/env bash
# End-to-end accessibility: the built program on its own Xvfb with openbox,
# a private session bus and the accessibility bus of at-spi2-core (its bus
# launcher and registry), read and driven through AT-SPI as a screen reader
# does it (accessibility.py, with Debian's pyatspi).
#
# The memory reading is steered by mounting a file of the test's own over
# /proc/meminfo in a mount namespace of the program's own; that needs root,
# and without it the test is skipped (exit 77). The program's web opener is a
# stand-in xdg-open first on its PATH that records the address it is handed.
# Usage: accessibility.sh <path to dravenquill> <address behind the about box's link>
set -euo pipefail

program=${1:?usage: accessibility.sh <dravenquill> <address>}
address=${2:?usage: accessibility.sh <dravenquill> <address>}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/xsession.sh
source "$here/../../scripts/xsession.sh"

if ! unshare --mount --propagation private true 2>/dev/null; then
  echo "SKIP: no mount namespace (needs root) to steer the memory reading"
  exit 77
fi
tools_need dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher /usr/bin/python3 xdotool || exit 1

work=$(mktemp -d)
app_pid=
launcher_pid=
bus_pid=

cleanup() {
  local status=$?
  local pid
  for pid in "$app_pid" "$launcher_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  xsession_stop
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

mkdir "$work/app" "$work/bin"
cp "$program" "$work/app/dravenquill"
# Colouring on, so the bar's description names its colour.
printf '[Option]\nChangeColor=1\nYellow=60\nRed=80\n' >"$work/app/dravenquill.ini"
# Read by the program as its /proc/meminfo; accessibility.py rewrites it.
printf 'MemTotal:        1000000 kB\nMemAvailable:     900000 kB\n' >"$work/meminfo"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"

xsession_start "$work" 1024x768x24 wm || fail "no X server"

dbus-daemon --session --fork --print-address=3 --print-pid=4 \
  3>"$work/bus.address" 4>"$work/bus.pid" || fail "no session bus"
bus_pid=$(cat "$work/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS
unset AT_SPI_BUS_ADDRESS

# Accessibility on, as a desktop does when a screen reader runs. Started by
# hand before anything asks for org.a11y.Bus, which would let the session bus
# start a launcher with accessibility off.
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  xsession_alive "$launcher_pid" || { cat "$work/launcher.log" >&2; fail "the bus launcher ended"; }
  sleep 0.1
done

PATH="$work/bin:$PATH" unshare --mount --propagation private -- \
  sh -c 'mount --bind "$1" /proc/meminfo && exec "$2"' sh "$work/meminfo" "$work/app/dravenquill" \
  >"$work/program.log" 2>&1 &
app_pid=$!

/usr/bin/python3 "$here/accessibility.py" --pid "$app_pid" --meminfo "$work/meminfo" \
  --opened "$work/opened" --address "$address" || fail "see above"
xsession_alive "$app_pid" || fail "the program ended"
echo "PASS"
