#!/usr/bin/env bash
# The build folder is the release: every file of the zip lies beside the built
# vrq.exe, byte for byte, so that ./run.sh starts what a player gets.
# Usage: build_folder_test.sh ZIP vrq-VERSION BUILD_FOLDER
set -euo pipefail
zip="$(realpath "$1")"
folder="$2"
build="$(realpath "$3")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cmake -E tar xf "$zip"
status=0
count=0
for file in "$folder"/*; do
    name="$(basename "$file")"
    count=$((count + 1))
    cmp -s "$file" "$build/$name" || { echo "$build/$name: missing, or not the zip's"; status=1; }
done
[ "$count" -gt 0 ] || { echo "the zip holds no files"; exit 1; }
[ "$status" -eq 0 ] && echo "the build folder holds the zip's $count files"
exit "$status"
