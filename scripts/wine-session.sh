#!/usr/bin/env bash
# Sourced with "start" or "stop": a virtual display (when none is set) and a
# persistent Wine server for the project's prefix. "start" creates the prefix on
# first use: Wine's own fonts copied in, crash dialog off, and unmanaged windows,
# so that Wine draws the Windows frame itself.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

# A display number whose X server is ours or free; other users' servers are left alone.
free_display() {
    local n="${WINE_DISPLAY#:}"
    while [ -f "/tmp/.X${n}-lock" ]; do
        local pid
        pid=$(tr -d ' ' <"/tmp/.X${n}-lock" 2>/dev/null)
        kill -0 "$pid" 2>/dev/null || { rm -f "/tmp/.X${n}-lock" "/tmp/.X11-unix/X${n}"; break; }
        n=$((n + 1))
    done
    echo ":$n"
}

wine_session_start() {
    mkdir -p "$WINE_ROOT" "$WINEPREFIX"
    if [ -f "$WINE_ROOT/xvfb.pid" ] && kill -0 "$(cat "$WINE_ROOT/xvfb.pid")" 2>/dev/null; then
        export DISPLAY="$(cat "$WINE_ROOT/xvfb.display")"
    elif [ -z "${DISPLAY:-}" ]; then
        local display
        display=$(free_display)
        Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$WINE_ROOT/xvfb.log" 2>&1 &
        echo $! >"$WINE_ROOT/xvfb.pid"
        echo "$display" >"$WINE_ROOT/xvfb.display"
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
        export DISPLAY="$display"
    fi
    "$WINESERVER" -p 2>/dev/null || true  # already running for this prefix: fine
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$WINE64" wineboot -i </dev/null >/dev/null 2>&1
    else
        "$WINE64" wineboot </dev/null >/dev/null 2>&1
    fi
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
}

wine_session_stop() {
    "$WINESERVER" -k 2>/dev/null || true
    if [ -f "$WINE_ROOT/xvfb.pid" ]; then
        kill "$(cat "$WINE_ROOT/xvfb.pid")" 2>/dev/null || true
        rm -f "$WINE_ROOT/xvfb.pid" "$WINE_ROOT/xvfb.display"
    fi
}

case "${1:-}" in
    start) wine_session_start ;;
    stop) wine_session_stop ;;
    *) echo "usage: source scripts/wine-session.sh start|stop" >&2; return 2 2>/dev/null || exit 2 ;;
esac
