#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run command need.
# With the argument "windows" it installs what the Windows build and its tests
# under Wine need instead; with "desktops", the window managers and compositors
# that scripts/desktops.sh measures the program on. Safe to run again: apt-get
# skips what is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-x11
  git # the reproducibility checks build two clones
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  orca speech-dispatcher speech-dispatcher-espeak-ng # what a screen reader speaks, in a test
  xvfb xauth x11-utils xdotool wmctrl openbox imagemagick xosview xfonts-base
  kwin-x11 breeze i3-wm # window managers that size and place windows their own way
  libxcb-xtest0-dev # the benchmarks' probe types and clicks as a user would
  weston xwayland qt6-wayland
  fonts-noto-cjk
  librsvg2-bin desktop-file-utils appstream lintian dpkg-dev fakeroot file
  dex # an XDG autostart runner, which starts the program in a test session
  clang libclang-rt-14-dev
  clang-format # the test command checks the code's format
)
if [ "${1:-}" = windows ]; then
  packages=(
    cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 git
    librsvg2-bin icoutils googletest
    wine xvfb xauth openbox x11-utils x11-xserver-utils xdotool imagemagick fonts-noto-cjk
    # What Wine's X11 driver and its text use when present; only recommended.
    fonts-wine libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxfixes3 libxinerama1
  )
fi
if [ "${1:-}" = desktops ]; then
  packages=(
    xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick dbus dbus-x11
    kwin-x11 breeze mutter xfwm4 openbox icewm fluxbox i3-wm
    sway grim xwayland wmctrl kwin-wayland plank xfce4-panel
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run (a second setup started meanwhile) holds the lock for a
  # while; wait for it rather than fail.
  apt_options=(-o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -q
  "${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
