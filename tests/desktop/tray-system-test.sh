#!/usr/bin/env bash
# Runs a test program on a virtual X display that has a real notification area (trayer), so the
# tray icon is embedded and its balloon shown as on a desktop. Skipped where Xvfb or trayer is missing.
set -euo pipefail
program=$1
shift
for tool in Xvfb trayer xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: the tray system test is skipped (scripts/deps.sh test installs it)."
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-tray.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number, so parallel runs do not collide.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

trayer --edge top --align right --widthtype pixel --width 160 --heighttype pixel --height 28 \
    --transparent false --tint 0x303030 --SetDockType true >"$work/trayer.log" 2>&1 &
pids+=($!)

export QT_QPA_PLATFORM=xcb
"$program" "$@"
