#!/usr/bin/env bash
# The import scanner on about 100 MB of JSON proxy objects (each with other fields and a nested
# object between its address and its port) written on one line, against the same text with a line
# end after every field. The two run in turn (A = one line, B = a field a line, both
# veltrane-proxy import --dry-run); each pair's wall-time ratio A/B is taken and the medians are
# printed with each side's peak memory (GNU time). Goal: A/B at most 1.5, whatever the line length.
#
#   bench/import-json-compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-5}
tool="$build/veltrane-proxy"
gen="$build/import-json-gen"
for program in "$tool" "$gen"; do
    if [[ ! -x $program ]]; then
        echo "missing $program: build the targets veltrane-proxy and import-json-gen first" >&2
        exit 1
    fi
done
[[ -x /usr/bin/time ]] || { echo "GNU time is missing: apt-get install time" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-json-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" "$work/one-line.json" one-line
"$gen" "$work/field-lines.json" field-lines
: >"$work/list.txt"
for kind in one-line field-lines; do
    echo "$kind: $(stat -c %s "$work/$kind.json") bytes, $(wc -l <"$work/$kind.json") line ends"
    "$tool" import "$work/$kind.json" --to "$work/list.txt" --dry-run | grep -m1 '^Found' || true
done

run() { echo "exec \"$tool\" import \"$work/$1.json\" --to \"$work/list.txt\" --dry-run >/dev/null"; }
source "$(dirname "$0")/time-pair.sh"

timed "$(run one-line)" >/dev/null # warm-up: both files in the page cache
timed "$(run field-lines)" >/dev/null
time_pair "$runs" one-line "$(run one-line)" field-lines "$(run field-lines)" 1.5
