# Shared by the scripts that run the program on a headless X server of their
# own (run, screenshot, end-to-end test, benchmarks). Source it; it defines
# functions only.
#
# xsession_start WORK SIZE [wm | WM]
#     Starts Xvfb with one screen of SIZE (e.g. 1024x768x24); Xvfb picks a
#     free display itself and writes its number to a pipe in WORK. Exports
#     DISPLAY and drops WAYLAND_DISPLAY and SESSION_MANAGER. With "wm" also
#     starts openbox, with a window manager's name (openbox, kwin, mutter,
#     xfwm4, icewm, fluxbox, i3) that one, and waits until it manages the
#     screen; KWin, Mutter and xfwm4 get a private session bus of their own.
#     Logs go to WORK.
# xsession_stop
#     Ends what xsession_start started, the window manager before its X
#     server; safe to call twice. Leaves the window manager's exit status in
#     xsession_wm_status (143 when SIGTERM ended it).
# xsession_end PID
#     Asks process PID to end (SIGTERM), waits up to 5 s for it, then kills
#     it if it is still there. Works for processes of any parent.
# xsession_alive PID
#     True while process PID runs (not ended, not a zombie).
# xsession_window PID [TENTHS]
#     Prints the first visible window of process PID, waiting up to TENTHS
#     tenths of a second (default 100). Fails when none appears in time or
#     the process ends first.
# xsession_title WINDOW PATTERN [TENTHS]
#     Waits up to TENTHS tenths of a second (default 50) for the window's
#     title to match the extended regular expression PATTERN and prints the
#     last title seen; fails when it never matched.
# xsession_toplevel WINDOW
#     Prints the id (0x...) of the window's ancestor just below the root
#     window: its frame where a window manager reparented it, else itself.
# xsession_frame WINDOW
#     Prints "x y width height" of the window's outermost frame as the X
#     server has it: its ancestor just below the root window, border included.
# xsession_settled_frame WINDOW [COMMAND]
#     Framing and placing take a window manager a moment: waits (up to 6 s)
#     until COMMAND WINDOW (default xsession_frame) prints the same frame
#     twice 0.2 s apart, and prints it.
# xsession_wm_ready
#     True once the window manager of DISPLAY manages the screen and has
#     announced the hints it supports, window activation among them.
# xsession_close WINDOW PID [TENTHS]
#     Asks the window manager to close WINDOW, as a close box or a taskbar's
#     close does (_NET_CLOSE_WINDOW; the manager sends WM_DELETE_WINDOW),
#     whatever has the keyboard focus, and waits up to TENTHS tenths of a
#     second (default 100) for process PID to end. On failure it says what the
#     process and the window manager were doing.
# xsession_scratch
#     Sets work to a new scratch folder and app_pid to empty, and on exit ends
#     the process app_pid then names, the session and the folder, keeping the
#     script's exit status. For scripts with nothing else to clean up.
# Each fails, naming the tool and its package, when a tool it starts is not
# installed (scripts/tools.sh).

# shellcheck source=tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/tools.sh"

# Window titles hold Japanese, which xdotool, xprop and the programs under test
# match and print in the locale's encoding: UTF-8, whatever the caller's
# locale (a build machine's is often plain C).
export LC_ALL=C.UTF-8

xsession_pids=()
xsession_wm_pid=
xsession_wm_status=

xsession_start() {
  local work=$1 size=$2 wm=${3:-} number
  tools_need Xvfb || return 1
  rm -f "$work/display"
  mkfifo "$work/display"
  Xvfb -displayfd 9 -screen 0 "$size" -nolisten tcp 9>"$work/display" >"$work/xvfb.log" 2>&1 &
  xsession_pids+=($!)
  if ! read -r -t 20 number <"$work/display"; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY SESSION_MANAGER
  [ -n "$wm" ] || return 0
  [ "$wm" = wm ] && wm=openbox
  local bus=()
  case $wm in
    kwin | mutter | xfwm4)
      tools_need dbus-daemon || return 1
      dbus-daemon --session --fork --print-address=3 --print-pid=4 \
        3>"$work/wm-bus.address" 4>"$work/wm-bus.pid" || return 1
      xsession_pids+=("$(cat "$work/wm-bus.pid")")
      bus=(env DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/wm-bus.address")")
      ;;
  esac
  local command
  case $wm in
    openbox) command=(openbox --sm-disable) ;;
    kwin) command=(kwin_x11) ;;
    mutter) command=(mutter --x11) ;;
    xfwm4) command=(xfwm4 --compositor=off --sm-client-disable) ;;
    icewm) command=(icewm) ;;
    fluxbox) command=(fluxbox) ;;
    i3)
      # Its packaged configuration would start a set-up wizard.
      printf '%s\n' '# i3 config file (v4)' 'font pango:monospace 8' >"$work/i3.config"
      command=(i3 -c "$work/i3.config")
      ;;
    *)
      echo "unknown window manager $wm" >&2
      return 1
      ;;
  esac
  tools_need "${command[0]}" xprop || return 1
  # A manager that gives up at once (i3 has been seen to find no display
  # while other servers came and went) gets one more try.
  local pid
  for _ in 1 2; do
    "${bus[@]}" "${command[@]}" >>"$work/$wm.log" 2>&1 &
    pid=$!
    xsession_pids+=("$pid")
    for _ in $(seq 150); do
      xsession_wm_ready && { xsession_wm_pid=$pid; return 0; }
      xsession_alive "$pid" || break
      sleep 0.1
    done
    xsession_alive "$pid" && break
  done
  echo "$wm did not start:" >&2
  cat "$work/$wm.log" >&2
  return 1
}

xsession_scratch() {
  work=$(mktemp -d)
  app_pid=
  trap xsession_scratch_end EXIT
}

xsession_scratch_end() {
  local status=$?
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  xsession_stop
  rm -rf "$work"
  exit "$status"
}

xsession_stop() {
  local pid index
  # The last started first, each gone before the next is asked: the window
  # manager ends while its X server is still there. Left to lose its server,
  # kwin_x11 crashes, and its crash handler starts a new kwin_x11 a second
  # later on the same display number, which by then may be another session's,
  # whose window manager the new one replaces.
  for ((index = ${#xsession_pids[@]} - 1; index >= 0; index--)); do
    pid=${xsession_pids[index]}
    xsession_end "$pid"
    if [ "$pid" = "$xsession_wm_pid" ]; then
      xsession_wm_status=0
      wait "$pid" 2>/dev/null || xsession_wm_status=$?
    else
      wait "$pid" 2>/dev/null || true
    fi
  done
  xsession_pids=()
  xsession_wm_pid=
}

# The check window comes first: openbox, for one, lists what it supports in
# _NET_SUPPORTED a moment later, and until then xdotool refuses to activate a
# window ("Your windowmanager claims not to support _NET_ACTIVE_WINDOW").
xsession_wm_ready() {
  local hints
  hints=$(xprop -root _NET_SUPPORTING_WM_CHECK _NET_SUPPORTED 2>/dev/null) || return 1
  grep -q '^_NET_SUPPORTING_WM_CHECK.*window id' <<<"$hints" &&
    grep -q '^_NET_SUPPORTED.*_NET_ACTIVE_WINDOW' <<<"$hints"
}

xsession_close() {
  local window=$1 pid=$2 tenths=${3:-100}
  tools_need wmctrl || return 1
  wmctrl -i -c "$window"
  for _ in $(seq "$tenths"); do
    xsession_alive "$pid" || return 0
    sleep 0.1
  done
  echo "process $pid did not end after its window was closed:" >&2
  ps -o pid,stat,wchan:32,args -p "$pid" >&2 || true
  xprop -root _NET_ACTIVE_WINDOW >&2 || true
  return 1
}

xsession_end() {
  kill "$1" 2>/dev/null || true
  # Fluxbox, for one, can hold off SIGTERM for a while. Waited for on /proc,
  # so a process this shell did not start counts too.
  for _ in $(seq 50); do
    xsession_alive "$1" || return 0
    sleep 0.1
  done
  # Only a process still there: an ended one's number may be another's by now.
  if xsession_alive "$1"; then kill -KILL "$1" 2>/dev/null || true; fi
}

# True while process PID runs; a child that has ended is a zombie until waited
# for, and kill -0 would still reach it.
xsession_alive() {
  [ -e "/proc/$1" ] && [ "$(awk '/^State:/{print $2}' "/proc/$1/status" 2>/dev/null)" != Z ]
}

xsession_window() {
  local pid=$1 tenths=${2:-100} window
  tools_need xdotool || return 1
  for _ in $(seq "$tenths"); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && { echo "$window"; return 0; }
    xsession_alive "$pid" || return 1
    sleep 0.1
  done
  return 1
}

xsession_title() {
  local window=$1 pattern=$2 tenths=${3:-50} title=
  tools_need xdotool || return 1
  for _ in $(seq "$tenths"); do
    title=$(xdotool getwindowname "$window" 2>/dev/null || true)
    [[ "$title" =~ $pattern ]] && { echo "$title"; return 0; }
    sleep 0.1
  done
  echo "$title"
  return 1
}

xsession_toplevel() {
  local window=$1 parent root
  tools_need xwininfo || return 1
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ {print $4}') &&
    [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    window=$parent
  done
  printf '0x%x\n' "$window"
}

xsession_frame() {
  xwininfo -id "$(xsession_toplevel "$1")" | awk '
    /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /Border width:/ {b = $3} /^ *Width:/ {w = $2} /^ *Height:/ {h = $2}
    END {print x - b, y - b, w + 2 * b, h + 2 * b}'
}

xsession_settled_frame() {
  local command=${2:-xsession_frame} frame='' last=''
  for _ in $(seq 30); do
    sleep 0.2
    frame=$("$command" "$1")
    [ "$frame" = "$last" ] && break
    last=$frame
  done
  echo "$frame"
}
