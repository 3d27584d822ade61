#!/usr/bin/env bash
# Builds both trees and runs every test: the unit tests natively and under
# Wine, the platform tests and the end-to-end tests of the real vrq.exe.
# Exits non-zero on any failure, or when no test ran.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

jobs="${JOBS:-$(nproc)}"
for preset in native windows; do
    [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
done

source scripts/wine-session.sh start
trap 'wine_session_stop' EXIT

log=build/test-summary.log
: >"$log"
status=0
ctest --test-dir build/native --output-on-failure -j "$jobs" 2>&1 | tee -a "$log" || status=1
ctest --test-dir build/windows --output-on-failure -j "$jobs" --timeout 120 2>&1 | tee -a "$log" || status=1

passed=0
failed=0
while read -r _ _ _ fails _ _ _ _ total; do
    passed=$((passed + total - fails))
    failed=$((failed + fails))
done < <(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log")
echo
echo "total: $passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
