#!/usr/bin/env bash
# Starts the configuration program on a simulated mouse and receiver (state file under
# build/run/): a real window when a display can be opened, otherwise a headless run that saves
# the window as a PNG and prints where it is.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
state="$build/run/sim-state.txt"
mkdir -p "$build/run"
if [[ ! -x "$bin/quillon" ]]; then
  echo "run: $bin/quillon is not built" >&2
  exit 1
fi
if "$bin/quillon" --help | grep -qx "backend: x11"; then
  exec "$bin/quillon" --simulate="$state"
fi
# No display: quillon refuses to run on none unless told --headless, so it is told, and the
# window is saved as a picture once the devices are found.
picture="$build/run/quillon.png"
echo "run: no display; the window runs headless and is saved once the devices are found"
"$bin/quillon" --simulate="$state" --headless --screenshot="$picture" --exit-after=4000 >/dev/null
echo "run: the window is in $picture"
