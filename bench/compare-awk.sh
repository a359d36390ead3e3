#!/usr/bin/env bash
# Times the program's whole path for a loaded proxy list (read with validation, duplicate pass,
# atomic save) against awk's one-line duplicate filter on the same million-line file, and reports
# our peak memory per entry.
#
#   bench/compare-awk.sh [BUILD_DIR] [RUNS] [LINES]
#
# BUILD_DIR holds proxy-list-gen and proxy-list-pass (default: build). RUNS repetitions of each,
# interleaved; the medians are compared (default: 9). AWK picks the awk (default: awk).
# Goals: time ratio at most 1.0; memory under 150 bytes per entry.
set -euo pipefail

build=${1:-build}
runs=${2:-9}
lines=${3:-1000000}
awk_cmd=${AWK:-awk}
gen="$build/proxy-list-gen"
pass="$build/proxy-list-pass"
for tool in "$gen" "$pass"; do
    if [[ ! -x $tool ]]; then
        echo "missing $tool: build the targets proxy-list-gen and proxy-list-pass first" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" "$work/in.txt" "$lines"
: >"$work/empty.txt"

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_ours() { "$pass" "$work/in.txt" "$work/ours.txt"; }
run_awk() { "$awk_cmd" -F: '!seen[$1]++' "$work/in.txt" >"$work/awk.txt"; }

# One unmeasured run of each puts the input in the page cache for both.
run_ours
run_awk

ours_times=()
awk_times=()
for ((i = 0; i < runs; i++)); do
    t0=$(now_ns)
    run_ours
    t1=$(now_ns)
    run_awk
    t2=$(now_ns)
    ours_times+=($((t1 - t0)))
    awk_times+=($((t2 - t1)))
done
ours_ms=$(printf '%s\n' "${ours_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
awk_ms=$(printf '%s\n' "${awk_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')

# Peak memory: the resident set of the full run minus that of a run on an empty file (the program,
# its libraries and the C++ runtime), per entry read from the file.
stats=$("$pass" --stats "$work/in.txt" "$work/ours.txt" 2>&1)
base=$("$pass" --stats "$work/empty.txt" "$work/empty-out.txt" 2>&1)
field() { sed -n "s/.*$1=\([0-9]*\).*/\1/p"; }
read_entries=$(field read <<<"$stats")
kept=$(field kept <<<"$stats")
rss_kb=$(field maxrss_kb <<<"$stats")
base_kb=$(field maxrss_kb <<<"$base")

echo "input: $lines lines, $(stat -c %s "$work/in.txt") bytes; $read_entries valid entries, $kept after the duplicate pass"
echo "awk: $(command -v "$awk_cmd") -> $(readlink -f "$(command -v "$awk_cmd")")"
echo "median of $runs runs: ours ${ours_ms} ms (read + duplicate pass + atomic save with fsync), awk ${awk_ms} ms"
awk -v o="$ours_ms" -v a="$awk_ms" 'BEGIN { printf "time ratio ours/awk: %.2f (goal: at most 1.0)\n", o / a }'
awk -v r="$rss_kb" -v b="$base_kb" -v n="$read_entries" -v l="$lines" 'BEGIN {
    printf "peak memory: %d KiB, baseline %d KiB: %.1f bytes per entry read (%.1f per line) (goal: under 150)\n",
           r, b, (r - b) * 1024 / n, (r - b) * 1024 / l }'
