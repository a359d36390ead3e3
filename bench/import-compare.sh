#!/usr/bin/env bash
# The import scanner on a 200 MB web page holding 1,000,000 proxies among markup, side by side with
# what a user would run instead, GNU grep's
#   grep -oE '([0-9]{1,3}\.){3}[0-9]{1,3}:[0-9]{1,5}'
# the two run in turn (A = veltrane-proxy import --dry-run, B = grep), each pair's wall-time ratio A/B
# taken, and the medians printed with each side's peak memory (GNU time, Debian's `time`). Goal: A/B at
# most 0.25.
#
#   bench/import-compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-5}
tool="$build/veltrane-proxy"
gen="$build/import-page-gen"
for program in "$tool" "$gen"; do
    if [[ ! -x $program ]]; then
        echo "missing $program: build the targets veltrane-proxy and import-page-gen first" >&2
        exit 1
    fi
done
[[ -x /usr/bin/time ]] || { echo "GNU time is missing: apt-get install time" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-import-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" "$work/page.html"
: >"$work/list.txt"
pattern='([0-9]{1,3}\.){3}[0-9]{1,3}:[0-9]{1,5}'

# Both find every proxy of the page (ours writes each address once, grep prints what it matched).
"$tool" import "$work/page.html" --to "$work/list.txt" --dry-run >"$work/ours.txt" || true
grep -m1 '^Found' "$work/ours.txt"
echo "grep: $(LC_ALL=C grep -oE "$pattern" "$work/page.html" | wc -l) matches"

# grep's matches go to a file, as a user would keep them: with its output on /dev/null GNU grep stops
# at the first match.
ours="exec \"$tool\" import \"$work/page.html\" --to \"$work/list.txt\" --dry-run >/dev/null"
theirs="LC_ALL=C exec grep -oE '$pattern' \"$work/page.html\" >\"$work/grep.txt\""
# Prints "wall cpu peak-KiB" of one run of a shell command.
timed() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" sh -c "$1" || true
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

timed "$ours" >/dev/null # warm-up: the page in the page cache for both
: >"$work/a.txt"
: >"$work/b.txt"
: >"$work/ratio.txt"
for _ in $(seq "$runs"); do
    read -r aw ac am < <(timed "$ours")
    read -r bw bc bm < <(timed "$theirs")
    echo "$aw $ac $am" >>"$work/a.txt"
    echo "$bw $bc $bm" >>"$work/b.txt"
    awk -v a="$aw" -v b="$bw" 'BEGIN { printf "%.3f\n", (b > 0 ? a / b : 0) }' >>"$work/ratio.txt"
done
for side in a b; do
    name=$([[ $side == a ]] && echo "import" || echo "grep")
    printf '%-7s median wall %s s, cpu %s s, peak %s KiB\n' "$name" \
        "$(cut -d' ' -f1 "$work/$side.txt" | median)" "$(cut -d' ' -f2 "$work/$side.txt" | median)" \
        "$(cut -d' ' -f3 "$work/$side.txt" | median)"
done
echo "import/grep wall-time ratio, median of $runs pairs: $(median <"$work/ratio.txt") (goal: at most 0.25)"
