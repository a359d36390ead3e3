#!/usr/bin/env bash
# Builds Veltrane and starts it. Where there is no display, it starts a virtual one (Xvfb) and a
# session bus, leaves a screenshot of the window in build/screenshot.png, and ends the program
# through its normal shutdown. Set VELTRANE_KEEP_RUNNING=1 to keep it running there instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$root/build/Veltrane"

run_program() {
    if ((EUID == 0)); then
        # The browser engine's sandbox refuses to run as root.
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
    if [[ "${VELTRANE_VIRTUAL_DISPLAY:-0}" != 1 || "${VELTRANE_KEEP_RUNNING:-0}" == 1 ]]; then
        exec "$exe"
    fi
    "$exe" &
    local pid=$! shot="$root/build/screenshot.png"
    for _ in $(seq 1 60); do
        if xwininfo -root -tree 2>/dev/null | grep -q '"Veltrane - Anonymous Web Surfing"'; then
            break
        fi
        sleep 0.5
    done
    sleep 3 # let the window finish painting
    import -window root "$shot"
    echo "Screenshot of the window: $shot"
    echo "Ending Veltrane (it turns the proxy off and saves the list)."
    kill -TERM "$pid"
    wait "$pid" || true
}

if [[ "${1:-}" == --inner ]]; then
    run_program
    exit
fi

bash "$root/scripts/build.sh" --program --target Veltrane

xvfb_pid=
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    n=99
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
    echo "No display: starting Veltrane on a virtual display (Xvfb :$n, 1280x800)."
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    export DISPLAY=":$n" VELTRANE_VIRTUAL_DISPLAY=1
fi

if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "No session bus: starting one with dbus-run-session."
    dbus-run-session -- bash "$0" --inner
else
    bash "$0" --inner
fi
