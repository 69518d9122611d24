#!/usr/bin/env bash
# Checks every C++ file of the project against its .clang-format (clang-format
# 14, as Debian 12 has it); prints each deviation and fails when there is one.
# `clang-format -i <file>` puts a file right.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t files < <(find bench forms fuzz gauge platform resources settings tests \
  -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files as .clang-format has them"
