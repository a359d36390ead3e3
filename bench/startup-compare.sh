#!/usr/bin/env bash
# Start-up side by side: from process start to the main window mapped on screen, for Veltrane and for
# a bare Qt WebEngine window showing a local page, on a virtual display (Xvfb) of its own.
# Usage: bench/startup-compare.sh [BUILD_DIR] [RUNS]    (defaults: build, 9)
# Prints each median and the ratio Veltrane / bare; the goal is a ratio of at most 1.25.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-9}
for tool in Xvfb xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install xvfb x11-utils)" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-startup.XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number, so no other server can take it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
n=$(tr -d '[:space:]' <"$scratch/display")
[[ -n "$n" ]] || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
for _ in $(seq 1 100); do DISPLAY=":$n" xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1 # a fresh server refused the first client now and then

# Veltrane runs in a throw-away home with its pages on a closed loopback port and the GNOME proxy
# settings in a keyfile there, from a folder of its own (its backup file lands there).
mkdir -p "$scratch/home" "$scratch/config/Veltrane" "$scratch/runtime" "$scratch/program"
chmod 700 "$scratch/runtime"
printf '[WebAddresses]\nCounterPageHost=127.0.0.1:9\nProductPageHost=127.0.0.1:9\n' \
    >"$scratch/config/Veltrane/Veltrane.ini"
cp "$build/Veltrane" "$scratch/program/Veltrane"
export DISPLAY=":$n" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 GSETTINGS_BACKEND=keyfile
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP

# Milliseconds from the start of the program until a viewable window of that title exists; nothing
# when the program ended first (another program's virtual display can get in the way now and then).
time_once() {
    local title=$1
    shift
    local start end pid
    start=$(date +%s%N)
    "$@" >"$scratch/last-run.log" 2>&1 &
    pid=$!
    until xwininfo -name "$title" 2>/dev/null | grep -q 'IsViewable'; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
            return 0
        fi
        sleep 0.005
    done
    end=$(date +%s%N)
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000000))
}

time_to_window() {
    local ms
    for _ in 1 2 3; do
        ms=$(time_once "$@")
        if [[ -n "$ms" ]]; then
            echo "$ms"
            return
        fi
        sleep 1
    done
    echo "$2 ended before its window showed, three times:" >&2
    tail -5 "$scratch/last-run.log" >&2
    exit 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bare=() veltrane=()
time_to_window "Bare WebEngine Window" "$build/bare-webengine-window" >/dev/null # warm the file cache
for _ in $(seq 1 "$runs"); do
    bare+=("$(time_to_window "Bare WebEngine Window" "$build/bare-webengine-window")")
    veltrane+=("$(time_to_window "Veltrane - Anonymous Web Surfing" "$scratch/program/Veltrane")")
done
b=$(printf '%s\n' "${bare[@]}" | median)
v=$(printf '%s\n' "${veltrane[@]}" | median)
echo "bare WebEngine window: ${bare[*]} ms (median $b ms)"
echo "Veltrane main window:  ${veltrane[*]} ms (median $v ms)"
awk -v v="$v" -v b="$b" 'BEGIN { r = v / b; printf "ratio %.2f (goal: at most 1.25) %s\n", r, (r <= 1.25 ? "MET" : "MISSED") }'
