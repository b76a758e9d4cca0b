#!/usr/bin/env bash
# Runs every benchmark executable of the build, one after the other; or only the one named,
# with an optional --benchmark_filter pattern:
#   scripts/bench.sh build                                              # all
#   scripts/bench.sh build bench_x11 BM_ConfigurationWindowStart       # one figure
set -euo pipefail
build=${1:-build}
only=${2:-}
filter=${3:-}
shopt -s nullglob
# The X11 benchmark compares the configuration window with a mouse tool from Debian; it is
# not ours to ship, so it is installed here, when it can be, and not by bootstrap.
if ! command -v solaar >/dev/null; then
  if [[ $(id -u) -eq 0 ]] && apt-cache policy solaar 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    echo "bench: installing solaar for the comparison"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends solaar >/dev/null || true
  fi
  command -v solaar >/dev/null || echo "bench: solaar is not available; the comparison is skipped"
fi
ran=0
for b in "$build"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  [[ -z "$only" || "$(basename "$b")" == "$only" ]] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true ${filter:+--benchmark_filter="$filter"}
  ran=1
done
[[ $ran -eq 1 ]] || echo "bench: no benchmarks built"
