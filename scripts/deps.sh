#!/usr/bin/env bash
# Installs the Debian packages that Veltrane's build, run and tests need, and only when one is missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-webengine-dev qt6-image-formats-plugins libgl-dev
    libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas dconf-gsettings-backend
    libboost-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth dbus-daemon x11-utils imagemagick fonts-dejavu-core fonts-liberation2
    fonts-wine
    gawk iproute2
    clang libclang-rt-14-dev
    wine64 g++-mingw-w64-x86-64-posix googletest
    trayer
    libkf5config-bin # kreadconfig5: KDE's own reader of kioslaverc, for the KDE store's tests
    python3 # the tests' loopback page server (python3 -m http.server)
)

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
