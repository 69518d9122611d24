#!/usr/bin/env bash
# Builds GoogleTest for the Windows tests with MinGW-w64 from the sources of
# Debian's googletest package (/usr/src/googletest; Debian packages no
# Windows build of it) and installs it where the cross toolchain
# (cmake/mingw-w64-x86_64.cmake) finds packages: /usr/local/x86_64-w64-mingw32,
# so the tests take it with find_package(GTest) as on Linux. Does nothing when
# the build of this googletest version is installed already. Run by the test
# command before it builds the Windows tests; needs `scripts/setup.sh windows`
# first.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=/usr/local/x86_64-w64-mingw32
version=$(dpkg-query -W -f='${Version}' googletest)
stamp=$prefix/share/dravenquill-googletest.version
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] &&
  [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S /usr/src/googletest -B "$work" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
cmake --build "$work" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
"${sudo_cmd[@]}" cmake --install "$work" >/dev/null
"${sudo_cmd[@]}" mkdir -p "$(dirname "$stamp")"
echo "$version" | "${sudo_cmd[@]}" tee "$stamp" >/dev/null
echo "GoogleTest $version for MinGW-w64 installed in $prefix"
