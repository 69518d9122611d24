#!/usr/bin/env bash
# Builds the Windows program: build-windows/Dravenquill.exe, one statically
# linked .exe that needs no DLLs beside it, and the portable zip
# build-windows/Dravenquill-<version>-windows-x64.zip. Cross-compiled on
# Debian with MinGW-w64; installs the Debian packages it needs first.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh windows

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-windows -j "$(nproc 2>/dev/null || echo 2)" --target dravenquill windows_zip
echo "Wrote $root/build-windows/Dravenquill.exe"
echo "Wrote $(ls "$root"/build-windows/Dravenquill-*-windows-x64.zip)"
