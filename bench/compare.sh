#!/usr/bin/env bash
# Whole-program comparison: Dravenquill next to the least Qt 6 programs doing
# the same visible job (bench/bare_window: a plain QProgressBar, and the same
# window whose bar is two fillRect calls) and, when installed, xosview, all on
# one headless X server at the same time, each run on a fresh server. With
# --wine, the Windows program next to the least Win32 program doing that job
# (bench/win32), plain and passing the bar's state at every tick as the
# Windows program does, all under Wine.
#
# Usage: bench/compare.sh [--runs N] [--seconds S] [--warmup S] [--starts K]
#                         [--opens K] [--no-wm] [--short] [--growth]
#                         [--regimes LIST] [--live] [--taskset CPUS]
#                         [--wine [--prefix DIR]] [--before PROGRAM] [BUILD_DIR]
#   BUILD_DIR   a configured and built tree (default: <repo>/build, with
#               --wine <repo>/build-windows); this script builds nothing.
#   --runs N    independent runs, at least 2 (default 3)
#   --seconds S length of each regime's measured window (default 30)
#   --warmup S  time between a regime's start and its measured window
#               (default 2)
#   --starts K  extra start-up samples per program and run (default 5)
#   --opens K   first-opening samples per run (default 3; 0: none)
#   --no-wm     no window manager on the X server
#   --short     --no-wm --warmup 4 --runs 2 --starts 2: about 5 minutes
#               (later options override it)
#   --regimes L which memory readings every program is shown, in this order,
#               comma-separated (default idle,title,bar; with --wine idle):
#                 idle   one reading that never changes
#                 title  the title changes at every tick, the bar never
#                 bar    the bar moves by one percent at every tick
#               Each is a file (bench/steer_meminfo.py) mounted over
#               /proc/meminfo in a mount namespace of the script's own, so
#               it needs root.
#   --live      the machine's own /proc/meminfo instead (one regime, "live")
#   --taskset C every program run on the CPUs C only (taskset -c C), as on a
#               machine with that many cores
#   --growth    instead of the comparison: one 30-minute run of Dravenquill
#               (the least program beside it for reference), RSS at 1 and 30 min
#   --wine      the Windows programs under Wine: Dravenquill.exe, LeastWin32.exe
#               and LeastWin32.exe --state (the bar's state passed at every
#               tick, as Dravenquill.exe does), stripped as the portable zip
#               ships the program; the probes come from <repo>/build. Always
#               with openbox: without a window manager Wine waits out a
#               timeout whenever a window is hidden.
#   --prefix D  the Wine prefix to use, made with wineboot -i if missing
#               (default: a fresh one in a temporary folder, ~15 s more)
#   --before P  also runs the program file P (an earlier build of dravenquill,
#               or of Dravenquill.exe with --wine) the same way, side by side,
#               so a change is measured against what it changed
#
# What is measured, per program, regime and run (all programs at once):
#   CPU        the run time of all threads over the measured window, per 30 s,
#              from /proc/PID/task/*/schedstat in ns. (utime+stime, which the
#              kernel keeps in clock ticks, is too coarse for a program that
#              idles at a few ms a second.)
#   Wakeups    voluntary context switches of all threads per second
#              (/proc/PID/task/*/status): each is a thread going to sleep to
#              be woken again. Per thread name as well, in the title regime.
#              A thread that ends within the window takes its count with it.
#   Threads    the program's threads at the end of the window.
#   RSS        VmRSS from /proc/PID/status at the end of the window: every page
#              the program has in memory, shared ones included.
#   USS        Private_Clean + Private_Dirty from /proc/PID/smaps_rollup at the
#              same moment: the pages no other process shares, which ending
#              the program would free (its heap, its own code, copies of
#              library data it wrote to).
#              Under Wine all of them are those of the Linux process that runs
#              the .exe (the pid `wine` execs into). The wineserver and Wine's
#              own background processes serve every program; the wineserver's
#              CPU over the window is printed per run for context only.
#   Start-up   exec to the first load title ("..%(..") on the program's first
#              mapped top-level window, from the X server's MapNotify and
#              PropertyNotify (bench/map_probe); every program sets that
#              title before its window first maps. xosview's title never
#              changes, so its figure is exec to its window's map. The
#              median of K+1 starts per run, one program at a time, in an order
#              that rotates from run to run, after one unmeasured start that
#              takes the X server's (and window manager's) first-client set-up.
#              Without the probe: polling xdotool every 10 ms, which adds up
#              to a few ms per figure.
#   Openings   Dravenquill only, after the measured windows, each on a fresh
#              start that has been idle for a second: a right click in the
#              middle of the window to its popup menu's map, then from the
#              options item's mnemonic (O) to the options dialog's map; on a
#              second start the menu again, then the about item (A) to the
#              about box's map. Clicks and keys go through XTEST, as a mouse
#              and a keyboard would send them (bench/map_probe/OpenProbe.cpp);
#              each figure is the median of the run's samples.
# Ratios are paired: each run's figure over the yardstick's in the same run,
# then the median of those ratios, with their lowest and highest.
# Environment of every program: Xvfb (-displayfd), with openbox unless
# --no-wm, QT_QPA_PLATFORM=xcb, DBUS_SESSION_BUS_ADDRESS=disabled:; under
# Wine WINEDEBUG=-all and a wineserver kept for the run. Dravenquill runs from
# a copy in a temporary folder with "MemoryUnit=2" in the settings file
# beside it, so the title shows MB as the least programs' does.
#
# Prints Markdown tables, one per regime, then start-up and the targets.
# The driver is this file; what it does sits in the parts it sources from
# bench/compare/: sampling.sh (the steered reading, starting the programs, what
# is read of them in /proc), sessions.sh (their copies, the X server, Wine,
# the clean-up) and report.sh (medians, paired ratios, tables and targets).
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=3
seconds=30
warmup=2
starts=5
opens=3
wm=wm
growth=0
wine=0
prefix=
before=
build=
regime_list=
live=0
cpus=
command_line="bench/compare.sh $*"
arguments=("$@")

usage() {
  # The comment above, from the blank line before "Usage:" to the one before
  # "What is measured".
  echo
  sed -n '/^# Usage:/,/^# What is measured/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'
  exit "${1:-2}"
}

while [ $# -gt 0 ]; do
  case "$1" in
  --runs) runs=${2:?}; shift 2 ;;
  --seconds) seconds=${2:?}; shift 2 ;;
  --warmup) warmup=${2:?}; shift 2 ;;
  --starts) starts=${2:?}; shift 2 ;;
  --opens) opens=${2:?}; shift 2 ;;
  --no-wm) wm=; shift ;;
  --short) wm='' warmup=4 runs=2 starts=2; shift ;;
  --regimes) regime_list=${2:?}; shift 2 ;;
  --live) live=1; shift ;;
  --taskset) cpus=${2:?}; shift 2 ;;
  --growth) growth=1; shift ;;
  --wine) wine=1; shift ;;
  --prefix) prefix=${2:?}; shift 2 ;;
  --before) before=$(realpath "${2:?}"); shift 2 ;;
  -h | --help) usage 0 ;;
  -*) usage ;;
  *) build=$1; shift ;;
  esac
done
[[ "$runs" =~ ^[0-9]+$ && "$runs" -ge 2 ]] || { echo "--runs must be at least 2" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -ge 5 ]] || { echo "--seconds must be at least 5" >&2; exit 2; }
for value in "$warmup" "$starts" "$opens"; do
  [[ "$value" =~ ^[0-9]+$ ]] || { echo "--warmup, --starts and --opens take a number" >&2; exit 2; }
done
if [ "$live" = 1 ]; then
  regime_list=live
else
  regime_list=${regime_list:-$([ "$wine" = 1 ] && echo idle || echo idle,title,bar)}
  for regime in ${regime_list//,/ }; do
    [[ "$regime" =~ ^(idle|title|bar)$ ]] || { echo "unknown regime: $regime" >&2; exit 2; }
  done
  # Every program must read the steered file at /proc/meminfo: a mount
  # namespace of this script's own, which the programs it starts inherit.
  if [ -z "${DQ_COMPARE_NAMESPACE:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "the regimes need root (or --live)" >&2; exit 2; }
    DQ_COMPARE_NAMESPACE=1 exec unshare --mount --propagation private -- \
      bash "${BASH_SOURCE[0]}" "${arguments[@]}"
  fi
fi
IFS=, read -r -a regimes <<<"$regime_list"

probes="$repo/build/bench"
if [ "$wine" = 1 ]; then
  build=${build:-$repo/build-windows}
  dravenquill="$build/Dravenquill.exe"
  least="$build/LeastWin32.exe"
  xosview=
  wm=wm
  for tool in wine wineserver wineboot; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup.sh windows)" >&2; exit 2; }
  done
else
  build=${build:-$repo/build}
  probes="$build/bench"
  dravenquill="$build/forms/dravenquill"
  [ -x "$dravenquill" ] || dravenquill="$build/dravenquill"
  least="$build/bench/dq_bare_window"
  xosview=$(command -v xosview || true)
fi
probe="$probes/dq_map_probe"
open_probe="$probes/dq_open_probe"
for f in "$dravenquill" "$least"; do
  [ -f "$f" ] || { echo "not built: $f (configure $build with -DBUILD_TESTING=ON and build it first)" >&2; exit 2; }
done
[ -x "$probe" ] || probe=
if [ ! -x "$open_probe" ] && [ "$opens" -gt 0 ]; then
  echo "not built: $open_probe; openings are not measured" >&2
  opens=0
fi
for tool in Xvfb openbox xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

# shellcheck source=../scripts/xsession.sh
source "$repo/scripts/xsession.sh"
# shellcheck source=compare/sampling.sh
source "$repo/bench/compare/sampling.sh"
# shellcheck source=compare/sessions.sh
source "$repo/bench/compare/sessions.sh"
# shellcheck source=compare/report.sh
source "$repo/bench/compare/report.sh"

work=$(mktemp -d)
declare -A pid_of=() command_of=() args_of=() label_of=() title_of=()
names=() yardsticks=()
steer_pid=
trap cleanup EXIT
trap 'exit 130' INT TERM

prepare_programs
if [ "${regimes[0]}" != live ]; then
  steer idle
  mount --bind "$work/meminfo" /proc/meminfo
fi

if [ "$growth" = 1 ]; then
  start_display
  for name in dravenquill least; do
    launch "$name"
  done
  declare -A first=()
  for minute in $(seq 1 30); do
    sleep 60
    for name in dravenquill least; do
      kib=$(rss_kib "${pid_of[$name]}")
      [ "$minute" = 1 ] && first[$name]=$kib
      echo "minute $minute: $name RSS ${kib} KiB" >&2
    done
  done
  echo "| Program | RSS at 1 min (KiB) | RSS at 30 min (KiB) | Change |"
  echo "|---|---:|---:|---:|"
  for name in dravenquill least; do
    last=$(rss_kib "${pid_of[$name]}")
    awk -v n="${label_of[$name]}" -v a="${first[$name]}" -v b="$last" \
      'BEGIN{printf "| %s | %d | %d | %+.2f %% |\n", n, a, b, (b-a)*100/a}'
  done
  echo
  echo "Command: $command_line"
  exit 0
fi

# Each run's figures, one blank-separated entry per run: keyed REGIME:NAME,
# by NAME (startup) and by opening (run_open).
declare -A cpu_ms=() wakeups=() threads=() rss=() uss=() startup=() open_ms=() run_open=()
for run in $(seq 1 "$runs"); do
  steer "${regimes[0]}"
  start_display
  # The X server's (and window manager's) first client pays for its lazy
  # set-up, and under Wine the first program for loading Wine's libraries: a
  # throwaway start keeps that off whichever program comes first.
  launch warmup
  stop_programs
  measure_startups "$run"
  for regime in "${regimes[@]}"; do
    measure_regime "$regime" "$run"
  done
  stop_programs
  steer "${regimes[0]}"
  [ "$opens" -eq 0 ] || measure_run_openings
  stop_display
done

report_regimes
report_wakeups
report_startup
report_conditions
report_targets
