#!/usr/bin/env bash
# The release zip: exactly the files a player gets, each program with its
# version resource, and its vrq-scan.exe, run under Wine, loads every example
# crash rule and every phrase of the phrase book and finds each in a FiveM log.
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
for text in LEIA-ME.txt frases.tsv; do
    iconv -f UTF-8 -t UTF-8 "$folder/$text" >/dev/null || { echo "$text is not UTF-8"; exit 1; }
done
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
# One log line per phrase, as the client writes a kick after its disconnect words.
phrases=$(grep -v -e '^#' -e '^[[:space:]]*$' "$here/frases.tsv" | cut -f1 | tr -d '\r' |
    sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//')
sed 's/^/[  1234] Disconnected by server: /' <<<"$phrases" >client.log
report=$("$here/../scripts/wine-run.sh" "$folder/vrq-scan.exe" --phrases "$folder/frases.tsv" client.log | tr -d '\r')
phraseCount=$(wc -l <<<"$phrases")
grep -qx "frases: $phraseCount" <<<"$report" || { echo "not every phrase loaded:"; echo "$report"; exit 1; }
line=0
while read -r phrase; do
    line=$((line + 1))
    found=$(grep "^linha $line: " <<<"$report" | sed -e 's/.* | frases: //' -e 's/ | familia: .*//')
    [[ ", $found, " == *", $phrase, "* ]] || { echo "phrase '$phrase' not found on line $line:"; echo "$report"; exit 1; }
done <<<"$phrases"
echo "release zip as expected, $count crash rules and $phraseCount phrases found"
