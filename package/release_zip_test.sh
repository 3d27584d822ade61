#!/usr/bin/env bash
# The release zip: exactly the files a player gets, each program with its
# version resource and without debug sections, the two window programs without
# a console, its vrq.exe, opened alone under Wine, serving its panel page
# through the vrq-panel.exe beside it until it is ended, and its vrq-scan.exe
# loading every example crash rule and every phrase of the phrase book and
# finding each in a FiveM log.
# Usage: release_zip_test.sh ZIP vrq-VERSION OBJDUMP
# The programs run under the project's Wine prefix, or directly in MSYS2 on
# Windows itself.
set -euo pipefail
zip="$(realpath "$1")"
folder="$2"
objdump="$3"
version="${folder#vrq-}"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected="$folder/
$folder/LEIA-ME.txt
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
    sections=$("$objdump" -h "$folder/$exe" | awk '$1 ~ /^[0-9]+$/ {print $2}')
    grep -q '^\.text$' <<<"$sections" || { echo "$exe: $objdump lists no .text section"; exit 1; }
    if grep -q '^\.debug' <<<"$sections"; then
        echo "$exe carries debug sections:" $(grep '^\.debug' <<<"$sections")
        exit 1
    fi
done

for exe in vrq.exe vrq-panel.exe; do
    headers=$("$objdump" -p "$folder/$exe")
    grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || { echo "$exe: not a GUI-subsystem program"; exit 1; }
done

# The panel's status line on the port; empty while nothing answers.
status_line() {
    { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 0
    printf 'GET /painel/cliente HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$1" >&3
    head -n1 <&3 | tr -d '\r'
    exec 3<&-
}
wait_for_status() {  # PORT EXPECTED: polls for up to 30 s
    for _ in $(seq 300); do
        [ "$(status_line "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir data
if [ -n "${MSYSTEM:-}" ]; then
    start=()
    run=()
    data_dir=$(cygpath -w "$work/data")
else
    source "$here/../scripts/wine-env.sh"
    start=("$WINE64")
    run=("$here/../scripts/wine-run.sh")
    data_dir="Z:${work//\//\\}\\data"
fi
VRQ_API_PORT=$port VRQ_DATA_DIR="$data_dir" "${start[@]}" "$folder/vrq.exe" </dev/null >wine.log 2>&1 &
vrq=$!
wait_for_status "$port" "HTTP/1.1 200 OK" || { echo "vrq.exe did not bring its panel server on port $port"; exit 1; }
grep -q "Servidor do painel iniciado pelo VRQ: vrq-panel.exe na porta $port." data/vrq.log ||
    { echo "no log line for the panel server:"; cat data/vrq.log; exit 1; }
kill -9 "$vrq"
wait "$vrq" 2>/dev/null || true
wait_for_status "$port" "" || { echo "vrq-panel.exe outlived the killed vrq.exe"; exit 1; }

# One log line per rule, in another letter case than the file.
patterns=$(grep -v -e '^#' -e '^$' "$here/crashes.tsv" | cut -f1)
tr '[:lower:]' '[:upper:]' <<<"$patterns" | sed 's/^/[  1234] falha: /' >client.log
report=$("${run[@]}" "$folder/vrq-scan.exe" --rules "$folder/crashes.tsv" client.log | tr -d '\r')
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
report=$("${run[@]}" "$folder/vrq-scan.exe" --phrases "$folder/frases.tsv" client.log | tr -d '\r')
phraseCount=$(wc -l <<<"$phrases")
grep -qx "frases: $phraseCount" <<<"$report" || { echo "not every phrase loaded:"; echo "$report"; exit 1; }
line=0
while read -r phrase; do
    line=$((line + 1))
    found=$(grep "^linha $line: " <<<"$report" | sed -e 's/.* | frases: //' -e 's/ | regra: .*//')
    [[ ", $found, " == *", $phrase, "* ]] || { echo "phrase '$phrase' not found on line $line:"; echo "$report"; exit 1; }
done <<<"$phrases"
echo "release zip as expected, $count crash rules and $phraseCount phrases found"
