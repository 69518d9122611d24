#!/usr/bin/env bash
# Installs the build into a fake system prefix, mounted over /usr/local in a
# mount namespace of this test's own, and runs the installed program as root,
# who may write into its folder, on its own Xvfb with openbox. Stay-on-top
# (Shift+F10, T) must go to root's own settings folder, never beside the
# program: with $XDG_CONFIG_HOME set, below it; with a user's $HOME and
# $XDG_CONFIG_HOME (as sudo -E hands them on), to root's home from the account
# database, and nothing is made in the user's folders.
# Needs root and mount namespaces; exits 77 (skipped) otherwise.
# Usage: installed_root_run.sh <build dir>
set -euo pipefail
build=${1:?usage: installed_root_run.sh <build dir>}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root"
  exit 77
fi
if [ -z "${DQ_OWN_MOUNTS:-}" ]; then
  unshare --mount --propagation private true 2>/dev/null || {
    echo "SKIPPED: no mount namespace here"
    exit 77
  }
  exec env DQ_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
fi

# shellcheck source=../../scripts/xsession.sh
source "$here/../../scripts/xsession.sh"
xsession_scratch

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/program.log" ] && cat "$work/program.log" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mount --bind "$work/prefix" /usr/local
# Root's home from the account database, so the test never writes the real one.
mkdir "$work/root-home"
mount --bind "$work/root-home" "$(getent passwd root | cut -d: -f6)"
program=/usr/local/bin/dravenquill
[ -x "$program" ] || fail "no installed program at $program"

xsession_start "$work" 1024x768x24 wm || fail "no X server"

# A sanitized build's options go through the cleared environment; strict
# string checks would report libxkbcommon-x11's unterminated strndup() buffers.
sanitizer_options=()
if [ -n "${ASAN_OPTIONS:-}" ]; then
  sanitizer_options+=("ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0")
fi
for name in LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -z "${!name:-}" ] || sanitizer_options+=("$name=${!name}")
done

# Runs the installed program with the environment given, switches
# stay-on-top on and waits for settingsFile to say so.
switch_on_top() {
  local settings=$1 window
  shift
  env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS=disabled: \
    "${sanitizer_options[@]}" "$@" "$program" >>"$work/program.log" 2>&1 &
  app_pid=$!
  window=$(xsession_window "$app_pid") || fail "no window appeared"
  xsession_title "$window" '^[0-9]+%' >/dev/null || fail "no reading in the title"
  xdotool windowactivate --sync "$window"
  xdotool key --clearmodifiers shift+F10
  sleep 0.5
  xdotool key --clearmodifiers t
  for _ in $(seq 50); do
    grep -qx 'TopMost=1' "$settings" 2>/dev/null && break
    sleep 0.1
  done
  xsession_close "$window" "$app_pid" || fail "the program did not end when its window was closed"
  wait "$app_pid" || fail "the program ended with an error"
  app_pid=
  grep -qx 'TopMost=1' "$settings" 2>/dev/null || fail "stay-on-top was not written to $settings"
  [ "$(ls /usr/local/bin)" = dravenquill ] || fail "written beside the program: $(ls /usr/local/bin)"
  echo "root's stay-on-top went to $settings"
}

mkdir "$work/config"
switch_on_top "$work/config/dravenquill/dravenquill.ini" HOME="$work/root-home" \
  XDG_CONFIG_HOME="$work/config"

user_home="$work/ann"
mkdir -m 700 "$user_home" "$user_home/.config"
chown -R nobody:nogroup "$user_home"
switch_on_top "$work/root-home/.config/dravenquill/dravenquill.ini" HOME="$user_home" \
  XDG_CONFIG_HOME="$user_home/.config"
[ -z "$(ls -A "$user_home/.config")" ] || fail "root made $(ls -A "$user_home/.config") in a user's folder"
echo "PASS: root's settings stay in root's folders"
