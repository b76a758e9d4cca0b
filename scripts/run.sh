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
echo "run: no display; the window is saved once the devices are found"
exec "$bin/quillon" --simulate="$state" --headless --screenshot="$build/run/quillon.png" --exit-after=4000
