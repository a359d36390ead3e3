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

# The results file is the user's alone: others cannot read it (the throw-away folders above it are
# opened to them for this, so that only the file's own mode keeps them out).
[[ $(stat -c %a "$state") == 600 ]] || fail "the results file's mode is $(stat -c %a "$state")"
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null && [[ -n ${VELTRANE_TEST_SCRATCH:-} ]]; then
    chmod 711 "$VELTRANE_TEST_SCRATCH" "$XDG_STATE_HOME" "$(dirname "$state")"
    install -m 644 "$state" "$(dirname "$state")/readable.tsv"
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    as_nobody cat "$(dirname "$state")/readable.tsv" >/dev/null 2>&1 || fail "nobody cannot read even a readable file"
    ! as_nobody cat "$state" >/dev/null 2>&1 || fail "another user read the results file"
    rm "$(dirname "$state")/readable.tsv"
    chmod 700 "$VELTRANE_TEST_SCRATCH" "$XDG_STATE_HOME" "$(dirname "$state")"
fi

# Two checks at once, of two halves of the list: the file keeps both halves.
rm "$state"
head -10 list.txt >first.txt
tail -10 list.txt >second.txt
"$tool" check first.txt --timeout 1 >/dev/null 2>first.err &
one=$!
"$tool" check second.txt --timeout 1 >/dev/null 2>second.err &
two=$!
wait "$one" "$two"
[[ $(wc -l <"$state") == 21 ]] || fail "two checks at once kept $(($(wc -l <"$state") - 1)) of 20 results"

# A damaged results file is set aside, each damage under a name of its own, and said.
printf 'not ours\n' >"$state"
run 0 check first.txt --timeout 1
[[ $err == *"the kept check results were damaged: line 1 is not a check result; set aside as "*".damaged"* ]] ||
    fail "a damaged results file went unsaid: $err"
printf 'not ours either\n' >"$state"
run 0 check first.txt --timeout 1
[[ $err == *"set aside as "*".damaged.2"* ]] || fail "the second damage: $err"
[[ $(cat "$state.damaged") == "not ours" && $(cat "$state.damaged.2") == "not ours either" ]] ||
    fail "a damaged copy was lost"

# One proxy in several spellings is checked once and shown under each.
entry=$(grep -E ' working$' truth.txt | head -1 | cut -d' ' -f1)
address=${entry%:*} port=${entry##*:}
IFS=. read -r a b c d <<<"$address"
printf '%s\r\n' "$entry" "$(printf '%03d.%03d.%03d.%03d' "$a" "$b" "$c" "$d"):0$port" >spellings.txt
run 0 check spellings.txt --timeout 1
mapfile -t lines <<<"$out"
((${#lines[@]} == 3)) || fail "two spellings of one proxy: $out"
[[ ${lines[0]} == "$entry "*working* && ${lines[1]} == "$(sed -n 2p spellings.txt | tr -d '\r') "*working* ]] ||
    fail "not every spelling shows the result: $out"
[[ ${lines[2]} == "1 of 1 checked entry work; "* ]] || fail "one proxy was checked more than once: ${lines[2]}"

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
run 2 check list.txt --max-sockets 18446744073709551617
[[ $err == *"--max-sockets needs a whole number from 1 to "* ]] || fail "a huge --max-sockets: $err"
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
answer=$(curl -s --max-time 5 -H 'Via: 1.1 test' -H 'X-Tag: <b>' "http://127.0.0.1:$port/x")
jq -e '.client == "127.0.0.1" and (.headers | any(.[0] == "Via" and .[1] == "1.1 test"))' <<<"$answer" \
    >/dev/null || fail "judge answer: $answer"
[[ $answer != *"<"* ]] || fail "a '<' in the judge's JSON: $answer"
curl -s -i --max-time 5 "http://127.0.0.1:$port/" | grep -qi '^X-Content-Type-Options: nosniff' ||
    fail "the judge's answer lacks nosniff"

# Proxies that fake their forwarding, against the judge: only the one that forwards works; the
# canned judge's made-up answer is "unverified", never elite.
mkfifo fakes.in
"$fleetTool" fakes fakes.txt fakes-truth.txt <fakes.in >fakes.out &
fakes=$!
exec 4>fakes.in
for _ in $(seq 100); do grep -q ready fakes.out 2>/dev/null && break; sleep 0.1; done
run 0 check fakes.txt --timeout 1 --json --judge "http://127.0.0.1:$port/"
printf '%s\n' "$out" >fakes.jsonl
verdict=$("$fleetTool" verify fakes-truth.txt fakes.jsonl) || fail "fakes misclassified: $verdict"
jq -e -s --arg canned "$(head -1 fakes.txt | tr -d '\r')" '
    (map(select(.entry == $canned)) | .[0].anonymity == "unverified") and
    (map(select(.working)) | length == 1 and .[0].anonymity == "elite")' fakes.jsonl >/dev/null ||
    fail "the fakes' anonymity: $(cat fakes.jsonl)"
exec 4>&-
wait "$fakes"

# Number options in range; the connection cap under the open-file limit.
run 2 judge --listen 127.0.0.1:0 --head-limit 4294967297
[[ $err == *"--head-limit needs a whole number from 1024 to 1048576, not \"4294967297\""* ]] ||
    fail "a wrapping --head-limit: $err"
run 2 judge --listen 127.0.0.1:0 --max-connections 0
run 2 judge --listen 127.0.0.1:0 --max-per-address 1000001
(
    ulimit -n 100
    exec "$tool" judge --listen 127.0.0.1:0 --max-connections 1000 >low.out 2>low.err
) &
low=$!
for _ in $(seq 50); do grep -q "port" low.out 2>/dev/null && break; sleep 0.1; done
kill -INT "$low"
wait "$low"
[[ $(cat low.err) == *"--max-connections lowered to 36, what the open-file limit allows"* ]] ||
    fail "the judge's cap under a low open-file limit: $(cat low.out low.err)"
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
