#!/usr/bin/env bash
# End-to-end: the built program in a group folder that a team shares (set-
# group-ID, writable by the group), as teams share tools. Another member has
# put a set-user-ID program of theirs where the settings file goes; the user
# switches stay-on-top once, from the popup menu, as anyone would. The file
# the program leaves there must be the user's own settings file and no
# program at all: no set-user-ID, set-group-ID, sticky or execute bit, so the
# other member cannot run it as the user. Needs root to act as two users;
# exits 77 (skipped) otherwise.
# Usage: shared_folder.sh <path to dravenquill>
set -euo pipefail

program=${1:?usage: shared_folder.sh <dravenquill>}
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to act as two users"; exit 77; }

# Any unused ids do: the kernel needs no account for them.
victim=65534
stranger=64231
team=64232

# shellcheck source=../../scripts/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_scratch

fail() {
  echo "FAIL: $*" >&2
  [ ! -f "$work/program.log" ] || cat "$work/program.log" >&2
  exit 1
}

as_user() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --groups="$team" "$@"
}

chmod 755 "$work"
mkdir -m 700 "$work/home"
chown "$victim:$victim" "$work/home"
folder=$work/team
mkdir "$folder"
chown "0:$team" "$folder"
chmod 2775 "$folder"
cp "$program" "$folder/dravenquill"
settings=$folder/dravenquill.ini

# The other member's program, set-user-ID, under the settings file's name.
as_user "$stranger" cp /usr/bin/id "$settings"
as_user "$stranger" chmod 4777 "$settings"
[ "$(stat -c %a "$settings")" = 4777 ] || fail "could not set up the other member's program"

xsession_start "$work" 1024x768x24 wm || fail "no X server"
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
(
  umask 022
  cd "$work/home"
  exec setpriv --reuid="$victim" --regid="$victim" --groups="$team" \
    env -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME HOME="$work/home" \
    DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb "$folder/dravenquill"
) >"$work/program.log" 2>&1 &
app_pid=$!

window=$(xsession_window "$app_pid") || fail "no window appeared"
xsession_title "$window" '^[0-9]+%\(' >/dev/null || fail "the window does not tick"

# Stay-on-top from the popup menu: a right click, then the item's mnemonic.
xdotool mousemove --window "$window" 200 10 click 3
sleep 0.5
xdotool key t
# The program writes the file first, then asks the window manager to raise
# the window, which answers in its own time: wait for both.
on_top() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
for _ in $(seq 50); do
  grep -qa 'TopMost=1' "$settings" 2>/dev/null && on_top && break
  sleep 0.1
done
grep -qa 'TopMost=1' "$settings" || fail "stay-on-top was not written to $settings"
on_top || fail "the window is not on top"

read -r owner mode < <(stat -c '%u %a' "$settings")
echo "settings file: owner $owner, mode $mode"
[ "$owner" = "$victim" ] || fail "the settings file belongs to $owner, not to the user"
(( (8#$mode & 07111) == 0 )) || fail "the settings file has mode $mode: a program's bits"
(( (8#$mode & 0022) == 0 )) || fail "the settings file has mode $mode, wider than the umask"

# The other member tries to run it.
if ran=$(as_user "$stranger" "$settings" 2>&1); then
  fail "the other member ran the settings file: $ran"
fi
[ -z "$(ls -A "$work/home")" ] || fail "something was written in the home folder: $(ls -A "$work/home")"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "PASS"
