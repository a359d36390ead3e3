#!/usr/bin/env bash
# Runs one test program in a throw-away home: nothing of the user's desktop is read or changed.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/state" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
export GSETTINGS_BACKEND=keyfile
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update --no-first-run"
export VELTRANE_TEST_SCRATCH="$scratch"
# The program's web pages point at a closed loopback port, under every name the tests run it by:
# no test reaches past this machine.
for name in Veltrane VeltraneTest VeltraneSystemTest; do
    mkdir -p "$scratch/config/$name"
    printf '[WebAddresses]\nCounterPageHost=127.0.0.1:9\nProductPageHost=127.0.0.1:9\n' \
        >"$scratch/config/$name/$name.ini"
done
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP VELTRANE_PROXY_STORE
"$@"
