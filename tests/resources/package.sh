#!/usr/bin/env bash
# Builds the Debian package with CPack and inspects it: name, version,
# computed dependencies, contents, and lintian with no errors.
# Usage: package.sh <build dir> <application id> <version>
set -euo pipefail
build=$1
id=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/resources/layout.sh
source "$here/layout.sh"

if ! command -v lintian >/dev/null; then
  echo "SKIPPED: lintian missing (package lintian); bash scripts/setup.sh installs it"
  exit 77
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out"

deb="$out/dravenquill_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
  echo "FAIL: $deb not written"
  ls "$out"
  exit 1
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "--- dpkg-deb --info"
dpkg-deb --info "$deb"
[ "$(dpkg-deb --field "$deb" Package)" = dravenquill ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "package version"
# dpkg-shlibdeps computes these from the program's libraries.
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqt6dbus6; do
  grep -qE "(^|, )$lib( |,|\$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

echo "--- dpkg-deb --contents"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
while read -r file; do
  grep -q " \./usr/$file\$" <<<"$contents" || fail "/usr/$file not in the package"
done < <(expected_files "$id")
grep -q 'rwxr-xr-x root/root .* \./usr/bin/dravenquill$' <<<"$contents" ||
  fail "/usr/bin/dravenquill is not an executable owned by root"

echo "--- lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") is complete and lintian-clean"
