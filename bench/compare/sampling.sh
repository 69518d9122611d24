# shellcheck shell=bash
# Sourced by bench/compare.sh: what is read of the programs while they run.
# The steered reading (steer), starting a program and waiting for its titled
# window (launch) and ending them all (stop_programs); CPU, switches, RSS and
# USS from /proc; and one run's start-ups, regimes and first openings, which
# add their figures to the lists the report reads (startup, cpu_ms, wakeups,
# threads, rss, uss, run_open), one blank-separated entry per run.
# The settings and tables it reads are compare.sh's, set before any call; the
# lists it adds to are associative arrays there, whose keys need their $.
# shellcheck disable=SC2154,SC2004

# steer REGIME: the reading every program sees from now on.
steer() {
  [ "$1" = live ] && return 0
  [ -z "$steer_pid" ] || { kill "$steer_pid" 2>/dev/null; wait "$steer_pid" 2>/dev/null || true; }
  steer_pid=
  python3 "$repo/bench/steer_meminfo.py" "$work/meminfo" idle
  [ "$1" = idle ] || { python3 "$repo/bench/steer_meminfo.py" "$work/meminfo" "$1" & steer_pid=$!; }
}

stop_programs() {
  local name
  for name in "${!pid_of[@]}"; do
    # Not our child when the probe started it.
    xsession_end "${pid_of[$name]}"
  done
  pid_of=()
}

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

# measure_startups RUN: every program's start-up, the run's median of each
# added to startup[NAME]; leaves every program running for the regimes.
measure_startups() {
  local run=$1 name
  # Rotating the start order keeps cold caches from always hitting one program.
  local order=("${names[@]:$(((run - 1) % ${#names[@]}))}" "${names[@]:0:$(((run - 1) % ${#names[@]}))}")
  # A start takes ~0.1 s and varies by tens of ms on a busy machine, so each
  # program starts several times, alone, and the run keeps the median.
  local -A starts_of=()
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
}

# measure_regime REGIME RUN: the running programs shown REGIME, then measured
# over one window; adds each program's figures under REGIME:NAME.
measure_regime() {
  local regime=$1 run=$2
  local name pid ns key server='' server_ns=0
  local this_ms this_wakeups this_threads this_rss this_uss
  steer "$regime"
  sleep "$warmup" # every window painted and settled into the regime
  local -A before_ns=()
  for name in "${names[@]}"; do
    before_ns[$name]=$(run_ns "${pid_of[$name]}")
    thread_counts "${pid_of[$name]}" >"$work/$name.threads"
  done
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
    echo "  wineserver (serves every program): $(awk -v n="$(($(run_ns "$server") - server_ns))" -v s="$seconds" \
      'BEGIN{printf "%.1f", n/1e6*30/s}') ms CPU / 30 s by schedstat" >&2
  fi
}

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

# measure_run_openings: the run's --opens samples; the median of each kind
# added to run_open[KIND].
measure_run_openings() {
  local kind
  open_ms=()
  for _ in $(seq 1 "$opens"); do measure_openings; done
  for kind in menu options about; do
    # shellcheck disable=SC2086 # a blank-separated list of numbers
    run_open[$kind]+=" $(median ${open_ms[$kind]})"
  done
  echo "  first openings, ms: menu ${open_ms[menu]}; options ${open_ms[options]};" \
    "about ${open_ms[about]}" >&2
}
