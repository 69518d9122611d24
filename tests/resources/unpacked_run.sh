#!/usr/bin/env bash
# Runs an installed program file (one the user may not write beside) as an
# ordinary user (nobody) on its own Xvfb with openbox, the way a packaged
# program is used: it starts until its title shows and writes nothing at
# start; stay-on-top (Shift+F10, T) goes to ~/.config/dravenquill/ with
# folders of mode 0700; after a restart the window is on top again.
# Needs root to become nobody; exits 77 (skipped) otherwise.
# Usage: unpacked_run.sh <installed program file>
set -euo pipefail
program=${1:?usage: unpacked_run.sh <program>}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/xsession.sh
source "$here/../../scripts/xsession.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root to run the program as nobody"
  exit 77
fi

xsession_scratch
chmod 755 "$work"

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/program.log" ] && cat "$work/program.log" >&2
  exit 1
}

home="$work/home"
mkdir -m 700 "$home" "$work/runtime"
chown nobody:nogroup "$home" "$work/runtime"
settings="$home/.config/dravenquill/dravenquill.ini"

xsession_start "$work" 1024x768x24 wm || fail "no X server"

start_program() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/runtime" \
    DBUS_SESSION_BUS_ADDRESS=disabled: "$program" >>"$work/program.log" 2>&1 &
  app_pid=$!
  window=$(xsession_window "$app_pid") || fail "no window appeared"
  title=$(xsession_title "$window" '^[0-9]+%\([0-9]+Byte/[0-9]+Byte\)$') ||
    fail "title '$title' is not load%(avail Byte/total Byte)"
  echo "title: $title"
}

stop_program() {
  xsession_close "$window" "$app_pid" || fail "the program did not end when its window was closed"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

on_top() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

start_program
[ ! -e "$home/.config" ] || fail "start-up wrote into the home folder"
on_top && fail "on top before the command"

xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers shift+F10
sleep 0.5
xdotool key --clearmodifiers t
for _ in $(seq 50); do
  grep -qx 'TopMost=1' "$settings" 2>/dev/null && on_top && break
  sleep 0.1
done
grep -qx 'TopMost=1' "$settings" 2>/dev/null || fail "stay-on-top was not written to $settings"
on_top || fail "the window is not on top after the command"
for folder in "$home/.config" "$home/.config/dravenquill"; do
  [ "$(stat -c '%a %U' "$folder")" = "700 nobody" ] || fail "$folder is $(stat -c '%a %U' "$folder")"
done
[ ! -e "${program}.ini" ] || fail "a settings file appeared beside the program"
echo "stay-on-top stored in $settings"

stop_program
start_program
for _ in $(seq 20); do on_top && break; sleep 0.1; done
on_top || fail "after a restart the window is not on top"
stop_program
echo "PASS: the installed program keeps stay-on-top across a restart"
