# shellcheck shell=bash
# Sourced by the install and package checks: what an install of the program
# must lay out below its prefix. $1 is the application id.
expected_files() {
  local id=$1
  printf '%s\n' \
    bin/dravenquill \
    "share/applications/$id.desktop" \
    "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" \
    share/man/man1/dravenquill.1.gz
  local size
  for size in 16 24 32 48 256; do
    printf '%s\n' "share/icons/hicolor/${size}x${size}/apps/$id.png"
  done
}
