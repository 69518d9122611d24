#!/usr/bin/env bash
# Dravenquill.exe in the run's Wine session, whose X display has openbox: the
# options dialog and the about box open with their frames centred on the
# gauge's frame, within a pixel, as the X server places the frames that
# openbox draws around Wine's windows.
# Usage: dialog_frames.sh <wine session state> <Dravenquill.exe>
set -euo pipefail
state=${1:?usage: dialog_frames.sh <wine session state> <Dravenquill.exe>}
exe=${2:?usage: dialog_frames.sh <wine session state> <Dravenquill.exe>}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../../scripts/xsession.sh
source "$here/../../../scripts/xsession.sh"

# No session of its own: the Wine session's display is used, and left as it is.
xsession_scratch
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

tools_need xdotool || exit 1
DISPLAY=$(cat "$state/display")
export DISPLAY
# A copy of its own, so no settings file of another test is read.
cp "$exe" "$work/Dravenquill.exe"
bash "$here/../../support/wine-session.sh" run "$state" "$work/Dravenquill.exe" >"$work/program.log" 2>&1 &
app_pid=$!

# The program's own windows only (Wine sets _NET_WM_PID to the process it
# runs in): another program on the display never counts.
find_window() {
  local pattern=$1 window=''
  for _ in $(seq 100); do
    window=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "$pattern" 2>/dev/null |
      head -n1 || true)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}
centre() { awk '{print $1 + int($3 / 2), $2 + int($4 / 2)}' <<<"$1"; }

gauge=$(find_window '^[0-9]+%\(') || fail "no gauge window"
# Away from the screen's edges, so a centred dialog needs no moving.
xdotool windowmove --sync "$gauge" 300 300 || true
gauge_frame=$(xsession_settled_frame "$gauge")
read -r gx gy < <(centre "$gauge_frame")

for entry in 'o:^オプション$' 'a:^バージョン情報$'; do
  key=${entry%%:*}
  title=${entry#*:}
  xdotool mousemove --window "$gauge" 200 10 click 3
  sleep 0.7
  xdotool key "$key"
  dialog=$(find_window "$title") || fail "no dialog $title"
  frame=$(xsession_settled_frame "$dialog")
  read -r dx dy < <(centre "$frame")
  echo "$title: frame $frame, centre $dx,$dy; gauge frame $gauge_frame, centre $gx,$gy"
  ((dx - gx <= 1 && gx - dx <= 1 && dy - gy <= 1 && gy - dy <= 1)) ||
    fail "the dialog $title is off the gauge's centre by $((dx - gx)),$((dy - gy))"
  xdotool windowactivate --sync "$dialog" key Escape
  for _ in $(seq 50); do
    xdotool search --all --onlyvisible --pid "$app_pid" --name "$title" >/dev/null 2>&1 || break
    sleep 0.1
  done
done
xdotool windowactivate --sync "$gauge" key alt+F4
wait "$app_pid" || fail "the program ended with an error"
app_pid=
echo "PASS: both dialogs centred on the gauge"
