#!/usr/bin/env bash
# Runs the configuration window on a private Xvfb for a while (10 minutes unless told) with
# xdotool clicking its page and profile buttons all along, and compares its memory at the end
# with its memory after the first minute: nothing may leak per message or per paint.
#   scripts/leak-check.sh [build] [seconds] [settle-seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-600}
settle=${3:-60}
tolerance_kib=${LEAK_TOLERANCE_KIB:-1024}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "leak-check: $tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d)
cleanup() {
  [[ -n "${app:-}" ]] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null || true
  [[ -n "${server:-}" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
server=$!
for _ in $(seq 200); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"

"$build/bin/quillon" --simulate="$work/devices.state" >/dev/null 2>&1 &
app=$!
for _ in $(seq 200); do xdotool search --name '^Qiullon$' >/dev/null 2>&1 && break; sleep 0.05; done
win=$(xdotool search --name '^Qiullon$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$app/status"; }
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
# Page buttons and the two profile buttons, in client pixels of the skin.
points=("310 250" "430 250" "550 250" "670 250" "450 612" "550 612")

start=$(date +%s)
first=""
clicks=0
while (( $(date +%s) - start < seconds )); do
  for p in "${points[@]}"; do
    click $p
    clicks=$((clicks + 1))
  done
  if [[ -z "$first" ]] && (( $(date +%s) - start >= settle )); then
    first=$(rss)
    echo "leak-check: after ${settle}s: ${first} KiB"
  fi
  kill -0 "$app" 2>/dev/null || { echo "leak-check: the program ended" >&2; exit 1; }
done
last=$(rss)
echo "leak-check: after ${seconds}s and $clicks clicks: ${last} KiB (peak $(awk '/^VmHWM:/ {print $2}' "/proc/$app/status") KiB)"
growth=$((last - first))
echo "leak-check: growth since ${settle}s: ${growth} KiB"
if (( growth > tolerance_kib )); then
  echo "leak-check: FAILED, more than ${tolerance_kib} KiB" >&2
  exit 1
fi
