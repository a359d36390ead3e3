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

# A display of its own: the server picks a number no other server holds and says which, so that
# tests started at the same moment never share one (a test ending takes its display down).
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
display=$(tr -dc '0-9' <"$work/display")
[[ -n "$display" ]] || { echo "the virtual display did not start" >&2; exit 1; }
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

# A command that must succeed within SECONDS (tried every half second): the window takes a posted
# command in its own time.
wait_until() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 2))); do
        "$@" && return 0
        sleep 0.5
    done
    return 1
}
run_value_is() { [[ $(drive run-value "$1") == "$2" ]]; }
start() {
    "$wine" "$work/Veltrane.exe" >>"$work/veltrane.log" 2>&1 &
    veltrane=$!
}
finish() {
    if ((failures)); then
        # What the program said (a crash's report, say).
        [[ -s "$work/veltrane.log" ]] && tail -n 40 "$work/veltrane.log" >&2
        echo "$1: $failures failure(s)" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}
# What the test does next, with the time, so that a test that ran out of time shows where.
step() { echo "-- $1 ($SECONDS s)"; }
