#!/usr/bin/env bash
# The Windows leg: cross-builds the Qt-free set (core, stores, veltrane-proxy and their tests) with
# mingw-w64 into build-win/, prepares a throw-away Wine prefix (no network, no display, no Mono or
# Gecko), and runs that build's tests under Wine with ctest. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-win"
bash "$root/scripts/deps.sh" test

wine_tool() { # the wine64 loader or wineserver64, which Debian keeps off the PATH
    command -v "$1" 2>/dev/null || dpkg -L wine64 2>/dev/null | grep -m1 "/$1\$" || true
}
wine=$(wine_tool wine64)
wineserver=$(wine_tool wineserver64)
if [[ -z "$wine" ]] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "Windows tests skipped: wine64 or the mingw-w64 compiler is not installed (scripts/deps.sh installs both on Debian)."
    exit 0
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DVELTRANE_WITH_QT=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-wine.XXXXXX")
cleanup() {
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
export VELTRANE_WINEPREFIX="$prefix"
echo "Preparing a throw-away Wine prefix in $prefix"
if ! WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
    timeout 300 "$wine" wineboot -i >/dev/null 2>&1; then
    echo "The Wine prefix could not be prepared (wineboot failed or took over 5 minutes)." >&2
    exit 1
fi
# The wine server writes the new prefix's registry to disk when it ends: tests that copy the prefix
# (the window's, which runs on a display and a wine server of its own) must find it there.
WINEPREFIX="$prefix" timeout 60 "$wineserver" -w || true
cd "$build"
ctest --output-on-failure -j2 "$@"
