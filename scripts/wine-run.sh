#!/usr/bin/env bash
# CTest's emulator: runs one Windows program under the project's Wine prefix.
# Wine's helper processes inherit stdout and stderr and outlive the program, so
# the output goes through a file: CTest would otherwise wait for them.
source "$(dirname "$0")/wine-env.sh"
mkdir -p "$WINEPREFIX"
out=$(mktemp)
"$WINE64" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
