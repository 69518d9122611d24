#!/usr/bin/env bash
# The Windows tests' Wine session: one fresh prefix, one wineserver and one
# Xvfb display per test run, shared by every test of the run.
#
# wine-session.sh setup STATE     makes STATE/ anew: Xvfb, prefix (wineboot -i)
# wine-session.sh run STATE exe…  runs a Windows program in that session
# wine-session.sh cleanup STATE   ends the wineserver and Xvfb
set -euo pipefail
# shellcheck source=../../scripts/tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/tools.sh"

command=$1
# Wine takes only an absolute WINEPREFIX; STATE may be given relative.
state=$(realpath -m -- "$2")
shift 2
export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEARCH=win64

stop_session() {
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  local name
  for name in openbox xvfb; do
    if [ -f "$state/$name.pid" ]; then
      kill "$(cat "$state/$name.pid")" 2>/dev/null || true
      rm -f "$state/$name.pid"
    fi
  done
}

case "$command" in
setup)
  tools_need Xvfb openbox wine wineserver wineboot
  stop_session
  rm -rf "$state"
  mkdir -p "$state"
  mkfifo "$state/display.fifo"
  # Its own session and no inherited output, so the test that starts it can
  # end while it runs on.
  setsid Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp \
    9>"$state/display.fifo" </dev/null >"$state/xvfb.log" 2>&1 &
  echo $! >"$state/xvfb.pid"
  read -r -t 20 number <"$state/display.fifo" || { cat "$state/xvfb.log" >&2; exit 1; }
  echo ":$number" >"$state/display"
  export DISPLAY=":$number"
  # A window manager, as on a desktop: without one Wine waits out a timeout
  # each time a window is hidden or destroyed.
  setsid openbox --sm-disable </dev/null >"$state/openbox.log" 2>&1 &
  echo $! >"$state/openbox.pid"
  # A wineserver that stays for the run: each test then starts in well under
  # a second instead of bringing the server up again. It needs the prefix's
  # folder; wineboot fills it.
  mkdir -p "$WINEPREFIX"
  setsid wineserver -p </dev/null >"$state/wineserver.log" 2>&1 || true
  wineboot -i </dev/null >"$state/wineboot.log" 2>&1
  # A second drive letter for drive C:, as a mapped drive reaching the same
  # folders: the settings store's tests write one file by both.
  ln -sfn ../drive_c "$WINEPREFIX/dosdevices/y:"
  ;;
run)
  tools_need wine
  DISPLAY=$(cat "$state/display")
  export DISPLAY
  exec wine "$@"
  ;;
cleanup)
  stop_session
  ;;
*)
  echo "usage: $0 setup|run|cleanup STATE [program args...]" >&2
  exit 2
  ;;
esac
