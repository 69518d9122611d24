#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout a desktop
# expects: every file present and no package documents, the icons at the
# sizes their folders name, the desktop entry and metainfo naming what was
# installed, and the manual page and metainfo naming the per-user settings
# file the installed program uses.
# Usage: install.sh <build dir> <application id> <settings folder name>
set -euo pipefail
build=$1
id=$2
settings_folder=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/resources/layout.sh
source "$here/layout.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

while read -r file; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done < <(expected_files "$id")
[ -x "$prefix/bin/dravenquill" ] || fail "bin/dravenquill is not executable"
# The copyright file and changelog belong to a package, whose tools write
# their own; a prefix install has none.
[ ! -e "$prefix/share/doc" ] || fail "share/doc installed: $(cd "$prefix" && find share/doc -type f)"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
  local -a b
  read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for png in "$prefix"/share/icons/hicolor/*x*/apps/"$id".png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  actual=$(png_size "$png")
  [ "$actual" = "$folder" ] || fail "icon in $folder is $actual"
done

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
key() { sed -n "s/^$1=//p" "$desktop"; }
exec_name=$(key Exec | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name names no installed program"
icon=$(key Icon)
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon names no installed icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q "<binary>$exec_name</binary>" "$metainfo" || fail "the metainfo does not provide $exec_name"

# Where the installed program keeps each user's settings, in the words of the
# documents that tell the user; the program's own folder is the one given.
manual=$(gzip -dc "$prefix/share/man/man1/dravenquill.1.gz")
# shellcheck disable=SC2088 # a literal ~, as the documents write it
for path in "\$XDG_CONFIG_HOME/$settings_folder/dravenquill.ini" "~/.config/$settings_folder/dravenquill.ini"; do
  grep -qF "$path" <<<"$manual" || fail "the manual page does not name $path"
done
grep -qF "/usr/bin/dravenquill.ini" <<<"$manual" && fail "the manual page names a settings file beside /usr/bin"
# shellcheck disable=SC2088
[ "$(grep -cF "~/.config/$settings_folder/dravenquill.ini" "$metainfo")" -ge 2 ] ||
  fail "the metainfo does not name ~/.config/$settings_folder/dravenquill.ini in English and Japanese"

if [ "$failures" -gt 0 ]; then
  echo "installed files:"
  (cd "$prefix" && find . -type f | sort)
  exit 1
fi
echo "install layout complete under a temporary prefix"
