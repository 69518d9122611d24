#!/usr/bin/env bash
# Checks the Debian package the README's recipe writes into the build folder
# ((cd build && cpack)): name, version, dependencies (the computed ones and a
# Japanese font) and contents; lintian with every tag shown (--pedantic -I -E)
# and none left but those its overrides explain with a reason; then unpacked into a temporary root,
# its desktop entry and metainfo validated and its program run there as an
# ordinary user (unpacked_run.sh).
# Usage: package.sh <build dir> <application id> <version>
# Exits 77 (skipped) when that folder holds no package.
set -euo pipefail
build=$1
id=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/resources/layout.sh
source "$here/layout.sh"

deb="$build/dravenquill_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "SKIPPED: no $deb; (cd $build && cpack) writes it"
  exit 77
fi
if [ "$build/forms/dravenquill" -nt "$deb" ]; then
  echo "FAIL: $deb is older than the program it should hold; run cpack in $build again"
  exit 1
fi
# shellcheck source=../../scripts/tools.sh
source "$here/../../scripts/tools.sh"
tools_need lintian dpkg-deb || exit 1

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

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
# Every word is Japanese: without such a font the windows show boxes.
grep -qE '(^|, )fonts-noto-cjk \| fonts-japanese-gothic(,|$)' <<<"$depends" ||
  fail "Depends lacks a Japanese font: $depends"

echo "--- dpkg-deb --contents"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
while read -r file; do
  grep -q " \./usr/$file\$" <<<"$contents" || fail "/usr/$file not in the package"
done < <(expected_files "$id")
# The package's own documents, which a prefix install leaves out.
for file in share/doc/dravenquill/copyright share/doc/dravenquill/changelog.gz; do
  grep -q " \./usr/$file\$" <<<"$contents" || fail "/usr/$file not in the package"
done
grep -q 'rwxr-xr-x root/root .* \./usr/bin/dravenquill$' <<<"$contents" ||
  fail "/usr/bin/dravenquill is not an executable owned by root"

# The metainfo's own licence, as the copyright file gives it.
metadata_license=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/metainfo/$id.metainfo.xml" |
  sed -n 's:.*<metadata_license>\(.*\)</metadata_license>.*:\1:p')
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/dravenquill/copyright |
  awk -v id="$id" -v license="$metadata_license" '
    /^Files:/ { files = ($0 ~ id "\\.metainfo\\.xml") }
    files && $0 == "License: " license { found = 1 } END { exit !found }' ||
  fail "the copyright file gives the metainfo no stanza with License: $metadata_license"

echo "--- lintian --pedantic -I -E"
lintian --pedantic -I -E --fail-on error,warning,info,pedantic,experimental \
  "$deb" || fail "lintian reports a tag that no override explains"
# An override with no comment before it would hide a tag without a reason.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/lintian/overrides/dravenquill |
  awk '/^#/ { reason = 1; next } /^$/ { reason = 0; next }
       !reason { print "override without a reason: " $0; bad = 1 } END { exit bad }' ||
  fail "an override gives no reason"

echo "--- dpkg-deb -x into $unpacked"
dpkg-deb -x "$deb" "$unpacked"
chmod 755 "$unpacked" # as / is: others may enter, not write
bash "$here/validate.sh" "$unpacked/usr/share/applications/$id.desktop" \
  "$unpacked/usr/share/metainfo/$id.metainfo.xml" || fail "the unpacked desktop files are not valid"
bash "$here/unpacked_run.sh" "$unpacked/usr/bin/dravenquill" || fail "the unpacked program"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") is complete, lintian-clean and runs unpacked"
