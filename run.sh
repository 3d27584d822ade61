#!/usr/bin/env bash
# Builds the Windows programs and starts them under Wine in the project's own
# prefix: the panel server vrq-panel.exe in the background (stopped on exit),
# then vrq.exe. Without a display vrq.exe runs on a virtual one and a
# screenshot of its window is saved under build/ instead.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

[ -f build/windows/CMakeCache.txt ] || cmake --preset windows
cmake --build --preset windows -j "${JOBS:-$(nproc)}" --target vrq vrq_panel

headless=false
[ -z "${DISPLAY:-}" ] && headless=true
source scripts/wine-session.sh start
panel=""
stop_all() {
    [ -n "$panel" ] && kill "$panel" 2>/dev/null
    if $headless; then wine_session_stop; fi
}
trap stop_all EXIT
"$WINE64" build/windows/panel-server/vrq-panel.exe </dev/null &
panel=$!

if $headless; then
    scripts/screenshot.sh build/windows/vrq.exe build/vrq-window.png
    echo "No display here: the window ran on a virtual display; see $(pwd)/build/vrq-window.png"
else
    "$WINE64" build/windows/vrq.exe
fi
