# Sourced by the system tests that need a real X display: a virtual one (Xvfb) in a folder of its own,
# and whatever the test starts on it (recorded in `pids`), all ended when the test's shell exits.

# Exits with 77 (skipped) when one of the tools is missing.
#   require_tools "the tray system test" Xvfb trayer xwininfo
require_tools() {
    local what=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is missing: $what is skipped (scripts/deps.sh test installs it)."
            exit 77
        fi
    done
}

# Makes `work`, starts Xvfb there and exports its DISPLAY.
#   start_virtual_display tray
start_virtual_display() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-$1.XXXXXX")
    pids=()
    trap end_virtual_display EXIT
    # Xvfb picks a free display itself and writes its number, so parallel runs do not collide.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    [[ -s "$work/display" ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts a real window manager (openbox) on the display, which frames and closes windows as a
# desktop's does; returns once it manages the display (its own settings stay in the throw-away home).
start_window_manager() {
    # The display answers before anything is started on it.
    for _ in $(seq 1 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
    # Managing once it names itself on the root window; a second start if the first one gave up.
    local attempt wm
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
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

end_virtual_display() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
