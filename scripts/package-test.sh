#!/usr/bin/env bash
# The packages as a user meets them: build them (scripts/package.sh), check them with lintian,
# install them on this machine with apt-get, validate their desktop entries and metadata, run
# the installed programs as an ordinary user with nothing but the installed paths (simulated
# devices; the monitor under Xvfb with a tray host), then purge them and show that no file of
# theirs is left. .ci/run runs it after `make test`. It installs packages: run it as root, on a
# machine where the packages may come and go.
#
#   scripts/package-test.sh [--prebuilt] [PACKAGES_DIR]     default build/packages
#
# --prebuilt tests the packages already in PACKAGES_DIR (from `make package`) without building.
set -euo pipefail
cd "$(dirname "$0")/.."
build=1
if [[ "${1:-}" == --prebuilt ]]; then
  build=0
  shift
fi
packages_dir=$(realpath -m "${1:-build/packages}")

# The user the programs run as: nobody, with a home of its own for the run.
readonly kUser=65534 kGroup=65534
# The monitor's tray tip in an English session: the name of its tray icon window.
readonly kTrayTip="VX-2741 Gaming Mouse"
# Every size the icon theme gets from the packages.
readonly kIconSizes="16 32 48 128 256"

step() { printf '\n== package-test: %s\n' "$*"; }
fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}

[[ $(id -u) -eq 0 ]] || fail "run as root: it installs and purges the packages"
# The packages are installed machine-wide: two runs at once (two checkouts on one machine) would
# install and purge each other's. One at a time.
exec 8>/tmp/quillon-package-test.lock
flock 8
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-package-test.XXXXXX")
chmod 755 "$work"
names=()
installed=0

purge() {
  if [[ $installed -eq 1 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${names[@]}" >"$work/purge.log" 2>&1 ||
      { cat "$work/purge.log" >&2; return 1; }
    installed=0
  fi
}
cleanup() {
  local status=$?
  purge || status=1
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

if [[ $build -eq 1 ]]; then
  step "build the packages"
  scripts/package.sh "$packages_dir"
fi
debs=("$packages_dir"/*.deb)
for deb in "${debs[@]}"; do names+=("$(dpkg-deb -f "$deb" Package)"); done
version=$(dpkg-deb -f "$packages_dir"/quillon_*.deb Version)
echo "packages: ${names[*]} (version $version)"
for want in quillon brennic quillon-sim; do
  [[ " ${names[*]} " == *" $want "* ]] || fail "no package $want"
done

step "lintian"
# Errors and warnings fail; each accepted one is overridden with its reason in debian/.
lintian --fail-on error,warning --display-info "$packages_dir"/*.changes

step "install with apt-get"
for name in "${names[@]}"; do
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed'; then
    fail "$name is already installed; purge it first (apt-get purge ${names[*]})"
  fi
done
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${debs[@]}"
for name in "${names[@]}"; do dpkg -L "$name" >"$work/$name.list"; done
cat "$work"/*.list | sort -u >"$work/all.list"

step "desktop entries, metadata, icons, rules"
desktop_files=$(grep '\.desktop$' "$work/all.list")
[[ $(wc -l <<<"$desktop_files") -eq 3 ]] || fail "expected 3 desktop entries, found: $desktop_files"
for file in $desktop_files; do
  desktop-file-validate "$file"
  echo "desktop-file-validate: $file"
done
grep -qx /etc/xdg/autostart/brennic.desktop <<<"$desktop_files" || fail "no autostart entry"
if grep -q '^NoDisplay=true' /etc/xdg/autostart/brennic.desktop; then
  fail "the autostart entry is hidden from the desktop's start-up settings"
fi
for file in $(grep '\.metainfo\.xml$' "$work/all.list"); do
  appstreamcli validate --no-net "$file"
  grep -q '<modalias>usb:v2C4E' "$file" || fail "$file names no supported hardware"
done
png_size() { # width x height from the IHDR chunk
  local b
  read -ra b <<<"$(od -An -tu1 -j16 -N8 "$1")"
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for size in $kIconSizes; do
  for program in quillon brennic; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/$program.png
    [[ -f $icon && $(png_size "$icon") == "${size}x${size}" ]] || fail "$icon missing or not ${size}x${size}"
  done
done
for rules in 70-quillon.rules 70-brennic.rules; do
  grep -q "/udev/rules.d/$rules\$" "$work/all.list" || fail "no udev rule $rules"
done
# Our GNOME Shell extension in both of the shell's forms, each loading as its shell loads it.
extensions=/usr/share/gnome-shell/extensions
for uuid in brennic-focus@example.quillon brennic-focus-43@example.quillon; do
  for file in metadata.json extension.js; do
    grep -qx "$extensions/$uuid/$file" "$work/all.list" || fail "the package installs no $uuid/$file"
  done
done
tests/packaging/gnome-extension-forms-test.sh "$extensions" brennic-focus@example.quillon \
  brennic-focus-43@example.quillon || fail "the installed extension does not load"
for page in quillon quillonctl brennic brennicctl hidlink-sim; do
  grep -qx "/usr/share/man/man1/$page.1.gz" "$work/all.list" || fail "no manual page for $page"
done
# The README and the tour script it names, beside the changelog (compressed when large).
for doc in README.md tour.txt; do
  grep -qxE "/usr/share/doc/quillon/$doc(\.gz)?" "$work/all.list" || fail "no /usr/share/doc/quillon/$doc"
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
private=/usr/lib/$multiarch/brennic
[[ -L /usr/bin/brennic && $(readlink -f /usr/bin/brennic) == "$private/brennic" ]] ||
  fail "/usr/bin/brennic is not a link to $private/brennic"
for file in brennic libhidlink.so liblexipack.so; do
  [[ -f $private/$file ]] || fail "$private/$file missing"
done
find "$private" | sort >"$work/private.before"
# Built with Debian's hardening flags, and no search path of our own in an installed program.
elf_files=()
for file in $(grep -E '^/usr/(bin|lib)/' "$work/all.list" | grep -v '^/usr/lib/debug/'); do
  [[ -f $file && ! -L $file ]] && [[ $(head -c4 "$file" | od -An -c | tr -d ' ') == 177ELF ]] || continue
  dynamic=$(readelf -dW "$file")
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$file is not linked with -z now"
  readelf -lW "$file" | grep -q GNU_RELRO || fail "$file has no read-only relocations"
  ! grep -qE 'RPATH|RUNPATH' <<<"$dynamic" || fail "$file carries a library search path"
  if [[ $file == */bin/* || $file == "$private/brennic" ]]; then
    readelf -hW "$file" | grep -q 'DYN (Position-Independent Executable' || fail "$file is not position-independent"
  fi
  elf_files+=("${file##*/}")
done
echo "hardened, no search path: ${elf_files[*]}"

step "the installed programs as an ordinary user"
home="$work/home"
mkdir -m 700 "$home"
chown "$kUser:$kGroup" "$home"

# What the user does, with an environment of its own: no LD_LIBRARY_PATH, only system paths.
user_checks() {
  set -euo pipefail
  # Whatever the checks started ends with them, also when one fails.
  started=()
  trap 'for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
  cd "$HOME"
  mkdir -m 700 "$HOME/runtime"
  export XDG_RUNTIME_DIR="$HOME/runtime"
  bad() {
    echo "user check: FAILED: $*" >&2
    exit 1
  }

  [[ $(id -u) -ne 0 && -z "${LD_LIBRARY_PATH:-}" ]] || bad "not an ordinary user's environment"
  for program in quillon quillonctl brennic brennicctl hidlink-sim; do
    [[ $(command -v "$program") == "/usr/bin/$program" ]] || bad "$program is not /usr/bin/$program"
  done

  for program in quillon quillonctl brennic brennicctl hidlink-sim; do
    out=$("$program" --version)
    [[ $out == "$program $VERSION" ]] || bad "$program --version printed \"$out\", not \"$program $VERSION\""
    echo "$out"
  done

  # Each manual page names exactly the options that the program's --help names.
  options() { grep -o -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' '; }
  for program in quillon quillonctl brennic brennicctl hidlink-sim; do
    help=$("$program" --help | options)
    page=$(zcat "/usr/share/man/man1/$program.1.gz" | sed 's/\\-/-/g' | options)
    [[ $help == "$page" ]] || bad "$program: --help names $help, its manual page $page"
  done
  # brennicctl's manual page names every command and setting that its --help lists.
  page=$(zcat /usr/share/man/man1/brennicctl.1.gz | sed 's/\\f[BIRP]//g; s/\\-/-/g')
  for name in $(brennicctl --help | sed -n 's/^  \([a-z][a-z0-9-]*\) .*/\1/p' | sort -u); do
    grep -qw -- "$name" <<<"$page" || bad "brennicctl: --help lists $name, its manual page does not"
  done

  quillonctl --simulate="$HOME/mouse.txt" list | tee "$HOME/list.txt"
  grep -q '^tx ' "$HOME/list.txt" && grep -q '^rx ' "$HOME/list.txt" || bad "quillonctl list found no tx and rx"

  quillon --simulate="$HOME/mouse.txt" --headless --screenshot="$HOME/window.png" --exit-after=3000
  [[ $(od -An -c -j1 -N3 "$HOME/window.png" | tr -d ' ') == PNG ]] || bad "the headless window saved no PNG"
  echo "quillon --headless: $HOME/window.png saved"

  # An English session: the window takes the installed English catalog (the trace line shows a
  # text as the catalog gives it), and quillonctl prints its captions from it.
  LANG=en_US.UTF-8 QUILLON_TRACE=1 quillon --simulate="$HOME/mouse.txt" --headless --exit-after=1000 \
    >/dev/null 2>"$HOME/english.log"
  grep -qF 'texts in en_US from /usr/share/locale/en/LC_MESSAGES/quillon.mo ("确定" reads "OK")' "$HOME/english.log" ||
    bad "quillon in an English session took no English catalog; its stderr: $(cat "$HOME/english.log")"
  echo "quillon in en_US.UTF-8: $(grep -F 'texts in' "$HOME/english.log")"
  for session in en_US.UTF-8:Copy zh_CN.UTF-8:复制 C.UTF-8:复制; do
    caption=$(LANG=${session%%:*} quillonctl decode 0x02010600)
    [[ $caption == "${session#*:}" ]] || bad "quillonctl decode in ${session%%:*} printed \"$caption\", not \"${session#*:}\""
  done
  echo "quillonctl captions: English in en_US.UTF-8, Chinese in zh_CN.UTF-8 and C.UTF-8"

  # The monitor on a private X server with a tray host, on the simulated mouse.
  exec 3>"$HOME/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 2>"$HOME/xvfb.log" &
  started+=($!)
  exec 3>&-
  local n=0
  until [[ -s "$HOME/display" ]]; do
    ((++n < 100)) || bad "Xvfb did not start: $(cat "$HOME/xvfb.log")"
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$HOME/display")"
  trayer --edge top --align right --widthtype pixel --width 120 --height 32 2>"$HOME/trayer.log" &
  started+=($!)
  # Its tray tip is looked for by its English text.
  LANG=en_US.UTF-8 HIDLINK_BACKEND=sim HIDLINK_SIM_STATE="$HOME/five.txt" brennic 2>"$HOME/brennic.log" &
  local brennic=$!
  started+=($brennic)
  local info=""
  for ((n = 0; n < 200; ++n)); do
    info=$(xwininfo -tree -name "$TRAY_TIP" 2>/dev/null || true)
    if grep -q 'Map State: IsViewable' <<<"$(xwininfo -name "$TRAY_TIP" 2>/dev/null)" &&
      grep -q '^  Parent window id:' <<<"$info" && ! grep -q 'Parent window id:.*(the root window)' <<<"$info"; then
      break
    fi
    sleep 0.1
  done
  ((n < 200)) || bad "no tray icon of brennic appeared in the tray; its stderr: $(cat "$HOME/brennic.log")"
  echo "brennic: tray icon \"$TRAY_TIP\" shown in the tray"
  kill -TERM "$brennic"
  local status=0
  wait "$brennic" || status=$?
  [[ $status -eq 0 ]] || bad "brennic ended with status $status on SIGTERM; its stderr: $(cat "$HOME/brennic.log")"
  [[ -f "$HOME/.config/brennic/config.ini" ]] || bad "brennic kept no settings in ~/.config/brennic"
  echo "brennic: ended on SIGTERM, settings in ~/.config/brennic"
}
setpriv --reuid="$kUser" --regid="$kGroup" --clear-groups -- \
  env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 VERSION="$version" TRAY_TIP="$kTrayTip" \
  bash -c "$(declare -f user_checks); user_checks"

step "nothing kept beside the binaries"
find "$private" | sort >"$work/private.after"
diff "$work/private.before" "$work/private.after" || fail "the programs wrote into $private"

step "purge"
purge
left=0
while IFS= read -r path; do
  [[ $path == /. ]] && continue
  [[ -e $path || -L $path ]] || continue
  # A folder may stay while another package holds it (/lib is a link to one on merged /usr).
  if [[ -d $path ]] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
  echo "left after purge: $path" >&2
  left=1
done <"$work/all.list"
[[ $left -eq 0 ]] || fail "files of the packages are left after the purge"
echo "purged: $(wc -l <"$work/all.list") paths of ${names[*]} checked, none left"

step "passed"
