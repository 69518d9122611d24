#!/usr/bin/env bash
# The Windows program unpacked where its user may not write, as under Program
# Files: an ordinary user (nobody) runs it under Wine, from folders only root
# may write, in a Wine prefix of that user's own (Wine wants its prefix owned
# by the user who runs it) set to 192 DPI, on an X display of its own. The
# driver (ReadOnlyFolderTest.cpp) checks where the settings go. Needs root to
# make the folders and act as the other user; exits 77 (skipped) otherwise.
# Usage: read_only_folder.sh Dravenquill.exe win32_read_only_e2e.exe
set -euo pipefail

program=${1:?usage: read_only_folder.sh Dravenquill.exe driver.exe}
driver=${2:?usage: read_only_folder.sh Dravenquill.exe driver.exe}
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to act as an ordinary user"; exit 77; }
user=nobody
group=$(id -gn "$user")

# shellcheck source=../../../scripts/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/xsession.sh"
xsession_scratch
end() {
  local status=$?
  as_user wineserver -k 2>/dev/null || true
  (exit "$status") # the scratch session's end exits with the status it finds
  xsession_scratch_end
}
trap end EXIT
chmod 755 "$work"

as_user() {
  setpriv --reuid="$user" --regid="$group" --clear-groups -- \
    env HOME="$work/home" WINEPREFIX="$work/home/prefix" WINEARCH=win64 WINEDEBUG=-all \
    DISPLAY="$DISPLAY" "$@"
}

# Root's folders, which the user may read and run from but not write.
install -d -m 755 "$work/root" "$work/root/read-only" "$work/root/file beside"
install -m 755 "$program" "$work/root/read-only/Dravenquill.exe"
install -m 755 "$program" "$work/root/file beside/Dravenquill.exe"
printf '[Option]\r\nMemoryUnit=2\r\n' >"$work/root/file beside/Dravenquill.ini"
chmod 644 "$work/root/file beside/Dravenquill.ini"
install -d -m 700 -o "$user" -g "$group" "$work/home"
# The driver runs from where the user can read it.
install -m 755 "$driver" "$work/root/driver.exe"

xsession_start "$work" 1024x768x24 wm
as_user wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
as_user wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
as_user wineserver -w
DQ_READ_ONLY_FOLDER="Z:$work/root/read-only" DQ_FILE_BESIDE_FOLDER="Z:$work/root/file beside" \
  as_user wine "$work/root/driver.exe"
[ "$(ls -A "$work/root/read-only")" = Dravenquill.exe ] || {
  echo "FAIL: the program wrote into root's folder: $(ls -A "$work/root/read-only")" >&2
  exit 1
}
echo "the settings of a copy in a folder only root may write are kept in the user's AppData"
