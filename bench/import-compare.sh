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
source "$(dirname "$0")/time-pair.sh"

timed "$ours" >/dev/null # warm-up: the page in the page cache for both
time_pair "$runs" import "$ours" grep "$theirs" 0.25
