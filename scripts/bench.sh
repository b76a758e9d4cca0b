#!/usr/bin/env bash
# Runs every benchmark executable of the build, one after the other.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
ran=0
for b in "$build"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
  ran=1
done
[[ $ran -eq 1 ]] || echo "bench: no benchmarks built"
