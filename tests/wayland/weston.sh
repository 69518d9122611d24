# Shared by the Wayland-session tests: a real compositor, Debian's weston, on
# its headless backend, with XWayland. Source it for the functions below, or
# run it as
#     bash weston.sh COMMAND [ARGS...]
# to run COMMAND as a client of a fresh weston with no X server (WAYLAND_DISPLAY
# set, DISPLAY unset) and exit with its status.
#
# weston_start WORK
#     Starts weston with its XWayland module; its socket, runtime folder and
#     log live in WORK. Exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY, unsets
#     DISPLAY, and sets weston_x_display to the display (":N") on which
#     weston's own XWayland serves X clients (rootless, weston being their
#     window manager).
# weston_rootful_x WORK
#     Starts a rootful XWayland as a client of that weston, with openbox as its
#     window manager (weston's own X window manager does not keep windows
#     above others), and sets weston_rootful_display to its display (":N").
# weston_stop
#     Ends what the two started; safe to call twice.
# The first two fail, naming the tool and its package, when a tool they start
# is not installed (scripts/tools.sh).

# shellcheck source=../../scripts/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"

weston_pids=()

weston_start() {
  local work=$1 line=
  tools_need weston Xwayland || return 1
  mkdir -p -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=dq-weston
  unset DISPLAY
  weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --xwayland --idle-time=0 \
    --log="$work/weston.log" >/dev/null 2>&1 &
  weston_pids+=($!)
  for _ in $(seq 100); do
    line=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" 2>/dev/null || true)
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && [ -n "$line" ] && break
    sleep 0.1
  done
  if [ -z "$line" ]; then
    echo "weston did not start:" >&2
    cat "$work/weston.log" >&2
    return 1
  fi
  weston_x_display=${line##* }
}

weston_rootful_x() {
  local work=$1 number
  tools_need Xwayland openbox xprop || return 1
  rm -f "$work/xwayland-display"
  mkfifo "$work/xwayland-display"
  Xwayland -displayfd 9 -noreset -nolisten tcp 9>"$work/xwayland-display" \
    >"$work/xwayland.log" 2>&1 &
  weston_pids+=($!)
  if ! read -r -t 20 number <"$work/xwayland-display"; then
    echo "rootful XWayland did not start:" >&2
    cat "$work/xwayland.log" >&2
    return 1
  fi
  DISPLAY=":$number" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  weston_pids+=($!)
  for _ in $(seq 100); do
    if DISPLAY=":$number" xsession_wm_ready; then
      weston_rootful_display=":$number"
      return 0
    fi
    sleep 0.1
  done
  echo "openbox did not start on XWayland:" >&2
  cat "$work/openbox.log" >&2
  return 1
}

weston_stop() {
  local pid
  for pid in "${weston_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${weston_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  weston_pids=()
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  weston_work=$(mktemp -d)
  trap 'weston_stop; rm -rf "$weston_work"' EXIT
  weston_start "$weston_work" || exit 1
  status=0
  "$@" || status=$?
  exit "$status"
fi
