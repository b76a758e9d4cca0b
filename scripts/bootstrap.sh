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
  # the windows' message catalogs (msgfmt at build time, xgettext and msgcmp in the catalog
  # check) and the locales the language tests run in, generated below
  gettext locales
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
  # ... and on other wlroots compositors, their list of windows: the Wayland client library,
  # wayland-scanner, and the protocol's XML (Debian ships it in the wayland-protocols crate)
  libwayland-dev librust-wayland-protocols-dev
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

# A desktop has the locales of its languages generated: the tests start the programs in an
# English and a Chinese session as a user's desktop would.
locales=(en_US.UTF-8 zh_CN.UTF-8)
missing_locales=()
for l in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || missing_locales+=("$l")
done

if [[ ${#missing[@]} -eq 0 && ${#missing_locales[@]} -eq 0 ]]; then
  exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -ne 0 ]]; then
  [[ ${#missing[@]} -eq 0 ]] || echo "bootstrap: missing packages: ${missing[*]}" >&2
  [[ ${#missing_locales[@]} -eq 0 ]] || echo "bootstrap: locales not generated: ${missing_locales[*]}" >&2
  echo "bootstrap: run scripts/bootstrap.sh as root (it installs with apt-get and generates the locales)" >&2
  exit 1
fi

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  "${cmd[@]}"
fi
if [[ ${#missing_locales[@]} -gt 0 ]]; then
  echo "bootstrap: generating the locales ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    sed -i "s/^# *\($l UTF-8\)\$/\1/" /etc/locale.gen
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" >>/etc/locale.gen
  done
  locale-gen
fi
