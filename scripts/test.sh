#!/usr/bin/env bash
# Sets everything up, checks the code's format (scripts/format-check.sh), then
# builds and tests four ways:
#   1. the README's package recipe exactly as written there (a Release build of
#      the program alone in build/, and its .deb), then the same build with
#      the tests and benchmarks added, and every test on it, the package's
#      checks included;
#   2. a Debug build under AddressSanitizer + UndefinedBehaviorSanitizer in
#      build-sanitize/, with every test;
#   3. 30 s of fuzzing per target;
#   4. the README's Windows build command as written there (the program alone
#      in build-windows/), then the same build with the tests added, and the
#      Windows tests under Wine.
# Every build made here treats warnings as errors: CXXFLAGS=-Werror, which
# CMake takes as its first configure's flags, so the README's recipes run as
# written (by hand: -DCMAKE_COMPILE_WARNING_AS_ERROR=ON). A user's build
# does not.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh
bash scripts/format-check.sh

export CXXFLAGS="${CXXFLAGS:+$CXXFLAGS }-Werror"
jobs=$(nproc 2>/dev/null || echo 2)

# stage NAME: the heading of the next stage, and how long the last one took.
stage_name=
stage_start=$SECONDS
stage() {
  [ -z "$stage_name" ] || echo "=== $stage_name: $((SECONDS - stage_start)) s ==="
  stage_name=$1
  stage_start=$SECONDS
  [ -z "$stage_name" ] || echo "=== $stage_name ==="
}

# The first sh block under the README's "From the Debian package" heading.
readme_recipe() {
  awk '/^### From the Debian package/ { section = 1 }
       section && /^```sh/ { inside = 1; next }
       inside && /^```/ { exit }
       inside' README.md
}

run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

recipe=$(readme_recipe)
[ -n "$recipe" ] || {
  echo "no package recipe found in README.md" >&2
  exit 1
}
stage "build: the README's package recipe"
printf '%s\n' "$recipe"
bash -euo pipefail -c "$recipe"
grep -q '^BUILD_TESTING:BOOL=OFF$' build/CMakeCache.txt || {
  echo "the package recipe builds the tests: it must build the program alone" >&2
  exit 1
}
stage "build: the same folder with the tests, and every test"
cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
run_tests build

stage "build-sanitize: configure, build, test"
# The preset holds the build's options and the sanitizers' run-time options.
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

stage "fuzz: 30 s per target"
bash fuzz/run.sh --seconds 30

stage "build-windows: the README's Windows build command, then the tests under Wine"
bash scripts/build-windows.sh
bash scripts/mingw-googletest.sh
cmake -S . -B build-windows -DBUILD_TESTING=ON
cmake --build build-windows -j "$jobs"
run_tests build-windows
stage ""
