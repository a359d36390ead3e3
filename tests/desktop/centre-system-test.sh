#!/usr/bin/env bash
# Runs a test program on a virtual X display managed by a real window manager (openbox), which frames
# each window after the program placed it, as a desktop does. Skipped where Xvfb or openbox is missing.
set -euo pipefail
program=$1
shift
source "$(dirname "$0")/../support/virtual-display.sh"
require_tools "the centring system test" Xvfb openbox xprop xwininfo
start_virtual_display centre
start_window_manager

export QT_QPA_PLATFORM=xcb
"$program" "$@"
