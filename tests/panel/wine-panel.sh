#!/usr/bin/env bash
# vrq-panel.exe under the project's Wine prefix, for the server tests: exec, so
# that stopping this process stops the Windows program.
# Usage: VRQ_PANEL_WINDOWS_EXE=path/vrq-panel.exe wine-panel.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
exec "$WINE64" "$VRQ_PANEL_WINDOWS_EXE" </dev/null
