#!/usr/bin/env bash
# Takes the README's Windows screenshot: runs the built Dravenquill.exe under
# Wine on a virtual display with openbox, opens its popup menu with a right
# click as a user would, and writes the window and the menu on a plain margin
# to docs/screenshot-windows.png.
# Usage: bash scripts/screenshot-windows.sh [Dravenquill.exe]
#        (default: build-windows/Dravenquill.exe, made by scripts/build-windows.sh)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=$(realpath "${1:-$root/build-windows/Dravenquill.exe}")
output=$root/docs/screenshot-windows.png
session=$root/tests/support/wine-session.sh
[ -f "$exe" ] || { echo "no program at $exe: run bash scripts/build-windows.sh" >&2; exit 1; }

work=$(mktemp -d)
state=$work/wine
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  bash "$session" cleanup "$state" || true
  rm -rf "$work"
}
trap cleanup EXIT

bash "$session" setup "$state"
export DISPLAY WINEPREFIX="$state/prefix" WINEDEBUG=-all
DISPLAY=$(cat "$state/display")
xsetroot -solid '#d6dae0'
# Wine's own fonts have no Japanese glyphs; the fonts it falls back on for
# them are replaced by Noto Sans CJK (fonts-noto-cjk).
for font in "MS UI Gothic" "MS Gothic" "MS PGothic" "Meiryo" "Yu Gothic UI"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "Noto Sans CJK JP" /f \
    >/dev/null 2>&1
done

# A copy in a fresh folder, showing the amounts in MB and kept on top.
mkdir "$work/app"
cp "$exe" "$work/app/Dravenquill.exe"
printf '[Option]\r\nMemoryUnit=2\r\nTopMost=1\r\n' >"$work/app/Dravenquill.ini"
bash "$session" run "$state" "$work/app/Dravenquill.exe" >"$work/program.log" 2>&1 &
app_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^[0-9]+%\(' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the program's window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 40 40
sleep 0.5
# Right click on the bar: the popup menu.
xdotool mousemove --window "$window" 120 10 click 3
sleep 1

import -window root "$work/screen.png"
mkdir -p "$(dirname "$output")"
convert "$work/screen.png" -trim +repage -bordercolor '#d6dae0' -border 16 -strip "$output"
echo "wrote $output ($(xdotool getwindowname "$window"))"
