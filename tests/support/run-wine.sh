#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in the prefix that scripts/test-windows.sh
# prepared (VELTRANE_WINEPREFIX): no Mono or Gecko prompts, no debug chatter, no display unless the
# test names one (VELTRANE_DISPLAY).
set -u
if [[ -z "${VELTRANE_WINEPREFIX:-}" || ! -d "${VELTRANE_WINEPREFIX}" ]]; then
    echo "run-wine.sh: no prepared Wine prefix (run the tests through scripts/test-windows.sh)" >&2
    exit 1
fi
wine=$(command -v wine64 || true)
[[ -n "$wine" ]] || wine=$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$' || true)
if [[ -z "$wine" ]]; then
    echo "run-wine.sh: wine64 is not installed" >&2
    exit 1
fi
export WINEPREFIX="$VELTRANE_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# A test that shows windows names its virtual display.
[[ -n "${VELTRANE_DISPLAY:-}" ]] && export DISPLAY="$VELTRANE_DISPLAY"
exec "$wine" "$@"
