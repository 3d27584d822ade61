#!/usr/bin/env bash
# What monitoring costs under Wine, measured against a bare window. In the
# project's Wine prefix, side by side: the stand-in FiveM (launcher and game,
# the game showing a 1280x720 window), vrq.exe monitoring it with automatic
# reconnection (started through its window by bench/wine/cpu_driver_win.cpp),
# and a bare Win32 window with a 250 ms timer (bench/wine/bare_window_win.cpp).
# After SECONDS of monitoring it prints each process's user+system CPU time
# from /proc/<pid>/stat (ended threads included), the ratio of vrq.exe to the bare window and each
# resident set (VmRSS); then the start-up of vrq.exe to its visible main window
# against the bare window's, medians of RUNS alternated runs.
# Usage: bench/wine-cpu.sh [SECONDS (180)] [RUNS (9)]
#   VRQ_EXE=/path/to/vrq.exe measures another build of vrq.exe (its logo.png is
#   taken from beside it when there is one).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
runs="${2:-9}"

[ -f build/windows/CMakeCache.txt ] || cmake --preset windows >/dev/null
cmake --build --preset windows -j "${JOBS:-4}" --target vrq fake_fivem bare_window cpu_driver >/dev/null
vrq_exe="${VRQ_EXE:-$(pwd)/build/windows/vrq.exe}"

stage="$(pwd)/build/wine-cpu"
rm -rf "$stage"
mkdir -p "$stage/vrq" "$stage/fivem" "$stage/bare" "$stage/data" "$stage/startup-data"
cp "$vrq_exe" "$stage/vrq/vrq.exe"
logo="$(dirname "$vrq_exe")/logo.png"
[ -f "$logo" ] || logo=res/logo.png
cp "$logo" "$stage/vrq/logo.png"
cp build/windows/tools/fake-fivem/fake_fivem.exe "$stage/fivem/FiveM.exe"
cp build/windows/tools/fake-fivem/fake_fivem.exe "$stage/fivem/FiveM_b2699_GTAProcess.exe"
cp build/windows/bench/bare_window.exe "$stage/bare/bare_window.exe"

source scripts/wine-session.sh start
started=()
finish() {
    touch "$stage/data/stop"
    sleep 2
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    wine_session_stop
}
trap finish EXIT

wait_for() {  # file, text, seconds
    for _ in $(seq $(($3 * 10))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "timed out waiting for '$2' in $1" >&2
    return 1
}

# The Unix process of this prefix whose program is that file of the stage
# (Wine shows the Windows path, or the Unix path it was started with).
unix_pid() {
    local want
    want="$(echo "$1" | tr 'A-Z' 'a-z')"
    for dir in /proc/[0-9]*; do
        local exe
        exe="$({ tr '\0' '\n' <"$dir/cmdline"; } 2>/dev/null | head -1 | tr '\\' '/' | tr 'A-Z' 'a-z')" || continue
        case "$exe" in
            *"$want") { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
                { echo "${dir#/proc/}"; return 0; } ;;
        esac
    done
    return 1
}

# The prefix's own Wine server.
server_pid() {
    for pid in $(pgrep -x wineserver64 || true) $(pgrep -x wineserver || true); do
        { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$pid"; return 0; }
    done
    return 1
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

"$WINE64" "$stage/fivem/FiveM.exe" </dev/null >/dev/null 2>&1 &
started+=($!)
wait_for "$stage/fivem/started.txt" "^launcher " 60
echo "start-game" >>"$stage/fivem/launcher.commands"
wait_for "$stage/fivem/started.txt" "^game " 60
echo "window 1280 720 FiveM" >>"$stage/fivem/game.commands"
"$WINE64" "$stage/bare/bare_window.exe" </dev/null >/dev/null 2>&1 &
started+=($!)
"$WINE64" build/windows/bench/cpu_driver.exe monitor "$stage/vrq/vrq.exe" "$stage/data" </dev/null \
    >"$stage/driver.log" 2>&1 &
driver=$!
started+=($driver)
wait_for "$stage/data/ready" monitoring 180

names=(vrq.exe bare_window.exe FiveM.exe FiveM_b2699_GTAProcess.exe wineserver)
paths=("wine-cpu/vrq/vrq.exe" "wine-cpu/bare/bare_window.exe" "wine-cpu/fivem/FiveM.exe"
    "wine-cpu/fivem/FiveM_b2699_GTAProcess.exe")
pids=()
for path in "${paths[@]}"; do
    pid="$(unix_pid "$path")" || { echo "no process for $path" >&2; exit 1; }
    pids+=("$pid")
done
pids+=("$(server_pid)")

# A few seconds for the start of monitoring to settle, then the measured interval.
sleep 5
before=()
for pid in "${pids[@]}"; do before+=("$(cpu_ticks "$pid")"); done
start_ns=$(date +%s%N)
sleep "$seconds"
elapsed_ns=$(($(date +%s%N) - start_ns))
hz=$(getconf CLK_TCK)

echo "Monitoring a running FiveM under Wine for $seconds s ($(/usr/lib/wine/wine64 --version)):"
printf '  %-28s %10s %10s %10s\n' process "CPU (s)" "% of core" "RSS (MB)"
used=()
for i in "${!pids[@]}"; do
    ticks=$(($(cpu_ticks "${pids[$i]}") - ${before[$i]}))
    used+=("$ticks")
    awk -v n="${names[$i]}" -v t="$ticks" -v hz="$hz" -v ns="$elapsed_ns" -v rss="$(rss_kib "${pids[$i]}")" \
        'BEGIN { printf "  %-28s %10.2f %10.3f %10.1f\n", n, t / hz, 100 * t / hz / (ns / 1e9), rss / 1024 }'
done
awk -v v="${used[0]}" -v b="${used[1]}" -v hz="$hz" 'BEGIN {
    if (b > 0) printf "  vrq.exe / bare window CPU: %.2fx (clock ticks of 1/%d s: %d against %d)\n", v / b, hz, v, b
    else printf "  vrq.exe / bare window CPU: the bare window used under one clock tick\n" }'
echo "  (the Wine server is shared by every program of the prefix)"

touch "$stage/data/stop"
wait "$driver" || echo "the driver did not close vrq.exe cleanly" >&2

echo
echo "Start-up to the visible main window, $runs alternated runs each:"
"$WINE64" build/windows/bench/cpu_driver.exe startup "$stage/vrq/vrq.exe" "$stage/bare/bare_window.exe" \
    "$stage/startup-data" "$runs" </dev/null 2>&1 | tr -d '\r' | sed 's/^/  /'
