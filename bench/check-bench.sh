#!/usr/bin/env bash
# The health check at scale: 10,000 fake proxies on loopback in one process (check-fleet: 40 %
# working, 20 % refusing, 20 % silent, 10 % slow at 300 ms, 10 % wrong answer), checked by
# veltrane-proxy check with a 2 s timeout and a cap of 256 sockets, then by what a user would do
# instead (xargs -P 256 over curl -x, same timeout). Prints the wall times, the schedule's lower
# bound, peak sockets and memory, and whether every entry was classified right.
# Usage: bench/check-bench.sh [BUILD-FOLDER] [COUNT]   (needs curl; not part of ctest)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-10000}
timeout=2 cap=256 slow_ms=300
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
work=$(mktemp -d)
fleet_pid=
cleanup() {
    exec 3>&- 2>/dev/null || true
    [[ -n $fleet_pid ]] && wait "$fleet_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

start_fleet() {
    rm -f fleet.in fleet.out
    mkfifo fleet.in
    "$build/check-fleet" serve "$count" list.txt truth.txt "$slow_ms" <fleet.in >fleet.out &
    fleet_pid=$!
    exec 3>fleet.in
    for _ in $(seq 600); do grep -q ready fleet.out 2>/dev/null && return; sleep 0.1; done
    echo "the fleet did not start" >&2
    exit 1
}
stop_fleet() { # sets fleet_peak: the most connections the fleet held at once
    exec 3>&-
    wait "$fleet_pid"
    fleet_pid=
    fleet_peak=$(sed -n 's/^peak-connections //p' fleet.out)
}

start_fleet
/usr/bin/time -f '%e %M' -o ours.time "$build/veltrane-proxy" check list.txt --timeout "$timeout" \
    --max-sockets "$cap" --json >results.jsonl 2>ours.err || true
stop_fleet
ours_peak=$fleet_peak
read -r ours_wall ours_kb <ours.time
verdict=$("$build/check-fleet" verify truth.txt results.jsonl) || true

start_fleet
cut -d' ' -f1 truth.txt >entries.txt
start=$(date +%s.%N)
xargs -P "$cap" -I{} curl -s -o /dev/null -m "$timeout" -x "http://{}" -w '{} %{http_code}\n' \
    http://example.com/ <entries.txt >curl.out 2>/dev/null || true
curl_wall=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')
stop_fleet

awk -v n="$count" -v t="$timeout" -v cap="$cap" -v slow="$slow_ms" -v ours="$ours_wall" -v curl="$curl_wall" \
    -v kb="$ours_kb" -v peak="$ours_peak" -v summary="$(tail -1 ours.err)" -v verdict="$verdict" 'BEGIN {
    silent = n * 0.2; slowCount = n * 0.1
    held = silent * t / cap; bound = (held == int(held) ? held : int(held) + 1) + slowCount * 2 * slow / 1000 / cap
    printf "entries                  %d (timeout %d s, cap %d)\n", n, t, cap
    printf "schedule lower bound     %.2f s (silent ones hold a socket for the timeout; slow ones %d ms for the page and for CONNECT)\n", bound, slow
    printf "veltrane-proxy check     %.2f s = %.3f x the bound (goal <= 1.15)\n", ours, ours / bound
    printf "xargs -P %d curl -x     %.2f s = %.1f x slower than veltrane-proxy check (goal >= 10)\n", cap, curl, curl / ours
    printf "peak sockets             %d held by the fleet at once; the checker says: %s\n", peak, summary
    printf "peak memory              %.1f MB (goal < 50)\n", kb / 1024
    printf "classification           %s\n", verdict
}'
