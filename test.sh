#!/usr/bin/env bash
# Builds both trees and runs every test: the unit tests natively and under
# Wine, the platform tests and the end-to-end tests of the real vrq.exe. Builds
# the fuzz targets too (clang, a tree of their own) and runs each for a few
# seconds on its corpus (FUZZ_SECONDS, default 5), so that a target that no
# longer builds or fails on its own seeds fails the run. With VRQ_WERROR=ON
# (CI) every warning of the project's code is an error in all three trees.
# Exits non-zero on any failure, or when no test ran.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

jobs="${JOBS:-$(nproc)}"
for preset in native windows fuzz; do
    if [ -n "${VRQ_WERROR:-}" ]; then
        cmake --preset "$preset" -DVRQ_WERROR="$VRQ_WERROR" >/dev/null
    elif [ ! -f "build/$preset/CMakeCache.txt" ]; then
        cmake --preset "$preset"
    fi
    cmake --build --preset "$preset" -j "$jobs"
done

source scripts/wine-session.sh start
trap 'wine_session_stop' EXIT

log=build/test-summary.log
: >"$log"
status=0
ctest --test-dir build/native --output-on-failure -j "$jobs" 2>&1 | tee -a "$log" || status=1
ctest --test-dir build/windows --output-on-failure -j "$jobs" --timeout 120 2>&1 | tee -a "$log" || status=1
fuzz_log=build/fuzz-summary.log
fuzz/run.sh "${FUZZ_SECONDS:-5}" build/fuzz 2>&1 | tee "$fuzz_log" || status=1

passed=0
failed=0
while read -r _ _ _ fails _ _ _ _ total; do
    passed=$((passed + total - fails))
    failed=$((failed + fails))
done < <(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log")
# Each fuzz target that ran its time counts as a test passed, one that failed as failed.
passed=$((passed + $(grep -c -E '^fuzz_[a-z_]+: [0-9]+ inputs in ' "$fuzz_log" || true)))
failed=$((failed + $(grep -c -E '^fuzz_[a-z_]+: FAILED' "$fuzz_log" || true)))
echo
echo "total: $passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
