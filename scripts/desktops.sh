#!/usr/bin/env bash
# Measures how the program fares under each window manager or compositor and
# prints one table row for each: the client area given (and in fullscreen)
# and whether the bar covers it, what stay-on-top does, and where the two
# dialogs open against the gauge. Screenshots of each gauge's frame are kept
# for looking at its title bar. The README's desktop table comes from this.
#
#   bash scripts/desktops.sh [--out DIR] [program] [session...]
#
# program defaults to build/forms/dravenquill. Sessions: the X11 window
# managers kwin, mutter, xfwm4, openbox, icewm, fluxbox and i3 on Xvfb, and
# the Wayland compositors kwin-wayland, mutter-wayland and sway, headless,
# with the program on their XWayland as it chooses in a Wayland session; all
# of them by default. Screenshots go to DIR (default build/desktops). Installs
# what it runs first (setup.sh desktops); needs root for sway, which it runs
# as nobody.
#
# Stay-on-top: an overlapping window (xmessage) is activated and the stacking
# order says whether the gauge stayed above it: with the item off, switched
# on, switched off (a right click, T), and after a start with it on, switched
# off. i3 and sway put floating windows above tiled ones, so there the
# covering window is tried tiled and floating.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/desktops
if [ "${1:-}" = --out ]; then
  out=$2
  shift 2
fi
program=${1:-$root/build/forms/dravenquill}
[ $# -gt 0 ] && shift
sessions=("$@")
[ ${#sessions[@]} -gt 0 ] ||
  sessions=(kwin mutter xfwm4 openbox icewm fluxbox i3 kwin-wayland mutter-wayland sway)
program=$(realpath "$program")
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 2; }

bash "$root/scripts/setup.sh" desktops >/dev/null
# shellcheck source=xsession.sh
source "$root/scripts/xsession.sh"
mkdir -p "$out"

session=
app_pid=
cover_pid=
work=
wayland_pids=()
program_env=()

stop_all() {
  local pid
  for pid in $app_pid $cover_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  app_pid=
  cover_pid=
  for pid in "${wayland_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${wayland_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  wayland_pids=()
  xsession_stop
  unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XAUTHORITY SWAYSOCK
  [ -z "$work" ] || rm -rf "$work"
  work=
}
trap stop_all EXIT

as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

# A headless compositor that runs the given command inside its session; the
# command writes the session's environment, which this script then takes:
# DISPLAY and XAUTHORITY for the X tools, WAYLAND_DISPLAY for the program.
start_wayland() {
  local name=$1 compositor=() line
  mkdir -m 700 "$work/runtime"
  printf '#!/bin/sh\nenv >"%s/session.env"\nexec sleep 100000\n' "$work" >"$work/inner.sh"
  chmod 755 "$work" "$work/inner.sh"
  export XDG_RUNTIME_DIR=$work/runtime
  case $name in
    mutter-wayland | kwin-wayland)
      dbus-daemon --session --fork --print-address=3 --print-pid=4 \
        3>"$work/bus.address" 4>"$work/bus.pid"
      wayland_pids+=("$(cat "$work/bus.pid")")
      export DBUS_SESSION_BUS_ADDRESS
      DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
      ;;
  esac
  case $name in
    mutter-wayland)
      compositor=(mutter --wayland --headless --virtual-monitor 1024x768 -- "$work/inner.sh")
      ;;
    kwin-wayland)
      # A copy without the file capabilities the packaged program carries,
      # which a container may not grant.
      mkdir "$work/kwin"
      cp /usr/bin/kwin_wayland "$work/kwin/kwin_wayland"
      compositor=("$work/kwin/kwin_wayland" --virtual --xwayland --width 1024 --height 768
        "$work/inner.sh")
      ;;
    sway)
      # sway will not run as root.
      chown nobody:nogroup "$work" "$work/runtime"
      printf '%s\n' 'output HEADLESS-1 resolution 1024x768' 'xwayland enable' \
        "exec $work/inner.sh" >"$work/sway.config"
      compositor=(env HOME="$work" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1
        WLR_RENDERER=pixman setpriv --reuid=nobody --regid=nogroup --clear-groups
        sway -c "$work/sway.config")
      ;;
  esac
  "${compositor[@]}" >"$work/compositor.log" 2>&1 &
  wayland_pids+=($!)
  for _ in $(seq 150); do
    [ -s "$work/session.env" ] && break
    sleep 0.2
  done
  [ -s "$work/session.env" ] || return 1
  unset DISPLAY XAUTHORITY WAYLAND_DISPLAY SWAYSOCK
  while IFS= read -r line; do
    case $line in
      DISPLAY=* | XAUTHORITY=* | WAYLAND_DISPLAY=* | SWAYSOCK=*) export "${line?}" ;;
    esac
  done <"$work/session.env"
  [ -n "${DISPLAY:-}" ] || return 1
  # XWayland starts with the session or with its first client.
  for _ in $(seq 100); do
    [ "$name" = sway ] && as_nobody env DISPLAY="$DISPLAY" xhost +si:localuser:root >/dev/null 2>&1
    xprop -root >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

start_session() {
  session=$1
  work=$(mktemp -d)
  case $session in
    kwin-wayland | mutter-wayland | sway)
      start_wayland "$session" || return 1
      program_env=(XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$WAYLAND_DISPLAY"
        XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
      ;;
    *)
      xsession_start "$work" 1024x768x24 "$session" >/dev/null 2>&1 || return 1
      program_env=(QT_QPA_PLATFORM=xcb)
      ;;
  esac
}

centre() { awk '{print $1 + int($3 / 2), $2 + int($4 / 2)}' <<<"$1"; }

# "x y width height" of a window's frame: its ancestor below the root where
# the manager reparents; else the client grown by _NET_FRAME_EXTENTS; under
# sway, which decorates X windows itself, the container sway reports.
frame_of() {
  local window=$1 x y w h l r t b
  if [ "$session" = sway ]; then
    swaymsg -t get_tree | python3 -c '
import json, sys
want = int(sys.argv[1])
def walk(n):
    if n.get("window") == want:
        r, d = n["rect"], n["deco_rect"]
        top = r["y"] - d["height"] if d["height"] and d["y"] != 0 else r["y"]
        print(r["x"], top, r["width"], r["height"] + (r["y"] - top))
        sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$window"
    return
  fi
  if [ "$(xsession_toplevel "$window")" != "$(printf '0x%x' "$window")" ]; then
    xsession_frame "$window"
    return
  fi
  read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4}
    /Absolute upper-left Y:/ {y = $4} /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}')
  read -r l r t b < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',' ||
    true)
  echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
}

# 1 when the first window is above the second, 0 otherwise: by the X
# server's stacking order of the root's children, or under sway by the order
# of its floating containers (a tiled window lies below all of them).
above() {
  if [ "$session" = sway ]; then
    swaymsg -t get_tree | python3 -c '
import json, sys
a, b = int(sys.argv[1]), int(sys.argv[2])
order = []
def walk(n, floating):
    if n.get("window"):
        order.append((floating, n["window"]))
    for c in n.get("nodes", []):
        walk(c, floating)
    for c in n.get("floating_nodes", []):
        walk(c, True)
walk(json.load(sys.stdin), False)
rank = {w: (f, i) for i, (f, w) in enumerate(order)}
print(1 if rank[a] > rank[b] else 0)' "$1" "$2"
    return
  fi
  local a b
  a=$(xsession_toplevel "$1")
  b=$(xsession_toplevel "$2")
  # xwininfo lists the topmost child first.
  xwininfo -root -children | awk '/^ +0x/ {print $1}' | tac |
    awk -v a="$a" -v b="$b" '$1 == a {ia = NR} $1 == b {ib = NR} END {print (ia > ib) ? 1 : 0}'
}

# The tiling managers' own commands.
tiler() {
  case $session in
    i3) i3-msg "$@" >/dev/null ;;
    sway) swaymsg "$@" >/dev/null ;;
  esac
}

# Brings up the covering window over the gauge, activated, and prints
# whether the gauge stayed above it.
gauge_above_cover() {
  local floating=${1:-} cover
  xmessage -name dqcover -geometry 500x200+250+250 "covering window" >/dev/null 2>&1 &
  cover_pid=$!
  cover=
  for _ in $(seq 50); do
    cover=$(xdotool search --onlyvisible --classname '^dqcover$' 2>/dev/null | head -n1 || true)
    [ -n "$cover" ] && break
    sleep 0.1
  done
  if [ -z "$cover" ]; then
    echo "?"
  else
    [ -z "$floating" ] || tiler "[instance=dqcover] floating enable, move position 250 250"
    xdotool windowactivate --sync "$cover" 2>/dev/null || true
    xdotool windowraise "$cover" 2>/dev/null || true
    tiler "[instance=dqcover] focus"
    sleep 0.7
    above "$window" "$cover"
  fi
  kill "$cover_pid" 2>/dev/null || true
  wait "$cover_pid" 2>/dev/null || true
  cover_pid=
  sleep 0.3
}

# Above a covering window (1) or not (0); under i3 and sway a tiled one, then
# a floating one.
stacking() {
  case $session in
    i3 | sway) echo "$(gauge_above_cover)$(gauge_above_cover floating)" ;;
    *) gauge_above_cover ;;
  esac
}

start_program() {
  printf '[Option]\nTopMost=%s\n' "$1" >"$work/dravenquill.ini"
  env -u DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS=disabled: "${program_env[@]}" \
    "$work/dravenquill" >>"$work/program.log" 2>&1 &
  app_pid=$!
  window=$(xsession_window "$app_pid") || return 1
  xsession_title "$window" '^[0-9]+%' >/dev/null || true
  place_gauge
}

stop_program() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

place_gauge() {
  # --sync waits for a move that a tiling manager may never make.
  timeout 3 xdotool windowmove --sync "$window" 300 300 2>/dev/null || true
  tiler "[id=$window] move position 300 300"
  sleep 0.7
}

# A right click on the bar, T: the stay-on-top item. Fails when the settings
# file does not show the switch, so a menu that never opened is not taken for
# a stacking.
switch_on_top() {
  local before
  before=$(grep '^TopMost=' "$work/dravenquill.ini")
  xdotool mousemove --window "$window" 200 10 click 3
  sleep 0.5
  xdotool key --clearmodifiers t
  for _ in $(seq 20); do
    sleep 0.1
    [ "$(grep '^TopMost=' "$work/dravenquill.ini")" != "$before" ] && break
  done
  sleep 0.5
  [ "$(grep '^TopMost=' "$work/dravenquill.ini")" != "$before" ]
}

# "n×m, bar fills it", or how many rows of the client area are bare.
client_area() {
  local width height plain
  import -window "$window" "$work/client.png"
  read -r width height < <(identify -format '%w %h\n' "$work/client.png")
  plain=$(convert "$work/client.png" -crop "${width}x1" +repage -format '%k\n' info: | grep -cx 1 ||
    true)
  echo "${width}×${height}, $([ "$plain" -eq 0 ] && echo 'bar fills it' || echo "$plain rows bare")"
}

screenshot() {
  local fx fy fw fh
  read -r fx fy fw fh < <(frame_of "$window")
  case $session in
    sway) grim -g "$fx,$fy ${fw}x$fh" "$out/$session.png" 2>/dev/null || true ;;
    kwin-wayland | mutter-wayland) ;; # XWayland's root window holds no picture
    *) import -window root -crop "${fw}x${fh}+${fx}+${fy}" +repage "$out/$session.png" ;;
  esac
}

platform_used() {
  if grep -q 'libQt6XcbQpa' "/proc/$app_pid/maps" 2>/dev/null; then echo xcb; else echo '?'; fi
}

measure() {
  local name=$1 given full stay centres platform
  start_session "$name" || {
    echo "| $name | did not start | | | |"
    stop_all
    return
  }
  cp "$program" "$work/dravenquill"
  chmod 755 "$work/dravenquill"
  start_program 0 || { echo "| $name | no window | | | |"; stop_all; return; }
  platform=$(platform_used)
  given=$(client_area)
  screenshot

  local s0 s1=x s2=x s3 s4=x
  s0=$(stacking)
  switch_on_top && s1=$(stacking)
  switch_on_top && s2=$(stacking)

  # Fullscreen, where the manager allows it.
  wmctrl -i -r "$window" -b add,fullscreen 2>/dev/null || true
  sleep 1
  full=$(client_area)
  wmctrl -i -r "$window" -b remove,fullscreen 2>/dev/null || true
  sleep 1
  place_gauge

  local gauge_frame gx gy entry key title dialog frame dx dy
  gauge_frame=$(xsession_settled_frame "$window" frame_of)
  read -r gx gy < <(centre "$gauge_frame")
  centres=
  for entry in 'o:オプション' 'a:バージョン情報'; do
    key=${entry%%:*}
    title=${entry#*:}
    xdotool mousemove --window "$window" 200 10 click 3
    sleep 0.5
    xdotool key "$key"
    dialog=
    for _ in $(seq 50); do
      dialog=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$title\$" 2>/dev/null |
        head -n1 || true)
      [ -n "$dialog" ] && break
      sleep 0.1
    done
    if [ -z "$dialog" ]; then
      centres+="$title: none; "
      continue
    fi
    frame=$(xsession_settled_frame "$dialog" frame_of)
    read -r dx dy < <(centre "$frame")
    centres+="$((dx - gx)),$((dy - gy)) "
    xdotool windowactivate --sync "$dialog" key Escape 2>/dev/null || xdotool key Escape
    sleep 0.5
  done
  stop_program

  start_program 1 || { echo "| $name | no window on restart | | | |"; stop_all; return; }
  s3=$(stacking)
  switch_on_top && s4=$(stacking)
  stop_program

  local pattern="$s0 $s1 $s2 $s3 $s4"
  case $pattern in
    "0 1 0 1 0") stay="works" ;;
    "0 1 0 1 1") stay="works; started on, switching off waits for a restart" ;;
    "10 10 10 10 10")
      stay="no effect: above tiled windows and below floating ones either way"
      ;;
    *) stay="off/on/off/started on/off: $pattern (x: the item did not switch)" ;;
  esac
  echo "| $name ($platform) | $given; fullscreen $full | $stay | $centres|"
  stop_all
}

echo "| Session (Qt platform) | Client area given; in fullscreen | Stay-on-top | Dialogs: frame centre − gauge's (x,y px) |"
echo "|---|---|---|---|"
for name in "${sessions[@]}"; do
  measure "$name"
done
