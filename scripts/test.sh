#!/usr/bin/env bash
# Sets everything up, then builds and runs every test twice: once as shipped
# and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

run_pass() {
  local dir=$1
  shift
  echo "=== $dir: configure, build, test ==="
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_pass build
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_pass build-sanitize -DDQ_SANITIZE=ON -DDQ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

echo "=== fuzz: 30 s per target ==="
bash fuzz/run.sh --seconds 30
