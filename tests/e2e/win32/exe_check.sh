#!/usr/bin/env bash
# What Dravenquill.exe carries, read from the file as built: at start it
# imports only kernel32 and the C runtime, which Windows maps from its
# KnownDLLs, never from the program's folder (every other system DLL is
# delay-loaded from the system folder once the entry has restricted the DLL
# search); every DLL it names is a Windows system DLL (no MinGW runtime
# beside it); and it holds MAINICON in every size, the manifest and the
# version record.
# Usage: exe_check.sh Dravenquill.exe
set -euo pipefail

exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/{print tolower($3)}' | sort -u |
  tr '\n' ' ')
echo "imports at start: $imports"
[ "$imports" = "kernel32.dll msvcrt.dll " ] || fail "imports at start $imports"
# The delay-loaded DLLs and the ones the program loads itself appear only
# as names in the file, in single-byte or in UTF-16 text.
named=$({ x86_64-w64-mingw32-strings -a "$exe"; x86_64-w64-mingw32-strings -a -e l "$exe"; } |
  grep -ioE '[a-z0-9_.-]+\.dll' | tr 'A-Z' 'a-z' | sort -u)
echo "names:" $named
system_dlls=" kernel32.dll msvcrt.dll user32.dll gdi32.dll comctl32.dll ole32.dll shell32.dll "
system_dlls+=" imm32.dll advapi32.dll uxtheme.dll msimg32.dll oleaut32.dll oleacc.dll "
for dll in $named; do
  [[ "$system_dlls" == *" $dll "* ]] || fail "names $dll, which is no Windows system DLL it should load"
done
for dll in user32.dll comctl32.dll; do
  [[ " $(echo $named) " == *" $dll "* ]] || fail "names no $dll: the delay-loaded DLLs are missing"
done

wrestool -x --type=14 --name=MAINICON -o "$work/main.ico" "$exe" 2>/dev/null ||
  fail "no MAINICON icon group"
sizes=$(icotool -l "$work/main.ico" | sed -E 's/.*--width=([0-9]+).*--bit-depth=([0-9]+).*/\1:\2/' |
  sort -n | tr '\n' ' ')
echo "MAINICON: $sizes"
[ "$sizes" = "16:32 24:32 32:32 48:32 256:32 " ] || fail "MAINICON sizes are $sizes"

wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml" 2>/dev/null || fail "no manifest"
# The oldest system it names is Vista, as the read-me says; long paths are
# declared as Windows 10 wants them.
for needle in '<dpiAwareness[^>]*>PerMonitorV2<' '<dpiAware[^>]*>true/pm<' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'level="asInvoker"' \
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<' \
  'supportedOS Id="\{e2011457-1546-43c5-a5fe-008deee3d3f0\}"' \
  'supportedOS Id="\{35138b9a-5d96-4fbd-8e2d-a2440225f93a\}"' \
  'supportedOS Id="\{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38\}"' \
  'supportedOS Id="\{1f676c76-80e1-4239-95bb-83d0f6d0da78\}"' \
  'supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"'; do
  grep -Eq "$needle" "$work/manifest.xml" || fail "manifest lacks $needle"
done

wrestool -x --raw --type=16 --name=1 "$exe" >"$work/version.bin" 2>/dev/null || fail "no version record"
# The record's texts are UTF-16, each ended by a NUL.
iconv -c -f UTF-16LE -t UTF-8 "$work/version.bin" | tr '\0' '\n' | sed '/^$/d' >"$work/version.txt"
for pair in 'FileVersion 1.0.0.0' 'ProductVersion 1.0.0.0' 'FileDescription Dravenquill' \
  'ProductName Dravenquill' 'Comments メモリ使用率を視覚的に表示'; do
  key=${pair%% *}
  value=${pair#* }
  grep -a -A1 "$key$" "$work/version.txt" | tail -n1 | grep -qx "$value" ||
    fail "version record: $key is not $value"
done
echo "Dravenquill.exe: imports, icon, manifest and version record as expected"
