#!/usr/bin/env bash
# Puts Debian's cpp-httplib, as the single header-only httplib.h, into DIR/include.
# The binary package ships the header split from its implementation (kept in a
# Linux shared library), which the Windows build cannot use; the source package
# holds the whole header with Debian's patches. apt fetches it with a source
# list and state of its own under DIR, so the machine's apt setup is not changed.
# Usage: scripts/cpp-httplib.sh DIR
set -euo pipefail
dir="$(mkdir -p "$1" && cd "$1" && pwd)"
[ -f "$dir/include/httplib.h" ] && exit 0

apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dir/include"
printf '%s\n' 'deb-src http://deb.debian.org/debian bookworm main' \
    'deb-src http://deb.debian.org/debian-security bookworm-security main' >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 ||
    { cat "$apt_dir/update.log" >&2; exit 1; }
rm -rf "$dir/source"
mkdir -p "$dir/source"
(cd "$dir/source" && apt-get "${apt_options[@]}" -q source cpp-httplib >"$apt_dir/source.log" 2>&1) ||
    { cat "$apt_dir/source.log" >&2; exit 1; }
header=$(find "$dir/source" -mindepth 2 -maxdepth 2 -name httplib.h | head -1)
[ -n "$header" ] || { echo "cpp-httplib: no httplib.h in the source package" >&2; exit 1; }
cp "$header" "$dir/include/httplib.h"
cp "$(dirname "$header")/LICENSE" "$dir/include/LICENSE.cpp-httplib"
