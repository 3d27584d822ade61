#!/usr/bin/env bash
# The release zip: exactly the files a player gets, each program with its
# version resource, and its vrq-scan.exe, run under Wine, loads every example
# crash rule and finds each in a FiveM log.
# Usage: release_zip_test.sh ZIP vrq-VERSION
set -euo pipefail
zip="$(realpath "$1")"
folder="$2"
version="${folder#vrq-}"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected="$folder/
$folder/LEIA-ME.txt
$folder/LICENCA-cpp-httplib.txt
$folder/crashes.tsv
$folder/frases.tsv
$folder/logo.png
$folder/vrq-panel.exe
$folder/vrq-scan.exe
$folder/vrq.exe"
actual=$(cmake -E tar tf "$zip" | sort)
[ "$actual" = "$expected" ] || { echo "the zip holds:"; echo "$actual"; exit 1; }

cd "$work"
cmake -E tar xf "$zip"
iconv -f UTF-8 -t UTF-8 "$folder/LEIA-ME.txt" >/dev/null || { echo "LEIA-ME.txt is not UTF-8"; exit 1; }
for exe in vrq.exe vrq-panel.exe vrq-scan.exe; do
    resource=$(strings -el "$folder/$exe" | tr '\n' '|')
    for field in "FileVersion|$version|" "ProductVersion|$version|" "OriginalFilename|$exe|"; do
        [[ "$resource" == *"|$field"* ]] || { echo "$exe: no $field in its version resource"; exit 1; }
    done
done

# One log line per rule, in another letter case than the file.
patterns=$(grep -v -e '^#' -e '^$' "$here/crashes.tsv" | cut -f1)
tr '[:lower:]' '[:upper:]' <<<"$patterns" | sed 's/^/[  1234] falha: /' >client.log
report=$("$here/../scripts/wine-run.sh" "$folder/vrq-scan.exe" --rules "$folder/crashes.tsv" client.log | tr -d '\r')
count=$(wc -l <<<"$patterns")
grep -qx "regras: $count" <<<"$report" || { echo "not every rule loaded:"; echo "$report"; exit 1; }
line=0
while read -r pattern; do
    line=$((line + 1))
    grep -q "^linha $line: .* | regras: $pattern\$" <<<"$report" ||
        { echo "rule '$pattern' not found on line $line:"; echo "$report"; exit 1; }
done <<<"$patterns"
echo "release zip as expected, $count crash rules found"
