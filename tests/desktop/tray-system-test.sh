#!/usr/bin/env bash
# Runs a test program on a virtual X display that has a real notification area (trayer), so the
# tray icon is embedded and its balloon shown as on a desktop. Skipped where Xvfb or trayer is missing.
set -euo pipefail
program=$1
shift
source "$(dirname "$0")/../support/virtual-display.sh"
require_tools "the tray system test" Xvfb trayer xwininfo
start_virtual_display tray

trayer --edge top --align right --widthtype pixel --width 160 --heighttype pixel --height 28 \
    --transparent false --tint 0x303030 --SetDockType true >"$work/trayer.log" 2>&1 &
pids+=($!)

export QT_QPA_PLATFORM=xcb
"$program" "$@"
