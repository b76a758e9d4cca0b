#!/usr/bin/env bash
# Runs every registered test. Tests that need a display get a private Xvfb server.
set -euo pipefail
build=${1:-build}
cd "$build"
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" ctest --output-on-failure -j "$(nproc)"
fi
exec ctest --output-on-failure -j "$(nproc)"
