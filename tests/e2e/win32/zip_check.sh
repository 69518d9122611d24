#!/usr/bin/env bash
# What the portable zip holds, read from the zip as built: one folder
# Dravenquill/ with the program, the read-me and the licence, nothing else.
# The program passes exe_check.sh as the built one does; the read-me is
# UTF-8 with a byte-order mark and CR LF line ends, in Japanese and English,
# and names the settings file and the six keys; the licence is LICENSE with
# CR LF. Leaves the unpacked folder in OUT for the test that runs the program.
# Usage: zip_check.sh Dravenquill-<version>-windows-x64.zip LICENSE OUT
set -euo pipefail

zip=$(realpath "$1")
license=$(realpath "$2")
out=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$zip" ] || fail "no zip at $zip: run bash scripts/build-windows.sh"
listing=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
echo "zip: $listing"
[ "$listing" = "Dravenquill/Dravenquill.exe Dravenquill/LICENSE.txt Dravenquill/README.txt " ] ||
  fail "the zip holds $listing"

rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cmake -E tar xf "$zip")
folder=$out/Dravenquill

bash "$here/exe_check.sh" "$folder/Dravenquill.exe"

readme=$folder/README.txt
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null || fail "README.txt is not UTF-8"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "README.txt: $crlf of $lines lines end in CR LF"
version=$(sed -n 's/^project(Dravenquill VERSION \([0-9.]*\).*/\1/p' "$here/../../../CMakeLists.txt")
for needle in "Dravenquill $version" 'Dravenquill.ini' '[Option]' MemoryUnit Yellow Red ChangeColor \
  SyncSTaskBar TopMost '設定ファイル' 'Settings file' 'LICENSE.txt' \
  '%APPDATA%\Dravenquill\Dravenquill.ini' 'Windows Vista 以降' 'Windows Vista or later'; do
  grep -qF -- "$needle" "$readme" || fail "README.txt does not mention $needle"
done
grep -q '@' <(grep -v 'https://' "$readme") && fail "README.txt has an unfilled @VARIABLE@"

cmp -s <(tr -d '\r' <"$folder/LICENSE.txt") "$license" || fail "LICENSE.txt is not the licence"
[ "$(grep -c $'\r$' "$folder/LICENSE.txt")" = "$(wc -l <"$folder/LICENSE.txt")" ] ||
  fail "LICENSE.txt does not end its lines in CR LF"
echo "zip: program, read-me and licence as expected"
