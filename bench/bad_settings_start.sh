#!/usr/bin/env bash
# Start-up on bad settings files: Dravenquill started on each of the
# reliability tests' bad files (100 MB, 1 MB lines, binary garbage, NUL
# bytes, invalid UTF-8, UTF-16) next to a usual file and no file, on one
# headless X server with openbox.
#
# Usage: bench/bad_settings_start.sh [--starts K] [BUILD_DIR]
#   BUILD_DIR   a built tree (default: <repo>/build); nothing is built
#   --starts K  measured starts per file (default 7), after one unmeasured one
#
# Start-up is exec to the X server's MapNotify for the program's window
# (bench/map_probe). Each start must then show a title of the usual form
# "load%(avail<unit>/total<unit>)" and no second window (an error box); a
# start that does not fails the script. The files are written by the tests'
# own generator (bad_settings_files), the starts of the files interleaved so
# that a busy moment of the machine falls on all of them. Prints a Markdown
# table of medians with the ratio to the usual file.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
starts=7
build="$repo/build"
command_line="bench/bad_settings_start.sh $*"

while [ $# -gt 0 ]; do
  case "$1" in
  --starts) starts=${2:?}; shift 2 ;;
  -h | --help) sed -n '7,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
  -*) echo "unknown option $1" >&2; exit 2 ;;
  *) build=$1; shift ;;
  esac
done
[[ "$starts" =~ ^[0-9]+$ && "$starts" -ge 1 ]] || { echo "--starts must be at least 1" >&2; exit 2; }

program="$build/forms/dravenquill"
probe="$build/bench/dq_map_probe"
generator="$build/tests/reliability/bad_settings_files"
for f in "$program" "$probe" "$generator"; do
  [ -x "$f" ] || { echo "not built: $f" >&2; exit 2; }
done
for tool in Xvfb openbox xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

# shellcheck source=../scripts/xsession.sh
source "$repo/scripts/xsession.sh"

work=$(mktemp -d)
app_pid=

stop_program() {
  [ -n "$app_pid" ] || return 0
  # Started by the probe, not a child of this shell.
  xsession_end "$app_pid"
  app_pid=
}

cleanup() {
  local status=$?
  stop_program
  xsession_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$work/files" "$work/app"
"$generator" "$work/files" >/dev/null
printf '; usual\n[Option]\nMemoryUnit=2\nChangeColor=1\nYellow=70\nRed=90\n' >"$work/files/usual.ini"
cases=(none usual)
for file in "$work"/files/*.ini; do
  name=$(basename "$file" .ini)
  [ "$name" = usual ] || cases+=("$name")
done
cp "$program" "$work/app/dravenquill"

xsession_start "$work" 1280x1024x24 wm
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb

pattern='^[0-9]+%\([0-9]+(Byte|KB|MB|GB)/[0-9]+(Byte|KB|MB|GB)\)$'
# start NAME: starts the program on that case's file, checks what it shows
# and sets last_ms to the start-up in ms.
start() {
  local name=$1 ms window title
  rm -f "$work/app/dravenquill.ini"
  [ "$name" = none ] || cp "$work/files/$name.ini" "$work/app/dravenquill.ini"
  "$probe" --timeout 30 --log "$work/program.log" -- "$work/app/dravenquill" >"$work/probe.out" || true
  read -r app_pid ms <"$work/probe.out"
  [ "$ms" != - ] || { cat "$work/program.log" >&2; echo "$name: no window" >&2; exit 1; }
  window=$(xsession_window "$app_pid") || { echo "$name: no window" >&2; exit 1; }
  title=$(xsession_title "$window" "$pattern") || { echo "$name: title '$title'" >&2; exit 1; }
  [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" = 1 ] ||
    { echo "$name: more than one window (an error box?)" >&2; exit 1; }
  stop_program
  last_ms=$ms
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

declare -A times=()
for name in "${cases[@]}"; do
  start "$name" # page cache and the window manager's set-up, not measured
done
for round in $(seq 1 "$starts"); do
  for name in "${cases[@]}"; do
    start "$name"
    times[$name]+=" $last_ms"
  done
  echo "round $round/$starts done" >&2
done

echo "| Settings file | Size | Start-up ms (median) | × usual file | All starts |"
echo "|---|---:|---:|---:|---|"
# shellcheck disable=SC2086 # blank-separated numbers
usual=$(median ${times[usual]})
for name in "${cases[@]}"; do
  size=-
  [ "$name" = none ] || size=$(stat -c %s "$work/files/$name.ini")
  # shellcheck disable=SC2086
  med=$(median ${times[$name]})
  printf '| %s | %s | %s | %s | %s |\n' "$name" "$size" "$med" \
    "$(awk -v a="$med" -v b="$usual" 'BEGIN{printf "%.2f", a/b}')" "${times[$name]# }"
done
echo
echo "$starts measured starts per file on Xvfb + openbox; $(nproc) cores, $(uname -r)."
echo "Command: $command_line"
