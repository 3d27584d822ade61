#!/usr/bin/env bash
# vrq-scan over small logs: the exact report with the crash rules, with the
# phrase book (a UTF-8, an ISO-8859-1 and a capitalised line, and a line
# decided by each of the book's own rules), and the errors for missing input
# and for rules or phrases over VRQ's cap.
# Usage: scan_test.sh VRQ_SCAN
set -euo pipefail
scan="$1"
here="$(cd "$(dirname "$0")" && pwd)"
expected='regras: 1
frases: 0
linha 1: None | catalogo:  | frases:  | regra:  | familia:  | regras: 
linha 2: RestartConfirmed | catalogo: disconnected by server, server restarting | frases:  | regra:  | familia: Desconexao do servidor / txAdmin | regras: 
linha 3: None | catalogo:  | frases:  | regra:  | familia: Crash GTA V (relatorio de falha) | regras: crash hash
linha 4: Punishment | catalogo: disconnected:, you have been kicked, kicked | frases:  | regra:  | familia:  | regras: 
bloco 1 (bytes 0-144): Punishment -> suspender: Indicio explicito de punicao administrativa.'
actual=$("$scan" --rules "$here/crashes.tsv" "$here/sample.log")
[ "$actual" = "$expected" ] || { echo "unexpected report:"; echo "$actual"; exit 1; }
actual=$("$scan" --rules "$here/crashes.tsv" - <"$here/sample.log")
[ "$actual" = "$expected" ] || { echo "stdin gives another report:"; echo "$actual"; exit 1; }
expected='regras: 0
frases: 6
linha 1: RestartConfirmed | catalogo: disconnected by server | frases: Servidor desligando | regra:  | familia: Desconexao do servidor / txAdmin | regras: 
linha 2: Punishment | catalogo: banido | frases: Você foi banido | regra:  | familia:  | regras: 
linha 3: Punishment | catalogo: banido | frases: Você foi banido | regra:  | familia:  | regras: 
linha 4: Punishment | catalogo: voce foi banido, banido | frases: Você foi banido | regra:  | familia:  | regras: 
linha 5: ConnectionError | catalogo: connection rejected | frases: Failed handshake to server | regra: queda de rede | familia: Conexao rejeitada / erro inesperado | regras: 
linha 6: RestartConfirmed | catalogo: disconnected by server, kicked | frases: All players kicked, Server restart | regra: kick de todos | familia: Desconexao do servidor / txAdmin | regras: 
linha 7: RestartConfirmed | catalogo: disconnected by server, you have been kicked, kicked | frases: You have been kicked:, Server restart | regra: kick pelo restart | familia: Desconexao do servidor / txAdmin | regras: 
linha 8: Punishment | catalogo: disconnected by server, you have been kicked, kicked | frases: You have been kicked: | regra:  | familia: Desconexao do servidor / txAdmin | regras: 
bloco 1 (bytes 0-476): Punishment -> suspender: Indicio explicito de punicao administrativa.'
actual=$("$scan" --phrases "$here/frases.tsv" "$here/phrases.log")
[ "$actual" = "$expected" ] || { echo "unexpected report with phrases:"; echo "$actual"; exit 1; }
for missing in "$here/missing.log" "--rules $here/missing.tsv -" "--phrases $here/missing.tsv -"; do
    rc=0
    # shellcheck disable=SC2086
    "$scan" $missing </dev/null 2>/dev/null || rc=$?
    [ "$rc" -eq 2 ] || { echo "missing input ($missing) gave exit code $rc"; exit 1; }
done
# Rules or phrases larger than VRQ reads (1 MiB) are refused the same way.
big="$(mktemp)"
trap 'rm -f "$big"' EXIT
head -c 1048577 /dev/zero | tr '\0' '\n' >"$big"
for option in --rules --phrases; do
    rc=0
    message=$("$scan" "$option" "$big" - </dev/null 2>&1 >/dev/null) || rc=$?
    [ "$rc" -eq 2 ] || { echo "$option over the cap gave exit code $rc"; exit 1; }
    [[ "$message" == *"tem 1048577 bytes, acima do limite de 1048576 bytes que o VRQ le" ]] ||
        { echo "$option over the cap said: $message"; exit 1; }
done
echo "vrq-scan report as expected"
