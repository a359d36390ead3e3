#!/usr/bin/env bash
# Figures for Veltrane.exe under Wine on a virtual display, side by side with their yardsticks:
#   1. start to window shown, Veltrane.exe against a bare Win32 window hosting a WebBrowser control;
#   2. a list of 1,000,000 entries: start to all of it shown in the list, beside the core's read and
#      de-duplication of the same file in a process of its own (list-read.exe); the list's share is
#      that time less the start to the window shown with an empty list.
# Run from the Windows leg's build folder after scripts/test-windows.sh prepared a prefix:
#   VELTRANE_WINEPREFIX=... bash bench/win32/window-figures.sh build-win [runs]
set -u -o pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
root=$(cd "$(dirname "$0")/../.." && pwd)
wine="$root/tests/support/run-wine.sh"
driver="$build/veltrane-driver.exe" probe="$build/wininet-probe.exe"
source "$root/tests/win32/wine-window-env.sh"
# The wine server and its desktop stay up between runs, as they would on a desktop.
held >/dev/null

now() { date +%s%N; }
# Milliseconds from launching $1 (in folder $2) until the driver's wait ($3...) succeeds.
timed_start() {
    local program=$1 folder=$2
    shift 2
    local start end pid
    start=$(now)
    "$wine" "$folder/$(basename "$program")" >/dev/null 2>&1 &
    pid=$!
    drive "$@" >/dev/null || echo "wait failed" >&2
    end=$(now)
    echo $(((end - start) / 1000000))
    if [[ $(basename "$program") == Veltrane.exe ]]; then
        drive command 2004 >/dev/null # File menu Exit
    else
        kill "$pid" 2>/dev/null
    fi
    wait_end "$pid" 600
    wait "$pid" 2>/dev/null
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

mkdir -p "$work/app" "$work/big"
cp "$build/Veltrane.exe" "$build/bare-webbrowser-window.exe" "$work/app/"
cp "$build/Veltrane.exe" "$work/big/"
: >"$work/app/proxy_backup.txt"
# A million different entries.
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "10.%d.%d.%d:%d\r\n", int(i / 62500) + 1, int(i / 250) % 250 + 1, i % 250 + 1, 1000 + i % 50000 }' \
    >"$work/big.txt"

bare=() veltrane=() big=() core=()
for _ in $(seq "$runs"); do
    bare+=("$(timed_start bare-webbrowser-window.exe "$work/app" wait-class VeltraneBareBench 60000)")
    veltrane+=("$(timed_start Veltrane.exe "$work/app" wait-window 60000)")
    cp "$work/big.txt" "$work/big/proxy_backup.txt"
    big+=("$(timed_start Veltrane.exe "$work/big" wait-count 1000000 120000)")
    core+=("$("$wine" "$build/list-read.exe" "Z:$(tr / '\\' <<<"$work/big.txt")" | tr -d '\r' |
        sed -n 's/.* in \([0-9.]*\) ms/\1/p')")
done
b=$(printf '%s\n' "${bare[@]}" | median)
v=$(printf '%s\n' "${veltrane[@]}" | median)
g=$(printf '%s\n' "${big[@]}" | median)
c=$(printf '%s\n' "${core[@]}" | median)
echo "start to window shown (median of $runs, ms): bare WebBrowser window $b, Veltrane.exe $v, ratio $(awk -v a="$v" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
echo "1,000,000 entries (median of $runs, ms): start to the list shown $g (the list's share $((g - v)) beyond the window with an empty list); core read + de-duplication $c; whole / core $(awk -v a="$g" -v b="$c" 'BEGIN { printf "%.2f", a / b }'), share / core $(awk -v a="$((g - v))" -v b="$c" 'BEGIN { printf "%.2f", a / b }')"
