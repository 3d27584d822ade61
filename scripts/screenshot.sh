#!/usr/bin/env bash
# Starts vrq.exe under Wine with a throw-away data folder, saves a PNG of its
# window (Wine draws the frame) and closes it again. Needs the Wine session.
# Usage: scripts/screenshot.sh VRQ_EXE OUTPUT.png
set -euo pipefail
exe="$1"
out="$2"
source "$(dirname "$0")/wine-env.sh"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
VRQ_DATA_DIR="Z:${data//\//\\}" "$WINE64" "$exe" </dev/null >"$data/wine.log" 2>&1 &
app=$!
id=$(timeout 60 xdotool search --sync --onlyvisible --name '^VRQ - Lirrando' | head -1)
# Without a WebView2 runtime (as under Wine) the panel's warning opens over the
# window, which takes no input until it is answered; the picture is of the
# window the player then has.
for box in $(timeout 10 xdotool search --sync --onlyvisible --name '^VRQ$' 2>/dev/null || true); do
    xdotool windowfocus --sync "$box" key --clearmodifiers Return
done
sleep 1  # paint after the box
mkdir -p "$(dirname "$out")"
import -display "$DISPLAY" -window "$id" "$out"
xdotool windowfocus --sync "$id" key --clearmodifiers alt+F4
rc=0
wait "$app" || rc=$?
size=$(identify -format '%wx%h' "$out")
echo "screenshot: $out ($size), vrq.exe exit code $rc"
[ "$rc" -eq 0 ] && [ "$size" = "800x935" ]
