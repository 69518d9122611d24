#!/usr/bin/env bash
# Whole-program comparison: Dravenquill next to a bare Qt 6 window doing the
# same job (bench/bare_window) and, when installed, xosview, all on one
# headless X server at the same time, each run on a fresh server.
#
# Usage: bench/compare.sh [--runs N] [--seconds S] [--starts K] [--growth]
#                         [BUILD_DIR]
#   BUILD_DIR   a configured and built tree (default: <repo>/build); this
#               script builds nothing.
#   --runs N    independent runs, at least 3 (default 3)
#   --seconds S length of the measured window of each run (default 60)
#   --starts K  extra start-up samples per program and run (default 5)
#   --growth    instead of the comparison: one 30-minute run of Dravenquill
#               (the bare window beside it for reference), RSS at 1 and 30 min
#
# What is measured, per program and run:
#   CPU        utime+stime from /proc/PID/stat over the measured window (taken
#              once every window is up, so start-up is not in it), scaled to
#              60 s. The kernel keeps both in clock ticks (1/CLK_TCK s), and
#              their sum follows the precise run time of all threads. Beside
#              it, the same window by /proc/PID/task/*/schedstat, in ms.
#   RSS        VmRSS from /proc/PID/status at the end of the window.
#   Start-up   exec to the first load title ("..%(..") on the program's first
#              mapped top-level window, from the X server's MapNotify and
#              PropertyNotify (bench/map_probe): Dravenquill and the bare
#              window both set it on their first 100 ms tick. xosview's title
#              never changes, so its figure is exec to its window's map. The
#              median of K+1 starts per run, one program at a time, in an order
#              that rotates from run to run, after one unmeasured start that
#              takes the window manager's first-client set-up.
#              Without the probe: polling xdotool every 10 ms, which adds up
#              to a few ms per figure.
# Environment of every program: Xvfb (-displayfd) with openbox,
# QT_QPA_PLATFORM=xcb, DBUS_SESSION_BUS_ADDRESS=disabled:. Dravenquill runs
# from a copy in a temporary folder with "MemoryUnit=2" in the settings file
# beside it, so the title shows MB as the bare window's does.
#
# Prints a Markdown table of medians with ratios to the bare window, then the
# budget lines. Default settings take about 4 minutes.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=3
seconds=60
starts=5
growth=0
build="$repo/build"
command_line="bench/compare.sh $*"

usage() {
  sed -n '6,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
  exit "${1:-2}"
}

while [ $# -gt 0 ]; do
  case "$1" in
  --runs) runs=${2:?}; shift 2 ;;
  --seconds) seconds=${2:?}; shift 2 ;;
  --starts) starts=${2:?}; shift 2 ;;
  --growth) growth=1; shift ;;
  -h | --help) usage 0 ;;
  -*) usage ;;
  *) build=$1; shift ;;
  esac
done
[[ "$runs" =~ ^[0-9]+$ && "$runs" -ge 3 ]] || { echo "--runs must be at least 3" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -ge 5 ]] || { echo "--seconds must be at least 5" >&2; exit 2; }
[[ "$starts" =~ ^[0-9]+$ ]] || { echo "--starts must be a number" >&2; exit 2; }

dravenquill="$build/forms/dravenquill"
[ -x "$dravenquill" ] || dravenquill="$build/dravenquill"
bare="$build/bench/dq_bare_window"
probe="$build/bench/dq_map_probe"
xosview=$(command -v xosview || true)
for f in "$dravenquill" "$bare"; do
  [ -x "$f" ] || { echo "not built: $f (build $build first)" >&2; exit 2; }
done
[ -x "$probe" ] || probe=
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -n "$probe" ] || command -v xdotool >/dev/null || { echo "missing: xdotool" >&2; exit 2; }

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
      if [ ! -e "/proc/$pid" ] || [ "$(awk '/^State:/{print $2}' "/proc/$pid/status" 2>/dev/null)" = Z ]; then
        break
      fi
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
  pid_of=()
}

stop_display() { xsession_stop; }

cleanup() {
  local status=$?
  stop_programs
  stop_display
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_display() { xsession_start "$work" 1280x1024x24 wm || exit 1; }

# launch NAME PROGRAM [ARGS...]: starts it and waits for its window to show
# title_of[NAME] (to be mapped, when that is empty); sets pid_of[NAME] and
# launched_ms, the start-up time in ms.
launch() {
  local name=$1
  shift
  local pid ms title=${title_of[$name]:-}
  if [ -n "$probe" ]; then
    "$probe" ${title:+--title "$title"} --timeout 30 --log "$work/$name.log" -- "$@" \
      >"$work/probe.out" || true
    read -r pid ms <"$work/probe.out"
  else
    local start=$EPOCHREALTIME window=
    "$@" >>"$work/$name.log" 2>&1 &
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

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a/b; else print "n/a" }'; }

export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER

mkdir -p "$work/app"
cp "$dravenquill" "$work/app/dravenquill"
printf '[Option]\nMemoryUnit=2\n' >"$work/app/dravenquill.ini"

names=(dravenquill bare)
[ -n "$xosview" ] && names+=(xosview)
declare -A command_of=([dravenquill]="$work/app/dravenquill" [bare]="$bare" [xosview]="$xosview")
declare -A label_of=([dravenquill]="Dravenquill" [bare]="bare Qt 6 window" [xosview]="xosview")
# What each program's title holds once it shows a reading; Qt names a window
# after its program before that.
declare -A title_of=([dravenquill]="%(" [bare]="%(" [warmup]="%(" [xosview]="")

if [ "$growth" = 1 ]; then
  start_display
  for name in dravenquill bare; do
    launch "$name" "${command_of[$name]}"
  done
  declare -A first=()
  for minute in $(seq 1 30); do
    sleep 60
    for name in dravenquill bare; do
      rss=$(rss_kib "${pid_of[$name]}")
      [ "$minute" = 1 ] && first[$name]=$rss
      echo "minute $minute: $name RSS ${rss} KiB" >&2
    done
  done
  echo "| Program | RSS at 1 min (KiB) | RSS at 30 min (KiB) | Change |"
  echo "|---|---:|---:|---:|"
  for name in dravenquill bare; do
    last=$(rss_kib "${pid_of[$name]}")
    awk -v n="${label_of[$name]}" -v a="${first[$name]}" -v b="$last" \
      'BEGIN{printf "| %s | %d | %d | %+.2f %% |\n", n, a, b, (b-a)*100/a}'
  done
  echo
  echo "Command: $command_line"
  exit 0
fi

declare -A cpu=() cpu_ms=() rss=() startup=()
for run in $(seq 1 "$runs"); do
  start_display
  # The window manager's first client pays for its lazy set-up (theme, fonts):
  # a throwaway start keeps that off whichever program comes first.
  launch warmup "$bare"
  stop_programs
  # Rotating the start order keeps cold caches from always hitting one program.
  order=("${names[@]:$(((run - 1) % ${#names[@]}))}" "${names[@]:0:$(((run - 1) % ${#names[@]}))}")
  # A start takes ~0.1 s and varies by tens of ms on a busy machine, so each
  # program starts several times, alone, and the run keeps the median.
  declare -A starts_of=()
  for _ in $(seq 1 "$starts"); do
    for name in "${order[@]}"; do
      launch "$name" "${command_of[$name]}"
      starts_of[$name]+=" $launched_ms"
      stop_programs
    done
  done
  for name in "${order[@]}"; do
    launch "$name" "${command_of[$name]}"
    starts_of[$name]+=" $launched_ms"
    # shellcheck disable=SC2086 # a blank-separated list of numbers
    startup[$name]+=" $(median ${starts_of[$name]})"
  done
  sleep 2 # let each finish its first paint before the window opens
  declare -A before=() before_ns=()
  for name in "${names[@]}"; do
    before[$name]=$(cpu_ticks "${pid_of[$name]}")
    before_ns[$name]=$(run_ns "${pid_of[$name]}")
  done
  sleep "$seconds"
  echo "run $run/$runs (start order: ${order[*]}):" >&2
  for name in "${names[@]}"; do
    ticks=$(($(cpu_ticks "${pid_of[$name]}") - before[$name]))
    ns=$(($(run_ns "${pid_of[$name]}") - before_ns[$name]))
    this_cpu=$(awk -v t="$ticks" -v hz="$clk_tck" -v s="$seconds" 'BEGIN{printf "%.3f", t/hz*60/s}')
    this_ms=$(awk -v n="$ns" -v s="$seconds" 'BEGIN{printf "%.1f", n/1e6*60/s}')
    this_rss=$(rss_kib "${pid_of[$name]}")
    cpu[$name]+="$this_cpu "
    cpu_ms[$name]+="$this_ms "
    rss[$name]+="$this_rss "
    echo "  $name: CPU ${this_cpu} s (${this_ms} ms by schedstat), RSS ${this_rss} KiB," \
      "start-up ${startup[$name]##* } ms (of${starts_of[$name]})" >&2
  done
  stop_programs
  stop_display
done

declare -A med_cpu=() med_ms=() med_rss=() med_start=()
for name in "${names[@]}"; do
  # shellcheck disable=SC2086 # the lists are blank-separated numbers
  med_cpu[$name]=$(median ${cpu[$name]})
  # shellcheck disable=SC2086
  med_ms[$name]=$(median ${cpu_ms[$name]})
  # shellcheck disable=SC2086
  med_rss[$name]=$(median ${rss[$name]})
  # shellcheck disable=SC2086
  med_start[$name]=$(median ${startup[$name]})
done

echo "| Program | CPU s / 60 s | × bare | (schedstat ms) | RSS MiB | × bare | Start-up ms | × bare |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for name in "${names[@]}"; do
  printf '| %s | %.2f | %s | %.0f | %.1f | %s | %.0f | %s |\n' "${label_of[$name]}" \
    "${med_cpu[$name]}" "$(ratio "${med_cpu[$name]}" "${med_cpu[bare]}")" "${med_ms[$name]}" \
    "$(awk -v k="${med_rss[$name]}" 'BEGIN{print k/1024}')" "$(ratio "${med_rss[$name]}" "${med_rss[bare]}")" \
    "${med_start[$name]}" "$(ratio "${med_start[$name]}" "${med_start[bare]}")"
done
echo
echo "Medians of $runs runs of ${seconds} s, all programs at once on Xvfb + openbox; $(nproc) cores, $(uname -r)."
echo "Command: $command_line"
echo

verdict() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN{print (a <= b * f ? "met" : "NOT met")}'; }
echo "Budget:"
echo "- Idle CPU ≤ bare window: $(verdict "${med_cpu[dravenquill]}" "${med_cpu[bare]}" 1)"
if [ -n "$xosview" ]; then
  echo "- Idle CPU ≤ xosview: $(verdict "${med_cpu[dravenquill]}" "${med_cpu[xosview]}" 1)"
else
  echo "- Idle CPU ≤ xosview: not measured (xosview is not installed)"
fi
echo "- RSS ≤ 1.1 × bare window: $(verdict "${med_rss[dravenquill]}" "${med_rss[bare]}" 1.1)"
echo "- Start-up ≤ 1.2 × bare window: $(verdict "${med_start[dravenquill]}" "${med_start[bare]}" 1.2)"
