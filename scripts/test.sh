#!/usr/bin/env bash
# Builds Veltrane and runs every test. Each test gets its own throw-away home and the offscreen
# platform; the session bus the KDE store signals on is started here when there is none. Then the
# Windows leg: the Qt-free set cross-built with mingw-w64 and its tests run under Wine
# (scripts/test-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
status=0
if ((EUID == 0)) && command -v unshare >/dev/null && command -v ip >/dev/null &&
    unshare -n true 2>/dev/null; then
    # A network of their own with only loopback: no test can reach past this machine, whatever a
    # page or a proxy setting of a test names. A bus of their own too (an outside bus may not be
    # reachable from the new network).
    echo "Running the tests in a network namespace of their own (loopback only), with their own session bus."
    unshare -n bash -c 'ip link set lo up && exec dbus-run-session -- ctest --output-on-failure -j2 "$@"' \
        _ "$@" || status=$?
elif [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "No session bus: running the tests inside dbus-run-session."
    dbus-run-session -- ctest --output-on-failure -j2 "$@" || status=$?
else
    ctest --output-on-failure -j2 "$@" || status=$?
fi
echo "Windows leg (mingw-w64 build, tests under Wine):"
bash "$root/scripts/test-windows.sh" "$@" || status=$?
exit "$status"
