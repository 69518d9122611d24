# shellcheck shell=bash
# Sourced by bench/compare.sh: what is printed from the runs' figures. Medians
# and paired ratios of blank-separated lists in run order, and the Markdown
# tables (one per regime, wakeups per thread, start-up and first openings),
# the line that says how the figures were taken, and the targets.
# The settings and figures it reads are compare.sh's and sampling.sh's.
# shellcheck disable=SC2154

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

mib() { awk -v k="$1" 'BEGIN{printf "%.1f", k/1024}'; }

# paired A B: the median of the runs' ratios A/B and their range, from two
# blank-separated lists in run order.
paired() {
  awk -v a="$1" -v b="$2" 'BEGIN{ n = split(a, x, " "); split(b, y, " ");
    for (i = 1; i <= n; i++) print (y[i] > 0 ? x[i] / y[i] : 0) }' | sort -g |
    awk '{ v[NR] = $1 } END{ m = (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2);
      printf "%.2f (%.2f–%.2f)", m, v[1], v[NR] }'
}
ratio_of() { paired "$1" "$2" | cut -d' ' -f1; } # the median alone
# shellcheck disable=SC2086 # a blank-separated list of numbers
med() { median $1; }

# report_regimes: one table per regime, a row per program.
report_regimes() {
  local columns="| Program | CPU ms / 30 s |" rule="|---|---:|" y regime name key line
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
}

# report_wakeups: where the wakeups come from, per thread name, the median of
# the runs; in the title regime when it was measured.
report_wakeups() {
  local wake_regime=title name thread rate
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
}

# report_startup: start-up per program and, when measured, the first openings.
report_startup() {
  local name kind
  echo "| Program | Start-up ms | × least |"
  echo "|---|---:|---:|"
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086 # the lists are blank-separated numbers
    printf '| %s | %.0f | %s |\n' "${label_of[$name]}" "$(median ${startup[$name]})" \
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
}

# report_conditions: how the figures were taken, and the command line.
report_conditions() {
  echo "Medians of $runs runs, ratios paired within runs (lowest–highest); each regime ${warmup} s" \
    "settling, then ${seconds} s measured; all programs at once on" \
    "Xvfb${wm:+ + openbox}${runner:+ under $(wine --version 2>/dev/null)};" \
    "${cpus:+CPUs $cpus of }$(nproc --all) cores, $(uname -r)."
  echo "Command: $command_line"
  echo
}

verdict() { awk -v a="$1" -v f="$2" 'BEGIN{print (a <= f ? "met" : "NOT met")}'; }
target() { # target REGIME MEASURE YARDSTICK LIMIT TEXT
  local -n values=$2
  [ -n "${values[$1:dravenquill]:-}" ] || return 0
  local r
  r=$(ratio_of "${values[$1:dravenquill]}" "${values[$1:$3]}")
  echo "- $5: ${r}× (≤ $4): $(verdict "$r" "$4")"
}

# report_targets: the performance targets, each a paired median against its limit.
report_targets() {
  local w r memory_regime
  echo "Targets (paired medians):"
  if [ "$wine" = 1 ]; then
    target idle cpu_ms least 1.0 "idle CPU × least Win32 program"
    target idle wakeups least 1.05 "idle wakeups × least Win32 program"
    # No target: how much of the difference the bar's state accounts for.
    if [ -n "${cpu_ms[idle:dravenquill]:-}" ]; then
      r=$(ratio_of "${cpu_ms[idle:dravenquill]}" "${cpu_ms[idle:state]}")
      echo "- idle CPU × least Win32 program --state, which passes the bar's state at every" \
        "tick as the program does: ${r}× (no target; 1.0 when the state is all the difference)"
    fi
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
}
