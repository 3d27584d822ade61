#!/usr/bin/env bash
# vrq-scan over a small log: the exact report, and the error for missing input.
# Usage: scan_test.sh VRQ_SCAN
set -euo pipefail
scan="$1"
here="$(cd "$(dirname "$0")" && pwd)"
expected='regras: 1
linha 1: None | familia:  | regras: 
linha 2: RestartConfirmed | familia: Desconexao do servidor / txAdmin | regras: 
linha 3: None | familia: Crash GTA V (relatorio de falha) | regras: crash hash
linha 4: Punishment | familia:  | regras: 
bloco 1 (bytes 0-144): Punishment -> suspender: Indicio explicito de punicao administrativa.'
actual=$("$scan" --rules "$here/crashes.tsv" "$here/sample.log")
[ "$actual" = "$expected" ] || { echo "unexpected report:"; echo "$actual"; exit 1; }
actual=$("$scan" --rules "$here/crashes.tsv" - <"$here/sample.log")
[ "$actual" = "$expected" ] || { echo "stdin gives another report:"; echo "$actual"; exit 1; }
rc=0
"$scan" "$here/missing.log" 2>/dev/null || rc=$?
[ "$rc" -eq 2 ] || { echo "missing input gave exit code $rc"; exit 1; }
echo "vrq-scan report as expected"
