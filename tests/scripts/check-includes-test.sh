#!/usr/bin/env bash
# The include check on small trees: a clean one passes; an include up the layers, a circle of
# two classes in one folder, a program including a backend's header and a command-line tool
# or the monitor's settings rules including window code each fail with their line.
set -euo pipefail
check=${1:?usage: check-includes-test.sh PATH/TO/check-includes.py}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/low" "$tree/high"
echo 'set(QUILLON_FOLDERS low high)' > "$tree/CMakeLists.txt"
echo '#pragma once' > "$tree/low/Base.h"
printf '#include "low/Base.h"\n' > "$tree/high/Top.h"
printf '#include "high/Top.h"\n#include "Helper.h"\n' > "$tree/high/Top.cpp"
echo '#pragma once' > "$tree/high/Helper.h"
"$check" "$tree" > "$tree/out" || { echo "a clean tree failed:"; cat "$tree/out"; exit 1; }

expect_fault() {
  local what=$1 line=$2
  if "$check" "$tree" > "$tree/out"; then echo "$what: passed"; exit 1; fi
  grep -qF "$line" "$tree/out" || { echo "$what: no line \"$line\" in:"; cat "$tree/out"; exit 1; }
}

printf '#include "high/Top.h"\n' > "$tree/low/Base.cpp"
expect_fault "include up the layers" "low/Base.cpp: includes high/Top.h, but low/ lies below high/"
rm "$tree/low/Base.cpp"

printf '#include "high/Top.h"\n' > "$tree/high/Helper.cpp"
expect_fault "circle of two classes" "include circle: high/Helper -> high/Top -> high/Helper"
rm "$tree/high/Helper.cpp"

# Down the layers, but a program reaching past the window layer into a backend.
mkdir -p "$tree/platform/x11" "$tree/brennic"
echo 'set(QUILLON_FOLDERS low high platform/x11 brennic)' > "$tree/CMakeLists.txt"
echo '#pragma once' > "$tree/platform/x11/Register.h"
printf '#include "platform/x11/Register.h"\n' > "$tree/brennic/Program.cpp"
expect_fault "a program includes a backend" "brennic/Program.cpp: includes platform/x11/Register.h, a backend's header"
rm "$tree/brennic/Program.cpp"

# The command-line tools: quillonctl without the window layer, brennicctl with it (it posts to
# the monitor's window) but without the monitor's windows or the program's own files.
mkdir -p "$tree/platform/ui" "$tree/quillon/pages" "$tree/quillon/ctl" "$tree/brennic/monitor" "$tree/brennic/ctl" \
  "$tree/brennic/settings"
echo 'set(QUILLON_FOLDERS low platform/ui quillon/pages quillon/ctl brennic/monitor brennic)' > "$tree/CMakeLists.txt"
for h in platform/ui/Wnd.h quillon/pages/Page.h brennic/monitor/MonitorWnd.h brennic/Program.h; do
  echo '#pragma once' > "$tree/$h"
done
printf '#include "low/Base.h"
' > "$tree/quillon/ctl/Ctl.cpp"
printf '#include "platform/ui/Wnd.h"
' > "$tree/brennic/ctl/Ctl.cpp"
"$check" "$tree" > "$tree/out" || { echo "the tools' clean tree failed:"; cat "$tree/out"; exit 1; }
for bad in "quillon/ctl/Ctl.cpp platform/ui/Wnd.h" "quillon/ctl/Ctl.cpp quillon/pages/Page.h" \
           "brennic/ctl/Ctl.cpp brennic/monitor/MonitorWnd.h" "brennic/ctl/Ctl.cpp brennic/Program.h" \
           "brennic/settings/Files.cpp platform/ui/Wnd.h"; do
  set -- $bad
  printf '#include "%s"\n' "$2" > "$tree/$1"
  expect_fault "$1 includes $2" "$1: includes $2, window code"
  printf '#include "low/Base.h"\n' > "$tree/$1"
done
echo "check-includes: all cases as expected"
