#!/usr/bin/env bash
# Builds the Windows programs and starts vrq.exe under Wine in the project's
# own prefix; vrq.exe starts the panel server vrq-panel.exe beside it itself.
# Without a display vrq.exe runs on a virtual one and a screenshot of its
# window is saved under build/ instead.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

[ -f build/windows/CMakeCache.txt ] || cmake --preset windows
cmake --build --preset windows -j "${JOBS:-$(nproc)}" --target vrq vrq_panel

headless=false
[ -z "${DISPLAY:-}" ] && headless=true
source scripts/wine-session.sh start
if $headless; then trap wine_session_stop EXIT; fi

if $headless; then
    scripts/screenshot.sh build/windows/vrq.exe build/vrq-window.png
    echo "No display here: the window ran on a virtual display; see $(pwd)/build/vrq-window.png"
else
    "$WINE64" build/windows/vrq.exe
fi
