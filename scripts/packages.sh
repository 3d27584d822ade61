# Sourced: installs the Debian packages the builds and tests need, when missing.
# chromium and Node run the panel tests; clang and its runtimes (libFuzzer) the
# fuzz targets.
VRQ_PACKAGES=(cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev python3 openssl
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 xvfb xdotool imagemagick x11-utils
    chromium clang libclang-rt-dev)

ensure_packages() {
    local missing=()
    for p in "${VRQ_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    # Node may come from elsewhere than Debian (with npm inside); Debian's only when there is none.
    command -v npm >/dev/null || missing+=(nodejs npm)
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update
    # Recommends stay on: libwine recommends the TLS library and Wine's fonts.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}
