#!/usr/bin/env bash
# leftovers_and_full_disk.sh: the Windows settings store, through its own
# writer under Wine, where the file system must be set up from outside:
#   - a full disk (a small tmpfs): the write fails and leaves nothing behind,
#     the settings file as it was;
#   - a folder shared with another user, the settings file deleted by the
#     user to start afresh: the user's own leftover temporary file (a write
#     cut short) is deleted, never taken for the settings; the other user's
#     file of such a name stays.
#
#   leftovers_and_full_disk.sh WINE_STATE WRITER.exe
#
# Needs root to mount the tmpfs and to own a file as another user; exits 77
# (skipped) otherwise.
set -euo pipefail

state=$1
writer=$2
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to mount a tmpfs"; exit 77; }

session=$(dirname "${BASH_SOURCE[0]}")/../../support/wine-session.sh
work=$(mktemp -d /tmp/dq-store-cases-XXXXXX)
disk=$work/disk
stranger=64231
name=Dravenquill.ini
windows() { printf 'Z:%s' "${1//\//\\}"; }

cleanup() {
  local status=$?
  if mountpoint -q "$disk"; then umount "$disk" || umount -l "$disk" || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Writes Counter=1 into the settings file in folder $1; prints the writer's
# exit status (0 written, 3 refused).
write_once() {
  local status=0
  bash "$session" run "$state" "$writer" "$(windows "$1/$name")" "$(windows "$work/intents-$2.log")" \
    0 1 </dev/null >"$work/writer-$2.log" 2>&1 || status=$?
  echo "$status"
}

# A full disk: 64 KiB, most of it taken by a settings file of 40 KB, so the
# temporary file cannot be written whole.
mkdir "$disk"
mount -t tmpfs -o size=64k,mode=0755 tmpfs "$disk"
{
  printf '[Option]\r\nYellow=60\r\n[Notes]\r\n'
  for i in $(seq 1000); do printf 'Line%04d=%030d\r\n' "$i" 0; done
} >"$disk/$name"
cp "$disk/$name" "$work/full-before.ini"
status=$(write_once "$disk" full)
[ "$status" = 3 ] || fail "full disk: the writer exited $status, not 3 (refused)"
cmp -s "$disk/$name" "$work/full-before.ini" || fail "full disk: the settings file changed"
left=$(ls -A "$disk")
[ "$left" = "$name" ] || fail "full disk: left behind: $(tr '\n' ' ' <<<"$left")"
echo "full disk: writer status $status, folder holds: $(tr '\n' ' ' <<<"$left")"

# A shared folder: the settings file deleted, the user's own leftover cut
# short, and another user's file named like a leftover.
shared=$work/shared
mkdir -m 1777 "$shared"
printf '[Option]\r\nRed=8' >"$shared/.$name.Torn11"
printf 'the other user'"'"'s own file' >"$shared/.$name.Their2"
chown "$stranger:$stranger" "$shared/.$name.Their2"
status=$(write_once "$shared" shared)
[ "$status" = 0 ] || fail "shared folder: the writer exited $status"
grep -qa 'Red=' "$shared/$name" 2>/dev/null && fail "shared folder: the torn leftover came back: $(cat "$shared/$name")"
grep -qa 'Counter=1' "$shared/$name" || fail "shared folder: the write is not in the settings file"
[ ! -e "$shared/.$name.Torn11" ] || fail "shared folder: the user's own leftover stayed"
[ -e "$shared/.$name.Their2" ] || fail "shared folder: the other user's file was deleted"
echo "shared folder: writer status $status, folder holds: $(ls -A "$shared" | tr '\n' ' ')"

[ "$failures" -eq 0 ] || exit 1
echo PASS
