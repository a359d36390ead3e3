#!/usr/bin/env bash
# Installs the Debian packages Veltrane needs, and only those missing.
#   deps.sh run   what building the program and running its window need (scripts/run.sh)
#   deps.sh test  that and what the tests, the Windows leg and the package check need (scripts/test.sh)
set -euo pipefail

# Building and running the window.
run_packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-webengine-dev qt6-image-formats-plugins libgl-dev
    libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas dconf-gsettings-backend
    libboost-dev
    libxcb1-dev # the frame a window manager announces for a centred dialog
    xvfb xauth dbus-daemon x11-utils imagemagick fonts-dejavu-core fonts-liberation2
    fonts-wine # Tahoma's metrics for the buttons' captions
)

# Only the tests, benchmarks, the Windows leg and the package check use these.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    gawk iproute2
    clang libclang-rt-14-dev
    wine64 g++-mingw-w64-x86-64-posix googletest
    nsis # the Windows installer (makensis), tried under Wine
    trayer
    libkf5config-bin # kreadconfig5: KDE's own reader of kioslaverc, for the KDE store's tests
    python3 # the tests' loopback page server (python3 -m http.server)
    openbox wmctrl # a real window manager for the centring and close box system tests
    curl jq # the health check's tests (the judge read back) and benchmark (curl -x as the yardstick)
    dpkg-dev help2man lintian appstream # the Debian package: shlibdeps, man page, its checks
)

case "${1:-run}" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: deps.sh [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi
if ((EUID != 0)); then
    echo "Veltrane needs these Debian packages: ${missing[*]}" >&2
    echo "Run this script as root, or install them with apt-get." >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
