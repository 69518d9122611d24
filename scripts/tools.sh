# Shared by the scripts that start programs of other packages: X and Wayland
# servers, window managers, session buses, the accessibility bus and the
# screen reader, Wine, the packaging checks. A missing one fails the script
# that needs it, with a word on how to get it rather than with what follows
# from its absence. Source it for the function below, or run it as
#     bash tools.sh TOOL [ARGS...]
# to run TOOL with ARGS once it is there (a test's command prefix).
#
# tools_need TOOL...
#     Fails when any TOOL (a command on PATH, or an absolute path) is not
#     installed, printing for each one the command and the Debian package
#     that install it.

# tools_package TOOL: prints the Debian package of TOOL and the argument
# scripts/setup.sh installs it with (none for the test command's own).
tools_package() {
  case ${1##*/} in
    Xvfb) echo xvfb ;;
    xauth) echo xauth ;;
    xprop | xwininfo) echo x11-utils ;;
    xdotool) echo xdotool ;;
    wmctrl) echo wmctrl ;;
    import | convert) echo imagemagick ;;
    openbox) echo openbox ;;
    kwin_x11) echo kwin-x11 ;;
    i3) echo i3-wm ;;
    mutter | xfwm4 | icewm | fluxbox) echo "$1 desktops" ;;
    dbus-daemon | dbus-run-session) echo dbus-daemon ;;
    dbus-send) echo dbus-bin ;;
    weston) echo weston ;;
    Xwayland) echo xwayland ;;
    at-spi-bus-launcher | at-spi2-registryd) echo at-spi2-core ;;
    python3) echo python3 ;;
    orca) echo orca ;;
    speech-dispatcher) echo speech-dispatcher ;;
    lintian) echo lintian ;;
    dpkg-deb) echo dpkg ;;
    desktop-file-validate) echo desktop-file-utils ;;
    appstreamcli) echo appstream ;;
    dex) echo dex ;;
    git) echo git ;;
    wine | wineboot) echo "wine windows" ;;
    wineserver) echo "libwine windows" ;;
    *) echo "unknown" ;;
  esac
}

tools_need() {
  local tool package setup missing=0
  for tool; do
    if [[ $tool == /* ]]; then
      [ -x "$tool" ] && continue
    else
      command -v "$tool" >/dev/null 2>&1 && continue
    fi
    read -r package setup <<<"$(tools_package "$tool")"
    echo "$tool is not installed: run bash scripts/setup.sh${setup:+ $setup} (Debian package $package)" >&2
    missing=1
  done
  return "$missing"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  tools_need "${1:?usage: tools.sh TOOL [ARGS...]}" || exit 1
  exec "$@"
fi
