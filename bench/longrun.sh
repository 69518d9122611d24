#!/usr/bin/env bash
# Long run: Dravenquill under its own Xvfb + openbox and session bus for an
# hour of ticks while its settings file is edited by hand every few minutes
# and each edit is taken in through the stay-on-top command (Shift+F10, T),
# the way a user who edits the file makes the program reload it.
#
# Usage: bench/longrun.sh [--minutes M | --seconds S] [--edit-every S]
#                         [--sample-every S] [--rss-slack KIB] [BUILD_DIR]
#   BUILD_DIR         a built tree (default: <repo>/build); nothing is built
#   --minutes M       length of the run (default 60)
#   --seconds S       length of the run in seconds instead
#   --edit-every S    seconds between two edits (default 180)
#   --sample-every S  seconds between two samples (default 60)
#   --rss-slack KIB   allowed RSS growth from the first sample after the first
#                     edit to the last sample (default 2048); "none" reports
#                     RSS without judging it (short or sanitized runs)
#
# Each edit, alternately by a rename (sed -i) and by rewriting the file in
# place: sets MemoryUnit to the next of 0..3, Yellow and Red to thresholds
# that turn the bar green, yellow and red in turn, and rewrites a comment line;
# then the command flips TopMost. Checked after each edit, within 10 s: the
# file is the edited file with only the TopMost line changed, the title shows
# the new unit, the window's _NET_WM_STATE_ABOVE follows TopMost, and the
# program shows no other window (an error box would be one).
# Each sample: VmRSS, open descriptors, the eventfds among them, threads, the
# title. Every thread with a Qt event loop holds one eventfd for as long as it
# runs, and Qt's thread pools start workers on demand, as many as there are
# cores, and retire them after 30 s idle: descriptors and threads come and go
# together, by a number that depends on the machine. So descriptors are judged
# in two parts that such a worker leaves alone: those that are not eventfds,
# and the eventfds beyond one per thread. A descriptor left open on each edit
# raises one of the two.
# Passes when every edit checked out, no error box appeared, neither part of
# the descriptors went above in the run's second half what it reached in the
# first, RSS stayed within the slack, and the program ended with status 0 on
# its close box (Alt+F4). The table of samples and a summary go to stdout.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
duration=3600
edit_every=180
sample_every=60
rss_slack=2048
build="$repo/build"
command_line="bench/longrun.sh $*"

usage() {
  sed -n '7,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
  exit "${1:-2}"
}

while [ $# -gt 0 ]; do
  case "$1" in
  --minutes) duration=$((${2:?} * 60)); shift 2 ;;
  --seconds) duration=${2:?}; shift 2 ;;
  --edit-every) edit_every=${2:?}; shift 2 ;;
  --sample-every) sample_every=${2:?}; shift 2 ;;
  --rss-slack) rss_slack=${2:?}; shift 2 ;;
  -h | --help) usage 0 ;;
  -*) usage ;;
  *) build=$1; shift ;;
  esac
done
for value in "$duration" "$edit_every" "$sample_every"; do
  [[ "$value" =~ ^[0-9]+$ && "$value" -ge 1 ]] || usage
done
[[ "$rss_slack" =~ ^([0-9]+|none)$ ]] || usage

program="$build/forms/dravenquill"
[ -x "$program" ] || program="$build/dravenquill"
[ -x "$program" ] || { echo "not built: $program" >&2; exit 2; }
# shellcheck source=../scripts/xsession.sh
source "$repo/scripts/xsession.sh"
tools_need Xvfb openbox xprop xdotool dbus-daemon || exit 2

work=$(mktemp -d)
bus_pid=
app_pid=

cleanup() {
  local status=$?
  local pid
  for pid in "$app_pid" "$bus_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  xsession_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/app"
cp "$program" "$work/app/dravenquill"
settings="$work/app/dravenquill.ini"
# A file as a user keeps it: comments, blank lines, a section of their own.
cat >"$settings" <<'EOF'
; Dravenquill settings
; edited by hand, round 0

[Option]
MemoryUnit=0
ChangeColor=1
Yellow=60
Red=80
SyncSTaskBar=1
TopMost=0

[Notes]
why=the gauge sits above the editor while I work
EOF

xsession_start "$work" 1280x1024x24 wm || fail "no X server"

# A private session bus, so the taskbar mirror's signals go somewhere real.
dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 >"$work/bus" 2>"$work/bus.log" ||
  fail "no session bus: $(cat "$work/bus.log")"
{ read -r bus_address; read -r bus_pid; } <"$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$bus_address

if [ -n "${ASAN_OPTIONS:-}" ]; then # see tests/e2e/main_window.sh
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
QT_QPA_PLATFORM=xcb "$work/app/dravenquill" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(xsession_window "$app_pid" 200) || { cat "$work/program.log" >&2; fail "no window appeared"; }

units=(Byte KB MB GB)
alive() { xsession_alive "$app_pid"; }
title() { xdotool getwindowname "$window" 2>/dev/null || true; }
rss_kib() { awk '/^VmRSS:/{print $2}' "/proc/$app_pid/status"; }
thread_count() { awk '/^Threads:/{print $2}' "/proc/$app_pid/status"; }
fd_targets() { find "/proc/$app_pid/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' 2>/dev/null; }
# Prints "descriptors eventfds threads" as of one moment: a thread that starts
# or ends while the descriptors are listed would pair a count of threads with
# descriptors from before or after it, so the listing is taken again until
# the thread count around it and the listing itself hold still.
fd_counts() {
  local before after targets again
  for _ in $(seq 20); do
    before=$(thread_count)
    targets=$(fd_targets)
    after=$(thread_count)
    again=$(fd_targets)
    [ "$before" = "$after" ] && [ "$targets" = "$again" ] && break
  done
  echo "$(grep -c . <<<"$targets") $(grep -cx 'anon_inode:\[eventfd\]' <<<"$targets") $after"
}
windows_shown() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
above() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && echo 1 || echo 0; }

edits=0
edits_ok=0
error_boxes=0
failures=()

# edit ROUND: the hand edit, the command, the checks.
edit() {
  local round=$1 unit=$(($1 % 4)) old new
  # Thresholds that make the bar green, yellow and red at a low load in turn.
  local zones=("60 80" "1 90" "1 2") yellow red
  read -r yellow red <<<"${zones[$((round % 3))]}"
  local script=(-e "s/^MemoryUnit=.*/MemoryUnit=$unit/" -e "s/^Yellow=.*/Yellow=$yellow/"
    -e "s/^Red=.*/Red=$red/" -e "s/^; edited by hand, round .*/; edited by hand, round $round/")
  if ((round % 2)); then
    sed -i "${script[@]}" "$settings"
  else
    sed "${script[@]}" "$settings" >"$work/edited"
    cat "$work/edited" >"$settings"
  fi
  old=$(sed -n 's/^TopMost=//p' "$settings")
  new=$((1 - old))
  sed "s/^TopMost=.*/TopMost=$new/" "$settings" >"$work/expected"

  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers shift+F10
  sleep 0.5
  xdotool key --clearmodifiers t

  local pattern="^[0-9]+%\\([0-9]+${units[$unit]}/[0-9]+${units[$unit]}\\)$" seen_title=
  local file_ok=0 title_ok=0 stacking_ok=0
  for _ in $(seq 100); do
    sleep 0.1
    cmp -s "$settings" "$work/expected" && file_ok=1 || file_ok=0
    seen_title=$(title)
    [[ "$seen_title" =~ $pattern ]] && title_ok=1 || title_ok=0
    [ "$(above)" = "$new" ] && stacking_ok=1 || stacking_ok=0
    ((file_ok && title_ok && stacking_ok)) && break
  done
  edits=$((edits + 1))
  local shown
  shown=$(windows_shown)
  if ((shown > 1)); then
    error_boxes=$((error_boxes + 1))
    failures+=("round $round: $shown windows shown (an error box?)")
    # Close it so the run goes on; Enter presses its OK.
    xdotool key --clearmodifiers Return || true
  fi
  if ((file_ok && title_ok && stacking_ok)); then
    edits_ok=$((edits_ok + 1))
  else
    local file_word=WRONG stacking_word=WRONG
    ((file_ok)) && file_word=ok
    ((stacking_ok)) && stacking_word=ok
    failures+=("round $round: file $file_word, title '$seen_title' for unit ${units[$unit]}, stacking $stacking_word")
    ((file_ok)) || diff "$work/expected" "$settings" >&2 || true
  fi
  echo "edit $round at $((SECONDS - started)) s: unit ${units[$unit]}, TopMost $new," \
    "$( ((file_ok && title_ok && stacking_ok)) && echo ok || echo FAILED)" >&2
}

samples=()
sample() {
  local line
  line="$((SECONDS - started)) $(rss_kib) $(fd_counts) $(title)"
  samples+=("$line")
  echo "sample: $line" >&2
}

sleep 1 # the first ticks
started=$SECONDS
next_edit=$edit_every
next_sample=0
round=0
reference_index=
while (((SECONDS - started) < duration)); do
  alive || { cat "$work/program.log" >&2; fail "the program ended after $((SECONDS - started)) s"; }
  elapsed=$((SECONDS - started))
  if ((elapsed >= next_sample)); then
    sample
    next_sample=$((next_sample + sample_every))
  fi
  if ((elapsed >= next_edit)); then
    round=$((round + 1))
    edit "$round"
    next_edit=$((next_edit + edit_every))
    # The first edit opens the popup menu for the first time; RSS is judged
    # from the next sample on.
    [ -n "$reference_index" ] || reference_index=${#samples[@]}
  fi
  sleep 1
done
alive || fail "the program ended"
sample
[ -n "$reference_index" ] && ((reference_index < ${#samples[@]})) || reference_index=0

echo "| Elapsed s | RSS KiB | Open fds | Eventfds | Threads | Title |"
echo "|---:|---:|---:|---:|---:|---|"
for line in "${samples[@]}"; do
  read -r t r f e n rest <<<"$line"
  echo "| $t | $r | $f | $e | $n | $rest |"
done

read -r _ ref_rss _ _ _ _ <<<"${samples[$reference_index]}"
read -r _ last_rss _ _ _ _ <<<"${samples[-1]}"
fds=$(printf '%s\n' "${samples[@]}" | awk '{print $3}' | sort -un | tr '\n' ' ')
half=$((${#samples[@]} / 2))
# most PART FROM [COUNT]: the most of one part of the descriptors over the
# samples from index FROM on (COUNT of them): "other", those that are not
# eventfds; "spare", eventfds beyond one per thread.
most() {
  local field='$3 - $4'
  [ "$1" = spare ] && field='$4 - $5'
  printf '%s\n' "${samples[@]:$2:${3:-${#samples[@]}}}" |
    awk "{ v = $field } NR == 1 || v > m { m = v } END { print m + 0 }"
}
first_other=$(most other 0 "$half")
second_other=$(most other "$half")
first_spare=$(most spare 0 "$half")
second_spare=$(most spare "$half")
rss_min=$(printf '%s\n' "${samples[@]}" | awk '{print $2}' | sort -n | head -n1)
rss_max=$(printf '%s\n' "${samples[@]}" | awk '{print $2}' | sort -n | tail -n1)
echo
echo "Run: $((duration / 60)) min $((duration % 60)) s, an edit every ${edit_every} s, a sample every ${sample_every} s; $(nproc) cores, $(uname -r)."
echo "Edits: $edits_ok of $edits checked out; error boxes: $error_boxes."
echo "RSS KiB: min $rss_min, max $rss_max; from $ref_rss (sample $((reference_index + 1))) to $last_rss at the end ($((last_rss - ref_rss)) KiB)."
echo "Open fds seen: $fds(not eventfds: most in the first half $first_other, in the second $second_other; eventfds beyond one per thread: $first_spare, $second_spare)"
echo "Open at the end: $(find "/proc/$app_pid/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' | sed 's/:\[[0-9]*\]//' | sort | uniq -c | awk '{printf "%s%s x%s", (NR > 1 ? ", " : ""), $2, $1}')"
echo "Command: $command_line"

# The close box ends the program the usual way; a sanitized build checks for
# leaks on the way out and reports through the exit status.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
for _ in $(seq 300); do
  alive || break
  sleep 0.1
done
if alive; then
  failures+=("the program did not end on its close box")
else
  exit_status=0
  wait "$app_pid" || exit_status=$?
  app_pid=
  echo "Closed: exit status $exit_status."
  ((exit_status == 0)) || { failures+=("the program ended with status $exit_status"); cat "$work/program.log" >&2; }
fi

((second_other <= first_other)) ||
  failures+=("open descriptors other than eventfds grew: $first_other at most in the first half, $second_other in the second")
((second_spare <= first_spare)) ||
  failures+=("eventfds beyond one per thread grew: $first_spare at most in the first half, $second_spare in the second")
if [ "$rss_slack" != none ] && ((last_rss - ref_rss > rss_slack)); then
  failures+=("RSS grew by $((last_rss - ref_rss)) KiB, more than $rss_slack")
fi
((edits > 0)) || failures+=("no edit was made (run longer than --edit-every)")
if ((${#failures[@]})); then
  printf 'FAIL: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "PASS"
