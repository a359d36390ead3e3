#!/usr/bin/env bash
# Builds Veltrane and runs every test. Each test gets its own throw-away home and the offscreen
# platform; the session bus the KDE store signals on is started here when there is none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "No session bus: running the tests inside dbus-run-session."
    exec dbus-run-session -- ctest --output-on-failure -j2 "$@"
fi
exec ctest --output-on-failure -j2 "$@"
