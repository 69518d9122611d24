#!/usr/bin/env bash
# Whole-program comparison: Dravenquill next to the least Qt 6 program doing
# the same visible job (bench/bare_window) and, when installed, xosview, all
# on one headless X server at the same time, each run on a fresh server. With
# --wine, the Windows program next to the least Win32 program doing that job
# (bench/win32), both under Wine.
#
# Usage: bench/compare.sh [--runs N] [--seconds S] [--warmup S] [--starts K]
#                         [--opens K] [--no-wm] [--short] [--growth]
#                         [--wine [--prefix DIR]] [--before PROGRAM] [BUILD_DIR]
#   BUILD_DIR   a configured and built tree (default: <repo>/build, with
#               --wine <repo>/build-windows); this script builds nothing.
#   --runs N    independent runs, at least 2 (default 3)
#   --seconds S length of the measured window of each run (default 60)
#   --warmup S  idle time between the last window's start and the measured
#               window (default 2)
#   --starts K  extra start-up samples per program and run (default 5)
#   --opens K   first-opening samples per run (default 3; 0: none)
#   --no-wm     no window manager on the X server
#   --short     --no-wm --warmup 4 --seconds 30 --runs 2 --starts 2: about
#               2 minutes (later options override it)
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
# What is measured, per program and run:
#   CPU        the run time of all threads over the measured window (taken
#              once every window is up and idle, so start-up is not in it),
#              scaled to 60 s, from /proc/PID/task/*/schedstat in ns; the
#              budget line uses it. Beside it utime+stime from /proc/PID/stat,
#              which the kernel keeps in clock ticks (1/CLK_TCK s), too coarse
#              for a 30 s window of a program that idles at a few ms a second.
#   RSS        VmRSS from /proc/PID/status at the end of the window: every page
#              the program has in memory, shared ones included.
#   USS        Private_Clean + Private_Dirty from /proc/PID/smaps_rollup at the
#              same moment: the pages no other process shares, which ending
#              the program would free (its heap, its own code, copies of
#              library data it wrote to).
#              Under Wine both are those of the Linux process that runs the
#              .exe (the pid `wine` execs into). The wineserver and Wine's own
#              background processes serve both programs; the wineserver's CPU
#              over the window is printed per run for context only.
#   Start-up   exec to the first load title ("..%(..") on the program's first
#              mapped top-level window, from the X server's MapNotify and
#              PropertyNotify (bench/map_probe): the least program sets it on
#              its first 100 ms tick, Dravenquill before its window first
#              shows. xosview's title
#              never changes, so its figure is exec to its window's map. The
#              median of K+1 starts per run, one program at a time, in an order
#              that rotates from run to run, after one unmeasured start that
#              takes the X server's (and window manager's) first-client set-up.
#              Without the probe: polling xdotool every 10 ms, which adds up
#              to a few ms per figure.
#   Openings   Dravenquill only, after the measured window, each on a fresh
#              start that has been idle for a second: a right click in the
#              middle of the window to its popup menu's map, then from the
#              options item's mnemonic (O) to the options dialog's map; on a
#              second start the menu again, then the about item (A) to the
#              about box's map. Clicks and keys go through XTEST, as a mouse
#              and a keyboard would send them (bench/map_probe/OpenProbe.cpp);
#              each figure is the median of the run's samples.
# Environment of every program: Xvfb (-displayfd), with openbox unless
# --no-wm, QT_QPA_PLATFORM=xcb, DBUS_SESSION_BUS_ADDRESS=disabled:; under
# Wine WINEDEBUG=-all and a wineserver kept for the run. Dravenquill runs from
# a copy in a temporary folder with "MemoryUnit=2" in the settings file
# beside it, so the title shows MB as the least program's does.
#
# Prints Markdown tables of medians with ratios to the least program, then
# the budget lines. Default settings take about 5 minutes.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=3
seconds=60
warmup=2
starts=5
opens=3
wm=wm
growth=0
wine=0
prefix=
before=
build=
command_line="bench/compare.sh $*"

usage() {
  sed -n '8,33p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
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
  --short) wm='' warmup=4 seconds=30 runs=2 starts=2; shift ;;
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

clk_tck=$(getconf CLK_TCK)
# shellcheck source=../scripts/xsession.sh
source "$repo/scripts/xsession.sh"

work=$(mktemp -d)
declare -A pid_of=()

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
  local pid ms title=${title_of[$name]:-} command=(${runner:+"$runner"} "${command_of[$name]}")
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

cpu_ticks() { # utime + stime; the name field may hold blanks, so cut after ')'
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  awk '{print $12 + $13}' <<<"$stat"
}

run_ns() { # run time of every live thread in ns, far finer than clock ticks
  local total=0 ns _ task
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$task" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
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
  [ -n "$xosview" ] && names+=(xosview)
  declare -A command_of=([dravenquill]="$work/app/dravenquill" [least]="$least" [xosview]="$xosview")
  declare -A label_of=([dravenquill]="Dravenquill" [least]="least Qt 6 program" [xosview]="xosview")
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
declare -A title_of=([dravenquill]="%(" [least]="%(" [warmup]="%(" [xosview]="" [before]="%(")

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

declare -A cpu=() cpu_ms=() rss=() uss=() startup=() open_ms=() run_open=()
for run in $(seq 1 "$runs"); do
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
  sleep "$warmup" # every window painted and idle before the measured window
  declare -A before=() before_ns=()
  for name in "${names[@]}"; do
    before[$name]=$(cpu_ticks "${pid_of[$name]}")
    before_ns[$name]=$(run_ns "${pid_of[$name]}")
  done
  server='' server_ns=0
  if [ "$wine" = 1 ]; then
    server=$(wineserver_pid || true)
    [ -z "$server" ] || server_ns=$(run_ns "$server")
  fi
  sleep "$seconds"
  echo "run $run/$runs (start order: ${order[*]}):" >&2
  for name in "${names[@]}"; do
    ticks=$(($(cpu_ticks "${pid_of[$name]}") - before[$name]))
    ns=$(($(run_ns "${pid_of[$name]}") - before_ns[$name]))
    this_cpu=$(awk -v t="$ticks" -v hz="$clk_tck" -v s="$seconds" 'BEGIN{printf "%.3f", t/hz*60/s}')
    this_ms=$(awk -v n="$ns" -v s="$seconds" 'BEGIN{printf "%.1f", n/1e6*60/s}')
    this_rss=$(rss_kib "${pid_of[$name]}")
    this_uss=$(uss_kib "${pid_of[$name]}")
    cpu[$name]+="$this_cpu "
    cpu_ms[$name]+="$this_ms "
    rss[$name]+="$this_rss "
    uss[$name]+="$this_uss "
    echo "  $name: CPU ${this_cpu} s (${this_ms} ms by schedstat), RSS ${this_rss} KiB," \
      "USS ${this_uss} KiB, start-up ${startup[$name]##* } ms (of${starts_of[$name]})" >&2
  done
  if [ -n "$server" ]; then
    echo "  wineserver (serves both): $(awk -v n="$(($(run_ns "$server") - server_ns))" -v s="$seconds" \
      'BEGIN{printf "%.1f", n/1e6*60/s}') ms CPU by schedstat" >&2
  fi
  stop_programs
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

declare -A med_cpu=() med_ms=() med_rss=() med_uss=() med_start=()
for name in "${names[@]}"; do
  # shellcheck disable=SC2086 # the lists are blank-separated numbers
  med_cpu[$name]=$(median ${cpu[$name]})
  # shellcheck disable=SC2086
  med_ms[$name]=$(median ${cpu_ms[$name]})
  # shellcheck disable=SC2086
  med_rss[$name]=$(median ${rss[$name]})
  # shellcheck disable=SC2086
  med_uss[$name]=$(median ${uss[$name]})
  # shellcheck disable=SC2086
  med_start[$name]=$(median ${startup[$name]})
done

echo "| Program | CPU ms / 60 s | × least | (by ticks, s) | RSS MiB | × least | USS MiB | × least | Start-up ms | × least |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for name in "${names[@]}"; do
  printf '| %s | %.0f | %s | %.2f | %s | %s | %s | %s | %.0f | %s |\n' "${label_of[$name]}" \
    "${med_ms[$name]}" "$(ratio "${med_ms[$name]}" "${med_ms[least]}")" "${med_cpu[$name]}" \
    "$(mib "${med_rss[$name]}")" "$(ratio "${med_rss[$name]}" "${med_rss[least]}")" \
    "$(mib "${med_uss[$name]}")" "$(ratio "${med_uss[$name]}" "${med_uss[least]}")" \
    "${med_start[$name]}" "$(ratio "${med_start[$name]}" "${med_start[least]}")"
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
echo "Medians of $runs runs: ${warmup} s idle, then ${seconds} s measured; all programs at once on" \
  "Xvfb${wm:+ + openbox}${runner:+ under $(wine --version 2>/dev/null)}; $(nproc) cores, $(uname -r)."
echo "Command: $command_line"
echo

verdict() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN{print (a <= b * f ? "met" : "NOT met")}'; }
echo "Budget:"
echo "- Idle CPU ≤ least program: $(verdict "${med_ms[dravenquill]}" "${med_ms[least]}" 1)"
if [ -n "$xosview" ]; then
  echo "- Idle CPU ≤ xosview: $(verdict "${med_ms[dravenquill]}" "${med_ms[xosview]}" 1)"
elif [ "$wine" = 0 ]; then
  echo "- Idle CPU ≤ xosview: not measured (xosview is not installed)"
fi
echo "- RSS ≤ 1.05 × least program: $(verdict "${med_rss[dravenquill]}" "${med_rss[least]}" 1.05)"
echo "- Start-up ≤ 1.2 × least program: $(verdict "${med_start[dravenquill]}" "${med_start[least]}" 1.2)"
