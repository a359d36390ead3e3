#!/usr/bin/env bash
# The Windows window's longest stall while it checks 100,000 entries (check-stall.exe under Wine on a
# virtual display), with the first 2,000 entries served by check-fleet.exe (also under Wine, mixed as
# the fleet mixes them) and the rest refusing. Run from the Windows leg's build folder after
# scripts/test-windows.sh prepared a prefix, in a loopback-only network namespace:
#   VELTRANE_WINEPREFIX=... bash bench/win32/check-stall.sh build-win [ENTRIES] [SERVED]
set -u -o pipefail
build=$(cd "$1" && pwd)
entries=${2:-100000}
served=${3:-2000}
root=$(cd "$(dirname "$0")/../.." && pwd)
wine="$root/tests/support/run-wine.sh"
driver=/dev/null probe=/dev/null
source "$root/tests/win32/wine-window-env.sh"
fleet=
cleanup_hooks+=('[[ -n $fleet ]] && kill $fleet 2>/dev/null')
mkfifo "$work/fleet.in"
"$wine" "$build/check-fleet.exe" serve "$served" "$work/fleet.txt" "$work/fleet.truth" 300 61 \
    <"$work/fleet.in" >"$work/fleet.out" 2>&1 &
fleet=$!
exec 3>"$work/fleet.in"
for _ in $(seq 600); do grep -q ready "$work/fleet.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/fleet.out" || { echo "the fleet did not start: $(cat "$work/fleet.out")" >&2; exit 1; }
"$wine" "$build/check-stall.exe" "$entries" | tr -d '\r'
