#!/usr/bin/env bash
# kill_storm.sh: the Windows settings store under kill -9. Each round starts
# settings_kill_writer under Wine, which writes Counter=1,2,... into a
# hand-edited settings file through the program's own store, lets it run a
# random time once its first write has begun, and kills the Wine process
# with SIGKILL. The file must then exist and hold, byte for byte, the text
# after the last write that finished or after the one in flight; a
# temporary file a kill left must be gone once the next write has finished;
# nothing else may appear in the folder. Every round is counted, and the
# file is put right after a bad one, so the counts measure each kill alone.
#
#   kill_storm.sh WINE_STATE WRITER.exe [--kills N] [--seed S] [--max-run-ms M]
#
# WINE_STATE is the session of tests/support/wine-session.sh. Prints the counts
# (kills, missing, torn, leftovers) and fails when any is bad.
set -euo pipefail

state=$1
writer=$2
shift 2
kills=40
seed=1
max_run_ms=200
while [ $# -gt 0 ]; do
  case "$1" in
  --kills) kills=$2 ;;
  --seed) seed=$2 ;;
  --max-run-ms) max_run_ms=$2 ;;
  *)
    echo "usage: $0 WINE_STATE WRITER.exe [--kills N] [--seed S] [--max-run-ms M]" >&2
    exit 2
    ;;
  esac
  shift 2
done

session=$(dirname "${BASH_SOURCE[0]}")/../../support/wine-session.sh
folder=$(mktemp -d /tmp/dq-kill-storm-XXXXXX)
name=Dravenquill.ini
file=$folder/$name
log=$folder/intents.log
windows() { printf 'Z:%s' "${1//\//\\}"; }

# The settings file as it must be with Counter=$1: CR LF line ends, comments,
# other sections, and a key of the same name elsewhere that stays as it is.
render() {
  printf '; Dravenquill \xe3\x81\xae\xe8\xa8\xad\xe5\xae\x9a\r\n[General]\r\nName = storm\r\n\r\n'
  printf '[Option]\r\nYellow=60\r\nCounter=%s\r\n\r\n; not ours\r\n[Other]\r\nCounter=1\r\n' "$1"
}
holds() { cmp -s <(render "$1") "$file"; }
temps() { (cd "$folder" && ls -A | grep -E "^\\.$name\\.[A-Za-z0-9]{6}\$" || true); }
strays() { (cd "$folder" && ls -A | grep -vE "^(\\.$name\\.[A-Za-z0-9]{6}|$name|intents\\.log|torn-.*)\$" || true); }

RANDOM=$seed
counter=0
render "$counter" >"$file"
missing=0
torn=0
left=0
outlived=0
early=0
finished_total=0
declare -A stray_seen=()
previous_temps=""
started=$(date +%s%N)

for round in $(seq 1 "$kills"); do
  : >"$log"
  bash "$session" run "$state" "$writer" "$(windows "$file")" "$(windows "$log")" "$counter" \
    </dev/null >/dev/null 2>&1 &
  pid=$!
  # Past start-up: the first write has begun.
  for _ in $(seq 1 400); do
    [ -s "$log" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep "$(printf '0.%06d' $(((RANDOM * 32768 + RANDOM) % (max_run_ms * 1000))))"
  kill -9 "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  case "$status" in
  137) ;;
  2 | 3)
    echo "kill_storm: round $round: the writer failed with status $status" >&2
    exit 1
    ;;
  *)
    # Ended before the kill some other way (seen now and then on a heavily
    # loaded machine: status 1 with nothing on the output, from Wine rather
    # than the writer, whose own failures are 2 and 3). The process still
    # stopped at an arbitrary moment, so the file is checked just the same.
    echo "kill_storm: round $round: the writer ended by itself with status $status" >&2
    early=$((early + 1))
    ;;
  esac

  # Complete lines only; the last one is the write in flight.
  intents=$(grep -c '' "$log" || true)
  last=$(tail -n 1 "$log")
  [ -n "$last" ] || last=$counter
  finished=$intents
  if [ ! -e "$file" ]; then
    missing=$((missing + 1))
    finished=$((intents > 0 ? intents - 1 : 0))
    counter=$((last > counter ? last - 1 : counter))
    render "$counter" >"$file"
  elif holds "$last"; then
    counter=$last
  elif [ "$intents" -gt 0 ] && holds $((last - 1)); then
    counter=$((last - 1))
    finished=$((intents - 1))
  else
    torn=$((torn + 1))
    cp "$file" "$folder/torn-$round"
    finished=$((intents > 0 ? intents - 1 : 0))
    counter=$((last > counter ? last - 1 : counter))
    render "$counter" >"$file"
  fi
  finished_total=$((finished_total + finished))

  # Once a write of this round has finished, no leftover of the last kill
  # may remain.
  now_temps=$(temps)
  if [ "$finished" -gt 0 ] && [ -n "$previous_temps" ]; then
    for temp in $previous_temps; do
      if grep -qxF "$temp" <<<"$now_temps"; then outlived=$((outlived + 1)); fi
    done
  fi
  for temp in $now_temps; do
    grep -qxF "$temp" <<<"$previous_temps" || left=$((left + 1))
  done
  previous_temps=$now_temps
  for stray in $(strays); do stray_seen[$stray]=1; done
done

# One more write, undisturbed, clears what the last kill left.
bash "$session" run "$state" "$writer" "$(windows "$file")" "$(windows "$log")" "$counter" 1 \
  </dev/null >/dev/null 2>&1 || { echo "kill_storm: the final write failed" >&2; exit 1; }
final_ok=yes
holds $((counter + 1)) && [ -z "$(temps)" ] || final_ok=no
for stray in $(strays); do stray_seen[$stray]=1; done

seconds=$(awk -v from="$started" -v to="$(date +%s%N)" 'BEGIN { print (to - from) / 1e9 }')
printf 'kill_storm: %d kills, %d writes finished, %.1f s: settings file missing %d, torn %d; ' \
  "$kills" "$finished_total" "$seconds" "$missing" "$torn"
printf '%d kills left a temporary file, %d outlived the next write; %d other files left' \
  "$left" "$outlived" "${#stray_seen[@]}"
[ "$early" -eq 0 ] || printf '; %d writers ended before their kill' "$early"
[ "${#stray_seen[@]}" -eq 0 ] || printf ' (%s)' "${!stray_seen[*]}"
printf '; after a final write: %s\n' "$final_ok"

if [ "$missing" -ne 0 ] || [ "$torn" -ne 0 ] || [ "$outlived" -ne 0 ] ||
  [ "${#stray_seen[@]}" -ne 0 ] || [ "$final_ok" != yes ]; then
  echo "kill_storm: files kept in $folder" >&2
  exit 1
fi
rm -rf "$folder"
