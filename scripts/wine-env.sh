# Sourced: the project's own Wine prefix and virtual display, shared by the
# scripts and by CTest's emulator.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINE_ROOT="${WINE_ROOT:-$repo_root/build/wine}"
export WINEPREFIX="${WINEPREFIX:-$WINE_ROOT/prefix}"
export WINEARCH=win64
# Wine names Unix files in the locale's character set: without UTF-8 a folder
# such as "São Paulo" cannot be created.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
    *UTF-8* | *utf8* | *UTF8* | *utf-8*) ;;
    *) export LC_ALL=C.UTF-8 ;;
esac
export WINEDEBUG="${WINEDEBUG:--all}"
# No offers to download Mono or Gecko.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The first display number tried for the session's virtual display.
export WINE_DISPLAY="${WINE_DISPLAY:-:91}"
# The virtual display of a running session, for programs started outside it.
if [ -z "${DISPLAY:-}" ] && [ -f "$WINE_ROOT/xvfb.display" ]; then
    export DISPLAY="$(cat "$WINE_ROOT/xvfb.display")"
fi
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
