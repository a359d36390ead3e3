#!/usr/bin/env bash
# Runs a test program on a virtual X display managed by a real window manager (openbox), which frames
# each window after the program placed it, as a desktop does. Skipped where Xvfb or openbox is missing.
set -euo pipefail
program=$1
shift
source "$(dirname "$0")/../support/virtual-display.sh"
require_tools "the centring system test" Xvfb openbox xprop xwininfo
start_virtual_display centre

# The display answers before anything is started on it.
for _ in $(seq 1 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done

# The window manager (its own settings stay in the throw-away home), managing once it names itself
# on the root window; a second start if the first one gave up.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2; do
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=($wm)
    for _ in $(seq 1 100); do
        wm_running && break
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    wm_running && break
done
wm_running || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }

export QT_QPA_PLATFORM=xcb
"$program" "$@"
