#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine in the project's own
# prefix. Without a display it runs on a virtual one and saves a screenshot of
# the window under build/ instead.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

[ -f build/windows/CMakeCache.txt ] || cmake --preset windows
cmake --build --preset windows -j "${JOBS:-$(nproc)}" --target vrq

if [ -z "${DISPLAY:-}" ]; then
    source scripts/wine-session.sh start
    trap 'wine_session_stop' EXIT
    scripts/screenshot.sh build/windows/vrq.exe build/vrq-window.png
    echo "No display here: the window ran on a virtual display; see $(pwd)/build/vrq-window.png"
else
    source scripts/wine-session.sh start
    "$WINE64" build/windows/vrq.exe
fi
