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
# Prints "wall cpu peak-KiB" of one run of a shell command.
timed() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" sh -c "$1" || true
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

timed "$(run one-line)" >/dev/null # warm-up: both files in the page cache
timed "$(run field-lines)" >/dev/null
: >"$work/a.txt"
: >"$work/b.txt"
: >"$work/ratio.txt"
for _ in $(seq "$runs"); do
    read -r aw ac am < <(timed "$(run one-line)")
    read -r bw bc bm < <(timed "$(run field-lines)")
    echo "$aw $ac $am" >>"$work/a.txt"
    echo "$bw $bc $bm" >>"$work/b.txt"
    awk -v a="$aw" -v b="$bw" 'BEGIN { printf "%.3f\n", (b > 0 ? a / b : 0) }' >>"$work/ratio.txt"
done
for side in a b; do
    name=$([[ $side == a ]] && echo "one line" || echo "a field a line")
    printf '%-15s median wall %s s, cpu %s s, peak %s KiB\n' "$name" \
        "$(cut -d' ' -f1 "$work/$side.txt" | median)" "$(cut -d' ' -f2 "$work/$side.txt" | median)" \
        "$(cut -d' ' -f3 "$work/$side.txt" | median)"
done
echo "one-line/field-lines wall-time ratio, median of $runs pairs: $(median <"$work/ratio.txt") (goal: at most 1.5)"
