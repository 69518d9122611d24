#!/usr/bin/env bash
# Whole-program comparison: Dravenquill next to the least Qt 6 programs doing
# the same visible job (bench/bare_window: a plain QProgressBar, and the same
# window whose bar is two fillRect calls) and, when installed, xosview, all on
# one headless X server at the same time, each run on a fresh server. With
# --wine, the Windows program next to the least Win32 program doing that job
# (bench/win32), both under Wine.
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
#   --wine      the Windows programs (Dravenquill.exe and LeastWin32.exe) under
#               Wine, stripped as the portable zip ships the program; the
#               probes come from <repo>/build. Always with openbox:
#               without a window manager Wine waits out a timeout whenever a
#               window is hidden.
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
#              own background processes serve both programs; the wineserver's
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
  sed -n '8,47p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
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
  [ -f "$f" ] || { echo "not built: $f (build $build first)" >&2; exit 2; }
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

work=$(mktemp -d)
declare -A pid_of=()
steer_pid=

# steer REGIME: the reading every program sees from now on.
steer() {
  [ "$1" = live ] && return 0
  [ -z "$steer_pid" ] || { kill "$steer_pid" 2>/dev/null; wait "$steer_pid" 2>/dev/null || true; }
  steer_pid=
  python3 "$repo/bench/steer_meminfo.py" "$work/meminfo" idle
  [ "$1" = idle ] || { python3 "$repo/bench/steer_meminfo.py" "$work/meminfo" "$1" & steer_pid=$!; }
}

stop_programs() {
  local name pid
  for name in "${!pid_of[@]}"; do
    pid=${pid_of[$name]}
    kill "$pid" 2>/dev/null || true
    # Not our child when the probe started it: wait on /proc instead.
    for _ in $(seq 50); do
      xsession_alive "$pid" || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
  pid_of=()
}

# The wineserver of the prefix, found by the folder it works in, which is
# named after the prefix's device and inode, so no other Wine session counts.
wineserver_pid() {
  local dir pid
  dir="server-$(stat -c '%D' "$WINEPREFIX")-$(printf '%x' "$(stat -c '%i' "$WINEPREFIX")")"
  for pid in /proc/[0-9]*; do
    [[ "$(readlink "$pid/exe" 2>/dev/null)" == */wineserver* ]] || continue
    [[ "$(readlink "$pid/cwd" 2>/dev/null)" == */"$dir" ]] && { echo "${pid#/proc/}"; return 0; }
  done
  return 1
}

start_display() {
  xsession_start "$work" 1280x1024x24 "$wm" || exit 1
  [ "$wine" = 1 ] || return 0
  # A server that stays for the run, and Wine's own processes up before any
  # program is timed; the first run in a new prefix also makes it. The
  # server works in the prefix's folder, so that must exist first.
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot ${new_prefix:+-i} >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
  new_prefix=
}

stop_display() {
  if [ "$wine" = 1 ] && [ -d "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  xsession_stop
}

cleanup() {
  local status=$?
  [ -z "$steer_pid" ] || kill "$steer_pid" 2>/dev/null || true
  stop_programs
  stop_display
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# launch NAME: starts command_of[NAME] and waits for its window to show
# title_of[NAME] (to be mapped, when that is empty); sets pid_of[NAME] and
# launched_ms, the start-up time in ms. Under Wine `wine` execs into the
# process that runs the .exe, so the pid is that process's.
launch() {
  local name=$1
  local pid ms title=${title_of[$name]:-}
  local command=(${cpus:+taskset -c "$cpus"} ${runner:+"$runner"} "${command_of[$name]}"
    ${args_of[$name]:+"${args_of[$name]}"})
  if [ -n "$probe" ]; then
    "$probe" ${title:+--title "$title"} --timeout 60 --log "$work/$name.log" -- "${command[@]}" \
      >"$work/probe.out" || true
    read -r pid ms <"$work/probe.out"
  else
    local start=$EPOCHREALTIME window=
    "${command[@]}" >>"$work/$name.log" 2>&1 &
    pid=$!
    for _ in $(seq 3000); do
      window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null ||
        xdotool search --onlyvisible --classname "$name" 2>/dev/null || true)
      window=${window%%$'\n'*}
      [ -n "$window" ] && [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == *"$title"* ]] && break
      window=
      sleep 0.01
    done
    ms=$([ -n "$window" ] && awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.1f", (b-a)*1000}' || echo -)
  fi
  pid_of[$name]=$pid
  if [ "$ms" = - ]; then
    echo "$name showed no window${title:+ titled *$title*}; its log:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  launched_ms=$ms
}

run_ns() { # run time of every live thread in ns, far finer than clock ticks
  local total=0 ns _ task
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$task" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
}

# thread_counts PID: one line per live thread: id, voluntary switches, name.
thread_counts() {
  local task count name
  for task in /proc/"$1"/task/*; do
    count=$(awk '/^voluntary_ctxt_switches:/{print $2}' "$task/status" 2>/dev/null) || continue
    name=$(cat "$task/comm" 2>/dev/null) || continue
    printf '%s\t%s\t%s\n' "${task##*/}" "$count" "$name"
  done
}

rss_kib() { awk '/^VmRSS:/{print $2}' "/proc/$1/status"; }

uss_kib() { awk '/^Private_(Clean|Dirty):/{k += $2} END{print k}' "/proc/$1/smaps_rollup"; }

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a/b; else print "n/a" }'; }

mib() { awk -v k="$1" 'BEGIN{printf "%.1f", k/1024}'; }

# measure_openings: one sample of each first opening, on fresh starts of
# Dravenquill; appends to open_ms[menu], open_ms[options], open_ms[about].
measure_openings() {
  local item kind window ms
  for item in o:options a:about; do
    kind=${item#*:}
    launch dravenquill
    sleep 1 # idle, as a gauge is when the user first reaches for it
    window=$(xsession_window "${pid_of[dravenquill]}" 50) || { echo "no window to click" >&2; exit 1; }
    ms=$("$open_probe" "$window" click3) || { echo "the popup menu did not open" >&2; exit 1; }
    open_ms[menu]+="$ms "
    ms=$("$open_probe" "$window" "${item%%:*}") || { echo "the $kind dialog did not open" >&2; exit 1; }
    open_ms[$kind]+="$ms "
    stop_programs
  done
}

mkdir -p "$work/app"
names=(dravenquill least)
declare -A args_of=()
if [ "$wine" = 1 ]; then
  export WINEDEBUG=-all WINEARCH=win64
  export WINEPREFIX=${prefix:-$work/prefix}
  new_prefix=$([ -d "$WINEPREFIX/drive_c" ] || echo 1)
  runner=wine
  # Stripped, as the portable zip ships the program: Wine reads a whole .exe
  # into memory, debug sections included.
  strip=$(command -v x86_64-w64-mingw32-strip || true)
  for exe in "$dravenquill" "$least"; do
    if [ -n "$strip" ]; then
      "$strip" -o "$work/app/$(basename "$exe")" "$exe"
    else
      cp "$exe" "$work/app/"
    fi
  done
  [ -n "$strip" ] || echo "x86_64-w64-mingw32-strip missing: the programs run unstripped" >&2
  printf '[Option]\r\nMemoryUnit=2\r\n' >"$work/app/Dravenquill.ini"
  declare -A command_of=([dravenquill]="$work/app/Dravenquill.exe" [least]="$work/app/LeastWin32.exe")
  declare -A label_of=([dravenquill]="Dravenquill.exe" [least]="least Win32 program")
  if [ -n "$before" ]; then
    mkdir -p "$work/before"
    if [ -n "$strip" ]; then
      "$strip" -o "$work/before/Dravenquill.exe" "$before"
    else
      cp "$before" "$work/before/Dravenquill.exe"
    fi
    printf '[Option]\r\nMemoryUnit=2\r\n' >"$work/before/Dravenquill.ini"
    names+=(before)
    command_of[before]="$work/before/Dravenquill.exe"
    label_of[before]="Dravenquill.exe before"
  fi
else
  export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
  runner=
  cp "$dravenquill" "$work/app/dravenquill"
  printf '[Option]\nMemoryUnit=2\n' >"$work/app/dravenquill.ini"
  names+=(flat)
  [ -n "$xosview" ] && names+=(xosview)
  # The flat program from a copy of its own: run from one file, the two
  # yardsticks would share their code pages and each count none in its USS.
  cp "$least" "$work/app/dq_flat_window"
  declare -A command_of=([dravenquill]="$work/app/dravenquill" [least]="$least"
    [flat]="$work/app/dq_flat_window" [xosview]="$xosview")
  args_of[flat]=--flat
  declare -A label_of=([dravenquill]="Dravenquill" [least]="least Qt 6 program"
    [flat]="flat fillRect program" [xosview]="xosview")
  if [ -n "$before" ]; then
    mkdir -p "$work/before"
    cp "$before" "$work/before/dravenquill"
    printf '[Option]\nMemoryUnit=2\n' >"$work/before/dravenquill.ini"
    names+=(before)
    command_of[before]="$work/before/dravenquill"
    label_of[before]="Dravenquill before"
  fi
fi
unset WAYLAND_DISPLAY SESSION_MANAGER
command_of[warmup]=${command_of[least]}
# What each program's title holds once it shows a reading; Qt names a window
# after its program before that.
declare -A title_of=([dravenquill]="%(" [least]="%(" [flat]="%(" [warmup]="%(" [xosview]=""
  [before]="%(")
yardsticks=(least)
[ "$wine" = 1 ] || yardsticks+=(flat)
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
      rss=$(rss_kib "${pid_of[$name]}")
      [ "$minute" = 1 ] && first[$name]=$rss
      echo "minute $minute: $name RSS ${rss} KiB" >&2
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

declare -A cpu_ms=() wakeups=() threads=() rss=() uss=() startup=() open_ms=() run_open=()
for run in $(seq 1 "$runs"); do
  steer "${regimes[0]}"
  start_display
  # The X server's (and window manager's) first client pays for its lazy
  # set-up, and under Wine the first program for loading Wine's libraries: a
  # throwaway start keeps that off whichever program comes first.
  launch warmup
  stop_programs
  # Rotating the start order keeps cold caches from always hitting one program.
  order=("${names[@]:$(((run - 1) % ${#names[@]}))}" "${names[@]:0:$(((run - 1) % ${#names[@]}))}")
  # A start takes ~0.1 s and varies by tens of ms on a busy machine, so each
  # program starts several times, alone, and the run keeps the median.
  declare -A starts_of=()
  for _ in $(seq 1 "$starts"); do
    for name in "${order[@]}"; do
      launch "$name"
      starts_of[$name]+=" $launched_ms"
      stop_programs
    done
  done
  for name in "${order[@]}"; do
    launch "$name"
    starts_of[$name]+=" $launched_ms"
    # shellcheck disable=SC2086 # a blank-separated list of numbers
    startup[$name]+=" $(median ${starts_of[$name]})"
  done
  echo "run $run/$runs (start order: ${order[*]}):" >&2
  for name in "${names[@]}"; do
    echo "  $name: start-up ${startup[$name]##* } ms (of${starts_of[$name]})" >&2
  done
  for regime in "${regimes[@]}"; do
    steer "$regime"
    sleep "$warmup" # every window painted and settled into the regime
    declare -A before_ns=()
    for name in "${names[@]}"; do
      before_ns[$name]=$(run_ns "${pid_of[$name]}")
      thread_counts "${pid_of[$name]}" >"$work/$name.threads"
    done
    server='' server_ns=0
    if [ "$wine" = 1 ]; then
      server=$(wineserver_pid || true)
      [ -z "$server" ] || server_ns=$(run_ns "$server")
    fi
    sleep "$seconds"
    for name in "${names[@]}"; do
      pid=${pid_of[$name]}
      ns=$(($(run_ns "$pid") - before_ns[$name]))
      this_ms=$(awk -v n="$ns" -v s="$seconds" 'BEGIN{printf "%.1f", n/1e6*30/s}')
      # Switches per second, in all and per thread name (threads of one name
      # added up); a thread new in the window counts from zero.
      thread_counts "$pid" | awk -F'\t' -v s="$seconds" -v out="$work/$regime.$name.run$run" '
        NR == FNR { start[$1] = $2; next }
        { d = $2 - ($1 in start ? start[$1] : 0); by[$3] += d; total += d }
        END { for (n in by) printf "%s\t%.1f\n", n, by[n] / s > out; printf "%.1f\n", total / s }' \
        "$work/$name.threads" - >"$work/wakeups"
      this_wakeups=$(<"$work/wakeups")
      this_threads=$(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 | wc -l)
      this_rss=$(rss_kib "$pid")
      this_uss=$(uss_kib "$pid")
      key="$regime:$name"
      cpu_ms[$key]+="$this_ms "
      wakeups[$key]+="$this_wakeups "
      threads[$key]+="$this_threads "
      rss[$key]+="$this_rss "
      uss[$key]+="$this_uss "
      echo "  $regime, $name: CPU ${this_ms} ms / 30 s, ${this_wakeups} wakeups/s," \
        "${this_threads} threads, RSS ${this_rss} KiB, USS ${this_uss} KiB" >&2
    done
    if [ -n "$server" ]; then
      echo "  wineserver (serves both): $(awk -v n="$(($(run_ns "$server") - server_ns))" -v s="$seconds" \
        'BEGIN{printf "%.1f", n/1e6*30/s}') ms CPU / 30 s by schedstat" >&2
    fi
  done
  stop_programs
  steer "${regimes[0]}"
  if [ "$opens" -gt 0 ]; then
    open_ms=()
    for _ in $(seq 1 "$opens"); do measure_openings; done
    for kind in menu options about; do
      # shellcheck disable=SC2086 # a blank-separated list of numbers
      run_open[$kind]+=" $(median ${open_ms[$kind]})"
    done
    echo "  first openings, ms: menu ${open_ms[menu]}; options ${open_ms[options]};" \
      "about ${open_ms[about]}" >&2
  fi
  stop_display
done

# paired A B: the median of the runs' ratios A/B and their range, from two
# blank-separated lists in run order.
paired() {
  awk -v a="$1" -v b="$2" 'BEGIN{ n = split(a, x, " "); split(b, y, " ");
    for (i = 1; i <= n; i++) print (y[i] > 0 ? x[i] / y[i] : 0) }' | sort -g |
    awk '{ v[NR] = $1 } END{ m = (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2);
      printf "%.2f (%.2f–%.2f)", m, v[1], v[NR] }'
}
ratio_of() { paired "$1" "$2" | cut -d' ' -f1; } # the median alone
med() { median $1; }

declare -A med_start=()
for name in "${names[@]}"; do
  # shellcheck disable=SC2086 # the lists are blank-separated numbers
  med_start[$name]=$(median ${startup[$name]})
done

columns="| Program | CPU ms / 30 s |" rule="|---|---:|"
for y in "${yardsticks[@]}"; do columns+=" × ${label_of[$y]} |" rule+="---:|"; done
columns+=" Wakeups/s |" rule+="---:|"
for y in "${yardsticks[@]}"; do columns+=" × ${label_of[$y]} |" rule+="---:|"; done
columns+=" Threads | RSS MiB | × least | USS MiB | × least |" rule+="---:|---:|---:|---:|---:|"
for regime in "${regimes[@]}"; do
  echo "Regime: $regime"
  echo
  echo "$columns"
  echo "$rule"
  for name in "${names[@]}"; do
    key="$regime:$name"
    line="| ${label_of[$name]} | $(printf '%.0f' "$(med "${cpu_ms[$key]}")") |"
    for y in "${yardsticks[@]}"; do line+=" $(paired "${cpu_ms[$key]}" "${cpu_ms[$regime:$y]}") |"; done
    line+=" $(printf '%.1f' "$(med "${wakeups[$key]}")") |"
    for y in "${yardsticks[@]}"; do line+=" $(paired "${wakeups[$key]}" "${wakeups[$regime:$y]}") |"; done
    line+=" $(tr -s ' ' / <<<"${threads[$key]% }") |"
    line+=" $(mib "$(med "${rss[$key]}")") | $(paired "${rss[$key]}" "${rss[$regime:least]}") |"
    line+=" $(mib "$(med "${uss[$key]}")") | $(paired "${uss[$key]}" "${uss[$regime:least]}") |"
    echo "$line"
  done
  echo
done
echo "Threads are listed per run."
echo

# Where the wakeups come from: per thread name, the median of the runs.
wake_regime=title
[[ " ${regimes[*]} " == *" title "* ]] || wake_regime=${regimes[0]}
echo "Wakeups/s per thread, regime $wake_regime (median of runs):"
echo
echo "| Program | Thread | Wakeups/s |"
echo "|---|---|---:|"
for name in "${names[@]}"; do
  cat "$work/$wake_regime.$name".run* 2>/dev/null | awk -F'\t' -v runs="$runs" '
    { v[$1] = v[$1] " " $2 }
    END { for (n in v) { c = split(v[n], x, " "); for (i = c + 1; i <= runs; i++) x[i] = 0;
      for (i = 1; i <= runs; i++) for (j = i + 1; j <= runs; j++) if (x[j] < x[i]) { t = x[i]; x[i] = x[j]; x[j] = t }
      printf "%s\t%.1f\n", n, (runs % 2 ? x[(runs + 1) / 2] : (x[runs / 2] + x[runs / 2 + 1]) / 2) } }' |
    sort -t$'\t' -k2,2gr | while IFS=$'\t' read -r thread rate; do
      echo "| ${label_of[$name]} | $thread | $rate |"
    done
done
echo

echo "| Program | Start-up ms | × least |"
echo "|---|---:|---:|"
for name in "${names[@]}"; do
  printf '| %s | %.0f | %s |\n' "${label_of[$name]}" "${med_start[$name]}" \
    "$(paired "${startup[$name]}" "${startup[least]}")"
done
if [ "$opens" -gt 0 ]; then
  echo
  echo "| ${label_of[dravenquill]}, first opening | ms (median of runs) | runs |"
  echo "|---|---:|---|"
  for kind in menu options about; do
    # shellcheck disable=SC2086
    printf '| %s | %.1f |%s |\n' "$kind" "$(median ${run_open[$kind]})" "${run_open[$kind]}"
  done
fi
echo
echo "Medians of $runs runs, ratios paired within runs (lowest–highest); each regime ${warmup} s" \
  "settling, then ${seconds} s measured; all programs at once on" \
  "Xvfb${wm:+ + openbox}${runner:+ under $(wine --version 2>/dev/null)};" \
  "${cpus:+CPUs $cpus of }$(nproc --all) cores, $(uname -r)."
echo "Command: $command_line"
echo

verdict() { awk -v a="$1" -v f="$2" 'BEGIN{print (a <= f ? "met" : "NOT met")}'; }
target() { # target REGIME MEASURE YARDSTICK LIMIT TEXT
  local -n values=$2
  [ -n "${values[$1:dravenquill]:-}" ] || return 0
  local r
  r=$(ratio_of "${values[$1:dravenquill]}" "${values[$1:$3]}")
  echo "- $5: ${r}× (≤ $4): $(verdict "$r" "$4")"
}
echo "Targets (paired medians):"
if [ "$wine" = 1 ]; then
  target idle cpu_ms least 1.0 "idle CPU × least Win32 program"
  target idle wakeups least 1.05 "idle wakeups × least Win32 program"
else
  target bar cpu_ms flat 1.5 "bar moving: CPU × flat fillRect program"
  target bar wakeups flat 1.2 "bar moving: wakeups × flat fillRect program"
  target title cpu_ms least 1.0 "title changing: CPU × least Qt program"
  target title wakeups least 1.0 "title changing: wakeups × least Qt program"
  target idle cpu_ms least 0.85 "nothing changing: CPU × least Qt program"
  if [ -n "${wakeups[idle:dravenquill]:-}" ]; then
    w=$(med "${wakeups[idle:dravenquill]}")
    echo "- nothing changing: ${w} wakeups/s (≤ 10.5, 1.05 × the tick): $(verdict "$w" 10.5)"
  fi
  memory_regime=${regimes[0]}
  target "$memory_regime" rss least 1.05 "RSS ($memory_regime) × least Qt program"
  target "$memory_regime" uss least 1.05 "USS ($memory_regime) × least Qt program"
  r=$(ratio_of "${startup[dravenquill]}" "${startup[least]}")
  echo "- start-up to a titled window × least Qt program: ${r}× (≤ 1.0): $(verdict "$r" 1.0)"
fi
