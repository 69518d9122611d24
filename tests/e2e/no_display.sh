#!/usr/bin/env bash
# The built program started where there is no display to show it on: with
# neither DISPLAY nor WAYLAND_DISPLAY (a login autostart before the display
# server, ssh, a service), on each platform choice, and with an X display the
# user named that nobody serves. Each start must print one line that says
# there is no display, and end with status 1: no abort, no core.
# Usage: no_display.sh <program>
set -euo pipefail
program=$(realpath "${1:?usage: no_display.sh <program>}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work" # as a session's runtime folder is
# A display number no X server here serves.
number=100
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
  number=$((number + 1))
done

failures=0
# start NAME ARGUMENT... : the program in an environment with no display but
# what the arguments (VAR=value, then the program's own options) give.
start() {
  local name=$1 status=0 lines
  shift
  local -a settings=() options=()
  for arg in "$@"; do
    if [[ $arg == *=* && ${#options[@]} -eq 0 ]]; then
      settings+=("$arg")
    else
      options+=("$arg")
    fi
  done
  (cd "$work" && ulimit -c unlimited &&
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" "${settings[@]}" \
      "$program" "${options[@]}" >"$work/out" 2>"$work/err") || status=$?
  lines=$(wc -l <"$work/err")
  if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
    grep -q '^dravenquill: no display to show the gauge on: ' "$work/err" &&
    [ ! -s "$work/out" ] && [ -z "$(find "$work" -maxdepth 1 -name 'core*')" ]; then
    echo "ok: $name: $(cat "$work/err")"
  else
    echo "FAIL: $name: status $status, $lines lines on standard error:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

start "no display, Qt's own choice"
start "no display, a Wayland session's variables" XDG_SESSION_TYPE=wayland
start "no display, QT_QPA_PLATFORM=xcb" QT_QPA_PLATFORM=xcb
start "no display, QT_QPA_PLATFORM=wayland" QT_QPA_PLATFORM=wayland
start "no display, QT_QPA_PLATFORM=xcb;wayland" "QT_QPA_PLATFORM=xcb;wayland"
start "no display, -platform wayland" -platform wayland
start "a named X display nobody serves" DISPLAY=":$number"
start "a named X display nobody serves, QT_QPA_PLATFORM=xcb" DISPLAY=":$number" QT_QPA_PLATFORM=xcb
start "a named Wayland display nobody serves" WAYLAND_DISPLAY=nobody-here QT_QPA_PLATFORM=wayland

[ "$failures" -eq 0 ] || exit 1
echo "PASS: every start without a display says so in one line and ends with status 1"
