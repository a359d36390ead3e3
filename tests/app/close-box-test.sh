#!/usr/bin/env bash
# Runs a test program on a virtual X display managed by a real window manager (openbox), whose
# close requests the program asks for with wmctrl. Skipped where one of the tools is missing.
set -euo pipefail
program=$1
shift
source "$(dirname "$0")/../support/virtual-display.sh"
require_tools "the close box system test" Xvfb openbox xprop wmctrl
start_virtual_display closebox
start_window_manager

export QT_QPA_PLATFORM=xcb
"$program" "$@"
