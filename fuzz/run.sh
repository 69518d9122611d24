#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them.
#
#   bash fuzz/run.sh [--seconds N | --runs N] [--build-dir DIR] [target...]
#
# Targets: integer_text, meminfo, profile_text (all by default). Default: 30
# seconds each. The seeds in fuzz/corpus/<target> are read, never written; new
# inputs go to <build dir>/corpus/<target>, and an input that breaks a target is
# kept as <build dir>/crash-<target>-* and ends the script with an error.
# Needs clang++ (14) and its sanitizer and fuzzer runtimes (libclang-rt-14-dev).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
limit=(-max_total_time=30)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ "${#targets[@]}" -gt 0 ] || targets=(integer_text meminfo profile_text)

# Each target with the core sources it reads; the main build uses g++, so these
# are compiled here directly.
declare -A sources=(
  [integer_text]="fuzz/IntegerTextFuzz.cpp settings/IntegerText.cpp"
  [meminfo]="fuzz/MeminfoFuzz.cpp platform/linux/ProcMeminfo.cpp"
  [profile_text]="fuzz/ProfileTextFuzz.cpp settings/ProfileText.cpp settings/ProfileEncoding.cpp"
)
cxx=${FUZZ_CXX:-clang++}
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -Wall -Wextra
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I "$root")

# The caller's CXXFLAGS come last, as in the CMake builds: the test command's
# -Werror makes warnings errors here too.
read -r -a extra_flags <<<"${CXXFLAGS:-}"
flags+=("${extra_flags[@]}")

mkdir -p "$build"
for target in "${targets[@]}"; do
  [ -n "${sources[$target]:-}" ] || { echo "no target $target" >&2; exit 2; }
  read -r -a files <<< "${sources[$target]}"
  echo "=== fuzz $target: build ==="
  (cd "$root" && "$cxx" "${flags[@]}" "${files[@]}" -o "$build/$target")
done

for target in "${targets[@]}"; do
  echo "=== fuzz $target: run ${limit[*]} ==="
  mkdir -p "$build/corpus/$target"
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/$target" "${limit[@]}" -print_final_stats=1 -timeout=10 \
    -dict="$root/fuzz/$target.dict" -artifact_prefix="$build/crash-$target-" \
    "$build/corpus/$target" "$root/fuzz/corpus/$target"
done
