#!/usr/bin/env bash
# End-to-end with a real screen reader: the built program on its own Xvfb with
# openbox, a private session bus and at-spi2-core's accessibility bus, Orca
# running on them, and what Orca speaks read from its debug log
# (screen_reader.py drives the keyboard and checks each utterance).
#
# Orca speaks through speech-dispatcher with the espeak-ng module, whose sound
# goes to ALSA's null device, so no sound card is needed. Orca refuses to start
# while another Orca of the same user runs, and must never replace one (that
# would end a user's screen reader): it runs in a PID namespace of its own,
# where it sees no other. The memory reading is steered as in
# accessibility.sh, through a file mounted over /proc/meminfo. Both
# namespaces need root; without it the test is skipped (exit 77).
# Usage: screen_reader.sh <path to dravenquill> <address behind the about box's link>
set -euo pipefail

program=${1:?usage: screen_reader.sh <dravenquill> <address>}
address=${2:?usage: screen_reader.sh <dravenquill> <address>}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/xsession.sh
source "$here/../../scripts/xsession.sh"

if ! unshare --mount --pid --fork --mount-proc --propagation private true 2>/dev/null; then
  echo "SKIP: no mount and PID namespaces (needs root) for the reading and for Orca"
  exit 77
fi
tools_need dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher /usr/bin/python3 orca \
  speech-dispatcher xdotool xprop || exit 1

work=$(mktemp -d)
launcher_pid=
bus_pid=
late_bus_pid=

cleanup() {
  local status=$?
  local pid
  if [ -n "$launcher_pid" ]; then
    kill "$launcher_pid" 2>/dev/null || true
    wait "$launcher_pid" 2>/dev/null || true
  fi
  for pid in "$bus_pid" "$late_bus_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  xsession_stop
  if [ "$status" -ne 0 ] && [ -f "$work/orca.log" ]; then
    echo "--- what Orca said:" >&2
    grep -a 'SPEECH OUTPUT' "$work/orca.log" | sed 's/^.*SPEECH OUTPUT: //' | tail -n 60 >&2 || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# In a sanitized build: libxkbcommon-x11 hands strndup() buffers that are not
# NUL-terminated, which strict string checks would report as the program's.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

mkdir -p "$work/app" "$work/late" "$work/bin" "$work/home" "$work/run" \
  "$work/config/speech-dispatcher"
chmod 700 "$work/run"
cp "$program" "$work/app/dravenquill"
cp "$program" "$work/late/dravenquill"
# Colouring on, so the bar's colour stage can change; amounts in MB.
printf '[Option]\nChangeColor=1\nYellow=60\nRed=80\nMemoryUnit=2\n' >"$work/app/dravenquill.ini"
printf 'MemTotal:        1000000 kB\nMemAvailable:     900000 kB\n' >"$work/meminfo"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
# Speech to nowhere: no sound card here.
printf 'AudioOutputMethod "alsa"\nAudioALSADevice "null"\nDefaultModule espeak-ng\n' \
  >"$work/config/speech-dispatcher/speechd.conf"

xsession_start "$work" 1024x768x24 wm || fail "no X server"

start_bus() { # start_bus NAME: a session bus; prints its address
  dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$work/$1.address" 4>"$work/$1.pid" || return 1
  head -n1 "$work/$1.address"
}
DBUS_SESSION_BUS_ADDRESS=$(start_bus bus) || fail "no session bus"
bus_pid=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS
unset AT_SPI_BUS_ADDRESS
# A bus of its own for the program started last, on which the accessibility
# bus is announced only once its window is up.
late_bus=$(start_bus late) || fail "no second session bus"
late_bus_pid=$(cat "$work/late.pid")

# Accessibility and the screen reader on, as a desktop has them while Orca
# runs; started before anything asks for org.a11y.Bus.
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 --screen-reader=1 \
  >"$work/launcher.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  xsession_alive "$launcher_pid" || { cat "$work/launcher.log" >&2; fail "the bus launcher ended"; }
  sleep 0.1
done

PATH="$work/bin:$PATH" /usr/bin/python3 "$here/screen_reader.py" --work "$work" \
  --program "$work/app/dravenquill" --late-program "$work/late/dravenquill" \
  --late-bus "$late_bus" --meminfo "$work/meminfo" --opened "$work/opened" \
  --address "$address" || fail "see above"
echo "PASS"
