#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, whichever are
# missing. Safe to run again: when everything is there it only checks.
#
#   scripts/bootstrap.sh            what `make build`, `make test` and `make run` need
#   scripts/bootstrap.sh package    that, plus the tools that build and check the Debian packages
set -euo pipefail

packages=(
  # build, tests, benchmarks
  cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev python3
  # fuzzing and sanitizers (clang's fuzzer runtime)
  clang libclang-rt-14-dev
  # images and text: the programs' CJK face and Latin face; artgen draws the skin's titles
  # with the two AR PL faces
  libpng-dev libfreetype-dev libfontconfig-dev
  fonts-wqy-zenhei fonts-liberation2 fonts-arphic-uming fonts-arphic-ukai
  # display, shapes, input injection, the process behind another program's window (X-Resource)
  libx11-dev libxext-dev libxtst-dev libxres-dev
  # HID enumeration and hot-plug
  libudev-dev
  # JSON output of quillonctl (header-only)
  nlohmann-json3-dev
  # the device bed of the end-to-end device tests: emulated sysfs, udev events and hidraw nodes
  umockdev libumockdev-dev
  # real-window tests
  xvfb xauth xdotool trayer openbox x11-utils
  # today's desktops: the session bus (StatusNotifierItem tray, real-time scheduling through
  # rtkit) with sd-bus, a panel that hosts both kinds of tray icon, the desktop's pointer
  # settings through GSettings, and a Wayland compositor with Xwayland
  libsystemd-dev dbus xfce4-panel libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas
  weston xwayland
  # the program in front on each desktop, tried on the real compositors: KDE's (with its D-Bus
  # scripting), sway's, GNOME Shell's (our extension, whose 45+ form gjs loads)
  kwin-wayland sway gnome-shell gjs
  # GNOME Shell's notification area, the AppIndicator extension
  gnome-shell-extension-appindicator
)
if [[ "${1:-}" == package ]]; then
  # building, checking and validating the packages (scripts/package-test.sh)
  packages+=(build-essential debhelper lintian desktop-file-utils appstream)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -ne 0 ]]; then
  echo "bootstrap: missing packages: ${missing[*]}" >&2
  echo "bootstrap: run as root: apt-get update && ${cmd[*]}" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
"${cmd[@]}"
