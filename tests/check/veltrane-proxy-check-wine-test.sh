#!/usr/bin/env bash
# veltrane-proxy.exe check under Wine against check-fleet.exe, also under Wine: every entry
# classified as the fleet says, the JSON lines and the exit status. Arguments: the tool, the
# fleet, run-wine.sh.
set -u
tool=$1 fleetTool=$2 wine=$3
launch=("$wine")
source "$(dirname "$0")/../cli/tool-checks.sh"

mkfifo fleet.in
"$wine" "$fleetTool" serve 20 list.txt truth.txt 100 <fleet.in >fleet.out 2>fleet.err &
fleet=$!
exec 3>fleet.in
for _ in $(seq 600); do grep -q ready fleet.out 2>/dev/null && break; sleep 0.1; done
grep -q ready fleet.out || fail "the fleet did not start: $(cat fleet.err)"

run 0 check list.txt --timeout 2 --json
printf '%s\n' "$out" >results.jsonl
[[ $(wc -l <results.jsonl) == 20 ]] || fail "--json printed $(wc -l <results.jsonl) lines: $out"
[[ $err == "10 of 20 checked entries work; "* ]] || fail "summary: $err"
verdict=$("$wine" "$fleetTool" verify truth.txt results.jsonl | tr -d '\r')
[[ $verdict == *"classified-correctly 20 of 20"* ]] || fail "verdict: $verdict"

grep -E ' refused$' truth.txt | cut -d' ' -f1 | sed 's/$/\r/' >dead.txt
run 1 check dead.txt --timeout 1
[[ $out == *"0 of 4 checked entries work"* ]] || fail "none working: $out"

exec 3>&-
wait "$fleet"
finish "veltrane-proxy.exe check under Wine"
