# Sourced by the tests that drive Veltrane.exe under Wine: a copy of the prepared Wine prefix with
# its own wine server, a virtual display of its own, and helpers to drive the window and read
# WinINet back. Expects `driver`, `probe` and `wine` (run-wine.sh) to be set; sets `work`.
failures=0
ids="$(dirname "${BASH_SOURCE[0]}")/../../src/win32/ControlIds.h"
id() { awk -v name="$1" '$1 == "#define" && $2 == name { print $3 }' "$ids"; }
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-window.XXXXXX")
display=
xvfb=
wineserver=$(command -v wineserver64 || dpkg -L wine64 2>/dev/null | grep -m1 '/wineserver64$')
cleanup_hooks=()
cleanup() {
    local hook
    for hook in "${cleanup_hooks[@]}"; do eval "$hook"; done
    [[ -n "${veltrane:-}" ]] && kill "$veltrane" 2>/dev/null
    WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM
cp -a "$VELTRANE_WINEPREFIX" "$work/prefix" || { echo "the Wine prefix could not be copied" >&2; exit 1; }
export VELTRANE_WINEPREFIX="$work/prefix"
# The user's folders in the prefix.
user_folder=$(find "$work/prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
appdata="$user_folder/AppData/Roaming"
localappdata="$user_folder/AppData/Local"

# A display number no other server holds.
for n in $(seq 150 199); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || { echo "no free display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
export VELTRANE_DISPLAY=":$display"

drive() { "$wine" "$driver" "$@" | tr -d '\r'; }
held() { "$wine" "$probe" | tr -d '\r'; }
# Waits up to $2 tenths of a second for process $1 to end (a zombie has ended).
wait_end() {
    for _ in $(seq "$2"); do
        [[ -e /proc/$1 && $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]] || return 0
        sleep 0.1
    done
    return 1
}
wait_for() { # a condition on WinINet, tried for up to 20 s
    local want=$1 state
    for _ in $(seq 40); do
        state=$(held)
        grep -qx "$want" <<<"$state" && return 0
        sleep 0.5
    done
    echo "$state"
    return 1
}
# A command whose output must become TEXT within SECONDS (polled every half second).
wait_text() {
    local want=$1 seconds=$2 got
    shift 2
    for _ in $(seq $((seconds * 2))); do
        got=$("$@")
        [[ $got == "$want" ]] && return 0
        sleep 0.5
    done
    echo "$got"
    return 1
}

start() {
    "$wine" "$work/Veltrane.exe" >/dev/null 2>&1 &
    veltrane=$!
}
finish() {
    if ((failures)); then
        echo "$1: $failures failure(s)" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}
# What the test does next, with the time, so that a test that ran out of time shows where.
step() { echo "-- $1 ($SECONDS s)"; }
