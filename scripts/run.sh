#!/usr/bin/env bash
# Starts the configuration program on a simulated mouse and receiver: a real window when a
# display is there, otherwise a headless run that saves the window as a PNG.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
state="$build/run/sim-state.txt"
mkdir -p "$build/run"
if [[ -x "$bin/quillon" ]]; then
  exec "$bin/quillon" --simulate="$state"
fi
# Until the window program exists, the drawing demo shows what the drawing layer renders.
if [[ -x "$bin/gdi-demo" ]]; then
  exec "$bin/gdi-demo" "$build/run/demo.png"
fi
echo "run: nothing to run yet (no quillon or gdi-demo in $bin)" >&2
exit 1
