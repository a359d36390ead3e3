#!/usr/bin/env bash
# The layers stay apart: the core folders and the window logic include no Qt header and declare no
# Qt object, and the window logic includes no Windows header either (the platform's own calls belong
# to the core's platform files and to the front-ends). The Windows leg's build of the same sources
# proves the rest: it has no Qt to compile against.
# Usage: scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/src"
core=(proxy check import cli window)
failed=0
report() { # report WHAT: the lines grep found on standard input; fails when there are any
    local found
    found=$(cat)
    [[ -z "$found" ]] && return 0
    echo "$1:"
    echo "$found"
    return 1
}
{ grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q|\bQ_OBJECT\b|\bQString\b' "${core[@]}" || true; } | report "Qt in the core or the window logic" || failed=1
{ grep -rniE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](windows|winbase|wininet|shellapi|commctrl|winuser)\.h' window || true; } | report "Windows headers in the window logic" || failed=1
{ grep -rnE '#[[:space:]]*include[[:space:]]*"(app|desktop|controls)/' "${core[@]}" || true; } | report "the core or the window logic reaching up into a front-end" || failed=1
if ((failed)); then
    exit 1
fi
echo "layers: the core and the window logic are free of Qt, the window logic of Windows headers"
