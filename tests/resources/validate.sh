#!/usr/bin/env bash
# Validates the generated desktop entry and AppStream metainfo with the tools
# desktop environments and software centres use.
# Usage: validate.sh <desktop file> <metainfo file>
set -euo pipefail
desktop=$1
metainfo=$2

# shellcheck source=../../scripts/tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/tools.sh"
tools_need desktop-file-validate appstreamcli || exit 1

echo "--- desktop-file-validate $desktop"
# Its hints (a missing main category, say) leave the exit status at 0 but
# still mean a menu may misplace the entry, so any output fails.
report=$(desktop-file-validate "$desktop" 2>&1) || {
  echo "$report"
  exit 1
}
if [ -n "$report" ]; then
  echo "$report"
  echo "FAIL: desktop-file-validate has remarks"
  exit 1
fi
echo "--- appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo"

# An unset CMake variable would leave an empty value behind, which both
# validators accept for some keys.
if grep -nE '=$|@[A-Za-z_]+@' "$desktop"; then
  echo "FAIL: empty or unconfigured value in $desktop"
  exit 1
fi
if grep -nE '><|@[A-Za-z_]+@' "$metainfo"; then
  echo "FAIL: empty or unconfigured element in $metainfo"
  exit 1
fi
echo "both files are valid"
