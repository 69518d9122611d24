#!/usr/bin/env bash
# Two builds of the same sources, from two clones in folders of different
# names and depths, one after the other, with no SOURCE_DATE_EPOCH nor
# compiler flags in the environment: what they hand out must be the same byte
# for byte. "linux": the README's package recipe, compared by its .deb;
# "windows": the Windows program and its portable zip, as
# scripts/build-windows.sh builds them. Each clone holds the sources as they
# stand in the source folder, uncommitted changes included.
# Usage: reproducible.sh <source dir> linux|windows
set -euo pipefail
source_dir=$1
kind=$2

# shellcheck source=../../scripts/tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/tools.sh"
tools_need git
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || {
  echo "SKIPPED: $source_dir is no git checkout"
  exit 77
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8

# A clone at the source folder's last commit, its files then made what the
# source folder's are (tracked and untracked, ignored ones left out).
clone() {
  local into=$1
  git clone -q --no-hardlinks "$source_dir" "$into"
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) |
    tar -xf - -C "$into"
}

# Builds in a clone with a clean environment and prints the files to compare,
# relative to the clone.
build() {
  local clone=$1
  local -a clean=(env -u SOURCE_DATE_EPOCH -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS)
  if [ "$kind" = linux ]; then
    (cd "$clone" &&
      "${clean[@]}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
      "${clean[@]}" cmake --build build -j "$jobs" &&
      cd build && "${clean[@]}" cpack) >"$clone.log" 2>&1
    (cd "$clone" && ls build/dravenquill_*.deb)
  else
    (cd "$clone" &&
      "${clean[@]}" cmake -S . -B build-windows -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF &&
      "${clean[@]}" cmake --build build-windows -j "$jobs" --target dravenquill windows_zip) \
      >"$clone.log" 2>&1
    (cd "$clone" && ls build-windows/Dravenquill.exe build-windows/Dravenquill-*-windows-x64.zip)
  fi
}

first="$work/a/dravenquill"
second="$work/elsewhere/deeper/dq-copy"
mkdir -p "$(dirname "$first")" "$(dirname "$second")"
clone "$first"
clone "$second"

outputs=$(build "$first") || {
  cat "$first.log"
  echo "FAIL: the first build failed"
  exit 1
}
sleep 1 # the second build starts at another second of the clock
build "$second" >/dev/null || {
  cat "$second.log"
  echo "FAIL: the second build failed"
  exit 1
}

failures=0
while read -r file; do
  if cmp -s "$first/$file" "$second/$file"; then
    echo "same: $file ($(stat -c %s "$first/$file") bytes)"
  else
    echo "FAIL: $file differs between $first and $second; first differing bytes:"
    cmp -l "$first/$file" "$second/$file" | head -5 || true
    failures=$((failures + 1))
  fi
done <<<"$outputs"
[ "$failures" -eq 0 ] || exit 1
echo "PASS: two builds in different folders at different times are byte-identical"
