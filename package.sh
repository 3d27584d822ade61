#!/usr/bin/env bash
# Builds the Windows programs and the player's package,
# build/vrq-<version>-win64.zip (the version is the CMake project's).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

[ -f build/windows/CMakeCache.txt ] || cmake --preset windows
cmake --build --preset windows -j "${JOBS:-$(nproc)}" --target release_zip
ls build/vrq-*-win64.zip
