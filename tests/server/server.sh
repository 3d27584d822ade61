#!/usr/bin/env bash
# server.sh start DIR: makes a throw-away CA and a certificate for localhost signed by it,
# then starts https_server.py detached on 127.0.0.1 with its records in DIR, and returns
# once the server's port is in DIR/port.
# server.sh stop DIR: ends the server that "start" left running for DIR.
#
# The CA's key is deleted as soon as the server certificate is signed: a test that trusts
# ca.der trusts that one certificate and nothing else. ca.der is the CA in the DER form
# that the Windows certificate store takes.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
command="$1"
dir="$2"
[ -n "$dir" ] || usage
trap 'echo "server.sh $command: failed; see $dir/openssl.log and $dir/server.log" >&2' ERR

# A process that has ended but was not reaped yet (the server's parent is init) has ended.
alive() {
    [ -f "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

# The pid of DIR's server when it runs; a pid since reused by another program does not count.
running_pid() {
    local pid
    [ -f "$dir/server.pid" ] || return 1
    pid=$(cat "$dir/server.pid")
    [[ "$pid" =~ ^[0-9]+$ ]] && alive "$pid" || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "https_server.py" || return 1
    echo "$pid"
}

stop_server() {
    local pid
    if pid=$(running_pid); then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            alive "$pid" || break
            sleep 0.1
        done
        alive "$pid" && kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/server.pid" "$dir/port"
}

make_certificates() {
    local log="$dir/openssl.log"
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 \
        -subj "/CN=VRQ loopback test CA" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$dir/ca.key" -out "$dir/ca.pem" >>"$log" 2>&1
    openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=localhost" \
        -keyout "$dir/server.key" -out "$dir/server.csr" >>"$log" 2>&1
    cat >"$dir/server.ext" <<'EOF'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1
EOF
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
        -set_serial "0x$(openssl rand -hex 8)" -days 2 -sha256 -extfile "$dir/server.ext" \
        -out "$dir/server.pem" >>"$log" 2>&1
    openssl x509 -in "$dir/ca.pem" -outform DER -out "$dir/ca.der"
    rm -f "$dir/ca.key" "$dir/server.csr"
}

start_server() {
    stop_server
    mkdir -p "$dir"
    # Records of an earlier run would be taken for this run's.
    rm -rf "$dir/requests" "$dir/connections" "$dir/release"
    rm -f "$dir"/ca.* "$dir"/server.* "$dir/openssl.log"
    make_certificates
    # Detached, with no descriptor of the caller's: CTest waits for its pipes to close.
    setsid python3 "$here/https_server.py" "$dir" </dev/null >"$dir/server.log" 2>&1 &
    for _ in $(seq 150); do
        [ -f "$dir/port" ] && { echo "HTTPS test server on localhost:$(cat "$dir/port"), records in $dir"; return 0; }
        sleep 0.1
    done
    echo "the HTTPS test server did not start:" >&2
    cat "$dir/server.log" >&2
    stop_server
    return 1
}

case "$command" in
    start) start_server ;;
    stop) stop_server ;;
    *) usage ;;
esac
