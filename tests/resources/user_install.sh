#!/usr/bin/env bash
# A user's own install, as the README gives it, in a home folder of the
# test's own: `cmake --install <build> --prefix ~/.local`. Then:
# - the program in ~/.local/bin counts as installed: stay-on-top goes to
#   ~/.config/dravenquill/dravenquill.ini, nothing is written beside it;
# - started at login the XDG way: the installed desktop entry copied into
#   ~/.config/autostart/ (and the entry the README gives for a portable copy)
#   validates, and Debian's XDG autostart runner, dex -a, starts the program
#   from it in an X session; with the entry deleted it starts nothing;
# - the README's uninstall line leaves no file, and exactly the folders the
#   README says remain.
# Usage: user_install.sh <build dir>
set -euo pipefail
build=$(realpath "${1:?usage: user_install.sh <build dir>}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
id=io.github.dravenquill.Dravenquill

# shellcheck source=../../scripts/xsession.sh
source "$here/../../scripts/xsession.sh"
tools_need dex desktop-file-validate xdotool
xsession_scratch

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/program.log" ] && cat "$work/program.log" >&2
  exit 1
}

export HOME="$work/home"
mkdir -m 700 "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME
cmake --install "$build" --prefix ~/.local >/dev/null
program=~/.local/bin/dravenquill
[ -x "$program" ] || fail "no program at $program"

# The README's lines for an install into ~/.local.
mkdir -p ~/.config/autostart
cp ~/.local/share/applications/$id.desktop ~/.config/autostart/
entry=~/.config/autostart/$id.desktop
desktop-file-validate "$entry" || fail "the autostart entry does not validate"
# The README's entry for a portable copy, with its folder filled in.
sed -n '/^cat > ~\/.config\/autostart\/dravenquill.desktop/,/^EOF$/p' "$here/../../README.md" |
  sed '1d;$d' | sed "s|/home/ann/Apps/Dravenquill|$work/portable|" >"$work/portable.desktop"
grep -q "^Exec=$work/portable/dravenquill\$" "$work/portable.desktop" ||
  fail "no portable autostart entry in the README"
desktop-file-validate "$work/portable.desktop" ||
  fail "the README's portable entry does not validate"

# An autostart with no system folders (XDG_CONFIG_DIRS), so only ours runs;
# ~/.local/bin on PATH, as Debian's ~/.profile puts it once it exists.
autostart() {
  env -i HOME="$HOME" PATH="$HOME/.local/bin:/usr/bin:/bin" XDG_CONFIG_DIRS="$work/no-system" \
    DISPLAY="${DISPLAY:-}" DBUS_SESSION_BUS_ADDRESS=disabled: dex -a "$@"
}
autostart -d | grep -qx "Executing command: dravenquill" ||
  fail "dex would not start the entry: $(autostart -d)"

xsession_start "$work" 1024x768x24 wm || fail "no X server"
# -w: dex waits for the program it started. The program is the one process
# whose file is this test's own copy.
autostart -w >"$work/program.log" 2>&1 &
app_pid=$!
started=
for _ in $(seq 100); do
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$program" ] && started=${process#/proc/}
  done
  [ -n "$started" ] && break
  sleep 0.1
done
[ -n "$started" ] || fail "dex -a started no $program"
window=$(xsession_window "$started") || fail "no window appeared"
xsession_title "$window" '^[0-9]+%' >/dev/null || fail "no reading in the title"
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers shift+F10
sleep 0.5
xdotool key --clearmodifiers t
settings=~/.config/dravenquill/dravenquill.ini
for _ in $(seq 50); do
  grep -qx 'TopMost=1' "$settings" 2>/dev/null && break
  sleep 0.1
done
xsession_close "$window" "$app_pid" || fail "the program did not end when its window was closed"
wait "$app_pid" || fail "dex or the program ended with an error"
app_pid=
grep -qx 'TopMost=1' "$settings" 2>/dev/null || fail "stay-on-top was not written to $settings"
[ "$(ls ~/.local/bin)" = dravenquill ] || fail "written beside the program: $(ls ~/.local/bin)"
echo "started by dex -a; stay-on-top went to $settings"

# Stopping it starting at login, as the README says: the entry deleted.
rm ~/.config/autostart/$id.desktop
[ -z "$(autostart -d)" ] || fail "dex would still start: $(autostart -d)"

# The README's uninstall line, then what it says remains.
xargs -d '\n' rm -f -- <"$build/install_manifest.txt"
left_files=$(cd ~/.local && find . -type f | sort)
[ -z "$left_files" ] || fail "files left: $left_files"
left=$(cd ~/.local && find . -mindepth 1 -type d | sort)
expected=$(printf './%s\n' bin share share/applications share/icons share/icons/hicolor \
  share/icons/hicolor/{16x16,24x24,32x32,48x48,256x256,scalable} \
  share/icons/hicolor/{16x16,24x24,32x32,48x48,256x256,scalable}/apps \
  share/man share/man/man1 share/metainfo | sort)
[ "$left" = "$expected" ] || fail "left after the uninstall: $left"
echo "PASS: a user's install keeps its settings in ~/.config, starts at login," \
  "uninstalls as documented"
