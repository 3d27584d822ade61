#!/usr/bin/env bash
# rooms.py over a small tree whose rooms stack but three files of monitor/
# include each other in a circle (a fourth only stands on them): it must fail,
# naming that circle and its include lines, and nothing else.
# Usage: rooms_test.sh ROOMS_PY
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if faults=$(python3 "$1" "$here/circle" 2>&1 >/dev/null); then
    echo "rooms.py passed a circle of files inside monitor/"
    exit 1
fi
expected="cycle between files monitor/inspection, monitor/view, monitor/window:
  monitor/inspection -> monitor/view: monitor/inspection.cpp:2
  monitor/view -> monitor/window: monitor/view.cpp:2
  monitor/window -> monitor/inspection: monitor/window.cpp:2"
[ "$faults" = "$expected" ] || { echo "rooms.py reported:"; echo "$faults"; exit 1; }
echo "the circle of files is found"
