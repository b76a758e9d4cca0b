#!/usr/bin/env bash
# Runs each fuzz target briefly, starting from its seed folder when there is one
# (fuzz/<area>/seeds/<target>/). A crash fails the run and leaves the input in the build folder.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-15}
src=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
failed=0
for f in "$build"/fuzz/*; do
  [[ -x "$f" && -f "$f" ]] || continue
  name=$(basename "$f")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  for seeds in "$src"/fuzz/*/seeds/"$name"; do cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true; done
  echo "== fuzz $name (${seconds}s)"
  if ! "$f" -max_total_time="$seconds" -rss_limit_mb=1024 -artifact_prefix="$build/fuzz-$name-" \
        -print_final_stats=0 "$corpus" >"$build/fuzz-$name.log" 2>&1; then
    echo "fuzz $name FAILED; see $build/fuzz-$name.log"; tail -n 30 "$build/fuzz-$name.log"
    failed=1
  fi
done
exit $failed
