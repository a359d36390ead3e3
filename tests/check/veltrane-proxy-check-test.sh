#!/usr/bin/env bash
# veltrane-proxy check, random --working and judge on Linux, against a fleet of fake proxies on
# loopback (check-fleet), through run-isolated.sh. Arguments: the tool, check-fleet.
set -u
tool=$1 fleetTool=$2
launch=()
source "$(dirname "$0")/../cli/tool-checks.sh"
gnome() { gsettings get org.gnome.system.proxy "$1"; }

# Twenty proxies: eight working, two slow (and working), four refusing, four silent, two wrong.
mkfifo fleet.in
"$fleetTool" serve 20 list.txt truth.txt 300 <fleet.in >fleet.out &
fleet=$!
exec 3>fleet.in
for _ in $(seq 100); do grep -q ready fleet.out 2>/dev/null && break; sleep 0.1; done
grep -q ready fleet.out || fail "the fleet did not start"
stop_fleet() { exec 3>&-; wait "$fleet" 2>/dev/null; }

run 0 check list.txt --timeout 1
mapfile -t lines <<<"$out"
((${#lines[@]} == 21)) || fail "check printed ${#lines[@]} lines, not 20 entries and a summary: $out"
[[ ${lines[20]} == "10 of 20 checked entries work; "*"sockets open (cap 256)" ]] || fail "summary: ${lines[20]}"
for i in $(seq 0 9); do [[ ${lines[$i]} == *" working "* ]] || fail "line $i is not a working entry: ${lines[$i]}"; done
[[ ${lines[10]} == *" refused "* ]] || fail "the failures do not follow in list order: ${lines[10]}"
[[ $err != *Checked* ]] || fail "a progress line went to a pipe: $err"
# Fastest first byte first: the slow ones (held back 300 ms) are the last working lines.
first_byte() { [[ $1 =~ "first byte "([0-9]+)" ms" ]] && echo "${BASH_REMATCH[1]}" || echo 0; }
(($(first_byte "${lines[8]}") >= 300 && $(first_byte "${lines[9]}") >= 300)) ||
    fail "the slow entries are not last among the working ones: ${lines[8]} / ${lines[9]}"

run 0 check list.txt --timeout 1 --json
printf '%s\n' "$out" >results.jsonl
[[ $(wc -l <results.jsonl) == 20 ]] || fail "--json printed $(wc -l <results.jsonl) lines"
jq -e -s 'all(.[]; has("entry") and has("working") and has("outcome") and has("status") and
    has("connect_ms") and has("ttfb_ms") and has("anonymity") and has("checked_at") and has("detail"))' \
    results.jsonl >/dev/null || fail "a JSON line lacks a field: $(head -1 results.jsonl)"
jq -e -s '[.[] | select(.working)] | length == 10' results.jsonl >/dev/null || fail "JSON working count"
verdict=$("$fleetTool" verify truth.txt results.jsonl) || fail "entries misclassified: $verdict"
[[ $err == "10 of 20 checked entries work; "* ]] || fail "the JSON summary is not on stderr: $err"

state="${XDG_STATE_HOME:-$HOME/.local/state}/Veltrane/check-results.tsv"
[[ $(head -1 "$state") == "# Veltrane check results 1" && $(wc -l <"$state") == 21 ]] ||
    fail "results file: $(head -3 "$state")"

# None working: status 1.
# A list's lines end with CR LF.
grep -E ' (refused|timeout)$' truth.txt | cut -d' ' -f1 | sed 's/$/\r/' >dead.txt
run 1 check dead.txt --timeout 0.5
[[ $out == *"0 of 8 checked entries work"* ]] || fail "none working: $out"

# The page's text decides; the settings file and the command line name it.
run 1 check list.txt --timeout 1 --check-url http://example.org/ --expect "Not on that page"
[[ $out == *"wrong-answer    the page lacks the expected text"* ]] || fail "--expect: $out"
printf '[Check]\nExpectedText=Not on that page\n' >>"$XDG_CONFIG_HOME/Veltrane/Veltrane.ini"
run 1 check list.txt --timeout 1
run 0 check list.txt --timeout 1 --check-url http://example.com/ --expect "Example Domain"
sed -i '/^\[Check\]/,$d' "$XDG_CONFIG_HOME/Veltrane/Veltrane.ini"

# The wait and the socket cap of [Check], under the command line's. The two slow entries answer
# after 300 ms: working with the default wait, failing with the settings' 50 ms, working again with
# --timeout 5.
sed -n '5p;15p' list.txt >slow.txt
run 0 check slow.txt
[[ $out == *"2 of 2 checked entries work; "*"(cap 256)"* ]] || fail "slow entries with the default wait: $out"
(($(first_byte "$out") >= 300)) || fail "entry 5 is not one of the fleet's slow ones: $out"
printf '[Check]\nTimeoutSeconds=0.05\nMaxSockets=3\n' >>"$XDG_CONFIG_HOME/Veltrane/Veltrane.ini"
run 1 check slow.txt
[[ $out == *"0 of 2 checked entries work; "*"(cap 3)"* ]] || fail "[Check] TimeoutSeconds/MaxSockets unused: $out"
[[ $out != *" working "* ]] || fail "a slow entry worked within 50 ms: $out"
run 0 check slow.txt --timeout 5 --max-sockets 2
[[ $out == *"2 of 2 checked entries work; "*"(cap 2)"* ]] || fail "--timeout/--max-sockets lost to [Check]: $out"
run 1 --store memory random --working slow.txt
[[ $err == *"none of the 2 entries works"* ]] || fail "random --working ignored [Check] TimeoutSeconds: $err"
sed -i '/^\[Check\]/,$d' "$XDG_CONFIG_HOME/Veltrane/Veltrane.ini"

# Usage errors.
run 2 check list.txt --timeout 0
[[ $err == *"--timeout needs a number of seconds above zero"* ]] || fail "timeout 0: $err"
run 2 check list.txt --check-url http://example.org/
[[ $err == *"--check-url needs --expect"* ]] || fail "check-url alone: $err"
run 2 check list.txt --check-url https://example.org/ --expect x
[[ $err == *"not a plain http:// address"* ]] || fail "https check url: $err"
run 2 check list.txt --max-sockets x
run 2 check list.txt other.txt
run 2 check list.txt --frobnicate
[[ $err == *'unknown option "--frobnicate"'* ]] || fail "unknown option: $err"
run 2 check missing.txt
[[ $err == *"there is no proxy list"* ]] || fail "missing list: $err"

# A progress line on a terminal only.
if command -v script >/dev/null; then
    script -qec "$tool check list.txt --timeout 1" /dev/null >tty.txt 2>&1
    grep -q "Checked 20 of 20, 10 working" tty.txt || fail "no progress line on a terminal: $(head -c 300 tty.txt)"
fi

# Ctrl-C: stops at once, prints what was found.
grep -E ' timeout$' truth.txt | cut -d' ' -f1 | sed 's/$/\r/' >silent.txt
grep -E ' working$' truth.txt | head -1 | cut -d' ' -f1 | sed 's/$/\r/' >>silent.txt
"$tool" check silent.txt --timeout 60 >int.out 2>int.err &
checking=$!
sleep 1
kill -INT "$checking"
wait "$checking"
status=$?
[[ $status == 0 ]] || fail "after Ctrl-C with one entry working the status is $status"
grep -q "working" int.out && grep -q "^Stopped: 1 of 1 checked entry work (4 not checked)" int.out ||
    fail "after Ctrl-C: $(cat int.out int.err)"

# random --working: only a working entry is set; with none working nothing is touched. (Lists
# without silent entries: the quick check would wait out its timeout for them.)
grep -E ' refused$' truth.txt | cut -d' ' -f1 | sed 's/$/\r/' >refused.txt
grep -E ' (refused|wrong-answer)$' truth.txt | cut -d' ' -f1 | sed 's/$/\r/' >mixed.txt
grep -E ' working$' truth.txt | head -3 | cut -d' ' -f1 | sed 's/$/\r/' >>mixed.txt
run 1 random --working refused.txt
[[ $err == *"none of the 4 entries works"* ]] || fail "random --working over dead entries: $err"
[[ $(gnome mode) == "'none'" ]] || fail "random --working with none working changed the mode: $(gnome mode)"
run 1 --store memory random --working refused.txt
run 0 random --working mixed.txt
picked=${out#Proxy set to }
picked=${picked% (GNOME)}
grep -qx "$picked working" truth.txt || fail "random --working set a failing entry: $out"
[[ $(gnome mode) == "'manual'" ]] || fail "random --working did not switch: $(gnome mode)"

stop_fleet

# The judge: JSON with the client address and headers; a clear refusal of a port in use.
"$tool" judge --listen 127.0.0.1:0 >judge.out 2>judge.err &
judging=$!
for _ in $(seq 50); do grep -q "port" judge.out 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*(port \([0-9]*\)).*/\1/p' judge.out)
[[ -n $port ]] || fail "the judge did not say its port: $(cat judge.out judge.err)"
answer=$(curl -s --max-time 5 -H 'Via: 1.1 test' "http://127.0.0.1:$port/x")
jq -e '.client == "127.0.0.1" and (.headers | any(.[0] == "Via" and .[1] == "1.1 test"))' <<<"$answer" \
    >/dev/null || fail "judge answer: $answer"
run 1 judge --listen "127.0.0.1:$port"
[[ $err == *"cannot listen on 127.0.0.1:$port"* ]] || fail "judge on a port in use: $err"
run 2 judge
[[ $err == *"judge needs --listen ADDRESS:PORT"* ]] || fail "judge without --listen: $err"
# An argument it does not take is named, its control characters shown as '?', with the way to help.
run 2 judge --listen 127.0.0.1:0 $'stray\x1b[2J'
[[ $err == *'judge: unexpected argument "stray?[2J"'*"Try: veltrane-proxy --help"* ]] ||
    fail "judge with a stray argument: $err"
kill -INT "$judging"
wait "$judging" || fail "the judge did not end cleanly on Ctrl-C"
[[ ! -s judge.err ]] || fail "the judge logged: $(cat judge.err)"

finish "veltrane-proxy check, random --working, judge"
