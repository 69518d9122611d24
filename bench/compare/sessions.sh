# shellcheck shell=bash
# Sourced by bench/compare.sh: where the programs run. The copies they run
# from and what each is called (prepare_programs), the X server with its
# window manager and, under Wine, the prefix and a wineserver kept for the
# run (start_display, stop_display), and what is left to end on exit
# (cleanup).
# The settings it reads are compare.sh's; the tables it fills are read there
# and by the other parts.
# shellcheck disable=SC2154,SC2034

# The wineserver of the prefix, found by the folder it works in, which is
# named after the prefix's device and inode, so no other Wine session counts.
wineserver_pid() {
  local dir pid
  dir="server-$(stat -c '%D' "$WINEPREFIX")-$(printf '%x' "$(stat -c '%i' "$WINEPREFIX")")"
  for pid in /proc/[0-9]*; do
    [[ "$(readlink "$pid/exe" 2>/dev/null)" == */wineserver* ]] || continue
    [[ "$(readlink "$pid/cwd" 2>/dev/null)" == */"$dir" ]] && { echo "${pid#/proc/}"; return 0; }
  done
  return 1
}

start_display() {
  xsession_start "$work" 1280x1024x24 "$wm" || exit 1
  [ "$wine" = 1 ] || return 0
  # A server that stays for the run, and Wine's own processes up before any
  # program is timed; the first run in a new prefix also makes it. The
  # server works in the prefix's folder, so that must exist first.
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot ${new_prefix:+-i} >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
  new_prefix=
}

stop_display() {
  if [ "$wine" = 1 ] && [ -d "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  xsession_stop
}

cleanup() {
  local status=$?
  [ -z "$steer_pid" ] || kill "$steer_pid" 2>/dev/null || true
  stop_programs
  stop_display
  rm -rf "$work"
  exit "$status"
}

# copy_exe FILE COPY: a copy of the .exe FILE, stripped as the portable zip
# ships the program: Wine reads a whole .exe into memory, debug sections
# included.
copy_exe() {
  if [ -n "$strip" ]; then
    "$strip" -o "$2" "$1"
  else
    cp "$1" "$2"
  fi
}

# prepare_programs: names, command_of, args_of, label_of, title_of and
# yardsticks for the programs of this comparison, each run from a copy in
# $work with the settings it needs beside it; under Wine also the prefix.
prepare_programs() {
  # Dravenquill's copies (the current build and --before's) differ by system
  # in their file name, the settings file's line ends and how they are copied.
  local file settings copy=cp label
  mkdir -p "$work/app"
  names=(dravenquill least)
  if [ "$wine" = 1 ]; then
    export WINEDEBUG=-all WINEARCH=win64
    export WINEPREFIX=${prefix:-$work/prefix}
    new_prefix=$([ -d "$WINEPREFIX/drive_c" ] || echo 1)
    runner=wine
    strip=$(command -v x86_64-w64-mingw32-strip || true)
    [ -n "$strip" ] || echo "x86_64-w64-mingw32-strip missing: the programs run unstripped" >&2
    file=Dravenquill.exe settings='[Option]\r\nMemoryUnit=2\r\n' copy=copy_exe label=Dravenquill.exe
    copy_exe "$least" "$work/app/$(basename "$least")"
    # The state program from a copy of its own, for the reason the flat
    # program has one on Linux.
    cp "$work/app/LeastWin32.exe" "$work/app/LeastWin32-state.exe"
    names+=(state)
    command_of=([least]="$work/app/LeastWin32.exe" [state]="$work/app/LeastWin32-state.exe")
    args_of[state]=--state
    label_of=([least]="least Win32 program" [state]="least Win32 program --state")
  else
    export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
    runner=
    file=dravenquill settings='[Option]\nMemoryUnit=2\n' label=Dravenquill
    names+=(flat)
    [ -n "$xosview" ] && names+=(xosview)
    # The flat program from a copy of its own: run from one file, the two
    # yardsticks would share their code pages and each count none in its USS.
    cp "$least" "$work/app/dq_flat_window"
    command_of=([least]="$least" [flat]="$work/app/dq_flat_window" [xosview]="$xosview")
    args_of[flat]=--flat
    label_of=([least]="least Qt 6 program" [flat]="flat fillRect program" [xosview]="xosview")
  fi
  "$copy" "$dravenquill" "$work/app/$file"
  # shellcheck disable=SC2059 # the settings text holds its own escapes
  printf "$settings" >"$work/app/${file%.exe}.ini"
  command_of[dravenquill]="$work/app/$file"
  label_of[dravenquill]=$label
  if [ -n "$before" ]; then
    mkdir -p "$work/before"
    "$copy" "$before" "$work/before/$file"
    # shellcheck disable=SC2059
    printf "$settings" >"$work/before/${file%.exe}.ini"
    names+=(before)
    command_of[before]="$work/before/$file"
    label_of[before]="$label before"
  fi
  unset WAYLAND_DISPLAY SESSION_MANAGER
  command_of[warmup]=${command_of[least]}
  # What each program's title holds once it shows a reading; Qt names a window
  # after its program before that.
  title_of=([dravenquill]="%(" [least]="%(" [flat]="%(" [state]="%(" [warmup]="%("
    [xosview]="" [before]="%(")
  yardsticks=(least)
  if [ "$wine" = 1 ]; then yardsticks+=(state); else yardsticks+=(flat); fi
}
