#!/usr/bin/env bash
# Veltrane.exe's health check under Wine on a virtual display, driven from outside: Check All over two
# fleets of fake proxies on loopback (check-fleet.exe, also under Wine), the columns' texts, the
# check's panel, a sort turned round, random picks among working entries read back from WinINet,
# dead entries caught by the pick's re-check, rotation, the left-on record and the two login items'
# Run values. Arguments: Veltrane.exe, the driver, the WinINet probe, check-fleet.exe, run-wine.sh.
set -u -o pipefail
program=$1 driver=$2 probe=$3 fleetTool=$4 wine=$5
source "$(dirname "$0")/wine-window-env.sh"

# Two fleets: ten mixed proxies (five working) on 127.12.*, one working one on 127.13.* (the other
# tests' fleets use other addresses, so that they may run at the same time).
start_fleet() { # name count network
    mkfifo "$work/$1.in"
    "$wine" "$fleetTool" serve "$2" "$work/$1.txt" "$work/$1.truth" 100 "$3" <"$work/$1.in" >"$work/$1.out" 2>&1 &
    eval "$1_pid=$!"
    eval "exec {$1_fd}>\"$work/$1.in\""
    for _ in $(seq 600); do grep -q ready "$work/$1.out" 2>/dev/null && break; sleep 0.1; done
    grep -q ready "$work/$1.out" || { echo "the fleet $1 did not start: $(cat "$work/$1.out")" >&2; exit 1; }
}
stop_fleet() { # name; the programs started since hold its input open too, so it is ended by its id
    local pid="$1_pid"
    [[ -n "${!pid:-}" ]] || return 0
    kill "${!pid}" 2>/dev/null
    wait "${!pid}" 2>/dev/null
    eval "$1_pid="
}
cleanup_hooks+=("stop_fleet mixed" "stop_fleet single")
start_fleet mixed 10 12
start_fleet single 1 13
working=$( (grep ' working$' "$work/mixed.truth"; grep ' working$' "$work/single.truth") | cut -d' ' -f1)
[[ $(wc -l <<<"$working") == 6 ]] || fail "the fleets' truth: $working"
single=$(cut -d' ' -f1 "$work/single.truth")

cp "$program" "$work/Veltrane.exe"
cat "$work/mixed.txt" "$work/single.txt" >"$work/proxy_backup.txt"
# A silent proxy is given up after two seconds.
mkdir -p "$appdata/Veltrane"
printf '[Check]\r\nTimeoutSeconds=2\r\n' >"$appdata/Veltrane/Veltrane.ini"
start
drive wait-window 30000 >/dev/null || fail "the window did not appear"
[[ $(drive count) == 11 ]] || fail "the list: $(drive count) rows"

step "The login items: the repair is on by default, the start at login off"
repair=$(drive run-value "Veltrane Proxy Repair")
[[ $repair == '"'*'\veltrane-proxy.exe" off --if-left-on' ]] || fail "the repair value at start: $repair"
[[ $(drive run-value Veltrane) == missing ]] || fail "a start value before the option was chosen"
drive command "$(id IDM_mnuStartAtLogin)"
run_value_set() { [[ $(drive run-value "$1") != missing ]]; }
wait_until 10 run_value_set Veltrane
startValue=$(drive run-value Veltrane)
[[ $startValue == '"'*'\Veltrane.exe"' ]] || fail "the start value: $startValue"
# Both name programs of the same folder.
[[ ${startValue%\\Veltrane.exe\"} == "${repair%\\veltrane-proxy.exe\" off --if-left-on}" ]] ||
    fail "the two values name different folders: $startValue / $repair"
drive command "$(id IDM_mnuStartAtLogin)"
wait_until 10 run_value_is Veltrane missing || fail "the start value stayed after the option was cleared"
drive command "$(id IDM_mnuRepairAtLogin)"
wait_until 10 run_value_is "Veltrane Proxy Repair" missing || fail "the repair value stayed when cleared"
wait_until 10 grep -q 'RepairAtLogin=False' "$appdata/Veltrane/Veltrane.ini" ||
    fail "the option is not in the settings file: $(cat "$appdata/Veltrane/Veltrane.ini")"
drive command "$(id IDM_mnuRepairAtLogin)"
wait_until 10 run_value_is "Veltrane Proxy Repair" "$repair" || fail "the repair value did not come back"

step "Check All: the panel, the columns"
[[ $(drive columns | tr '\n' '|') == "IP Address|Port|" ]] || fail "columns before any result: $(drive columns)"
drive command "$(id IDM_mnuCheckAll)"
wait_text "Checked 11 / 11, 6 working" 30 drive panel 5 >/dev/null ||
    fail "the check's panel: $(drive panel 5)"
[[ $(drive columns | tr '\n' '|') == "IP Address|Port|Status|Speed|HTTPS|Anonymity|Checked|" ]] ||
    fail "columns after the check: $(drive columns)"
[[ $(drive column-fit) == fits ]] || fail "the columns do not fit the list: $(drive column-fit)"
drive log | grep -qx "=> Checking 11 proxies.." || fail "no log line at the start: $(drive log)"
drive log | grep -qx "=> Check done: 6 of 11 working" || fail "no log line at the end: $(drive log)"
row=0
while read -r entry truth; do
    IFS='|' read -r address port status speed https anonymity checked <<<"$(drive row $row)"
    [[ $address:$port == "$entry" ]] || fail "row $row is not $entry: $address:$port"
    case $truth in
    working) want="Working|yes|Unknown" ;;
    refused) want="Refused||" ;;
    timeout) want="No answer||" ;;
    wrong-answer) want="Wrong answer||" ;;
    esac
    [[ "$status|$https|$anonymity" == "$want" ]] || fail "row $row ($truth): $status|$https|$anonymity"
    if [[ $truth == working ]]; then
        [[ $speed =~ ^[0-9.]+\ ms$ ]] || fail "row $row's speed: $speed"
    else
        [[ -z $speed ]] || fail "row $row ($truth) shows a speed: $speed"
    fi
    [[ $checked == "just now" ]] || fail "row $row checked: $checked"
    row=$((row + 1))
done < <(cat "$work/mixed.truth" "$work/single.truth")

# A click on the Status header sorts by it, a second turns the order round; the list keeps its order.
drive header-click 2
sleep 0.5
[[ $(drive cell 0 2) == Working && $(drive cell 10 2) == "Wrong answer" ]] ||
    fail "sorted by status: first $(drive cell 0 2), last $(drive cell 10 2)"
drive header-click 2
sleep 0.5
[[ $(drive cell 0 2) == "Wrong answer" && $(drive cell 10 2) == Working ]] ||
    fail "turned round: first $(drive cell 0 2), last $(drive cell 10 2)"
# A double click on a sorted row uses the entry the row shows.
shown="$(drive cell 10 0):$(drive cell 10 1)"
drive dblclick-row 10
wait_for "server=$shown" >/dev/null || fail "the sorted row's entry was not used: $(held)"
left_on() { [[ -e "$localappdata/Veltrane/proxy-left-on" ]]; }
no_left_on() { ! left_on; }
wait_until 10 left_on || fail "no left-on record while the proxy is on"
drive command "$(id IDM_mnuDisableProxy1)"
wait_for 'flags=1' >/dev/null || fail "Turn Proxy Off: $(held)"
wait_until 10 no_left_on || fail "the left-on record stayed after the proxy was turned off"

step "Random picks among working entries: each lands on one, WinINet read back"
pick() { # a random pick from the proxy off; prints the server WinINet holds then
    drive command "$(id IDM_mnuDisableProxy1)"
    wait_for 'flags=1' >/dev/null || return 1
    drive command "$(id IDM_mnuSetRandom)"
    for _ in $(seq 40); do
        local state
        state=$(held)
        if (($(sed -n 's/^flags=//p' <<<"$state") & 2)); then
            sed -n 's/^server=//p' <<<"$state"
            return 0
        fi
        sleep 0.5
    done
    return 1
}
for _ in 1 2 3 4 5 6; do
    server=$(pick) || { fail "a random pick switched nothing"; continue; }
    grep -qxF "$server" <<<"$working" || fail "a random pick landed on $server, which does not work"
done

step "Rotation every minute: Timer1 moves to another working entry"
current=$(pick)
drive command "$(id IDM_mnuRotate1)"
wait_until 10 grep -q 'RotateMinutes=1' "$appdata/Veltrane/Veltrane.ini" ||
    fail "the rotation's choice is not in the settings file"
rotated=
for _ in $(seq 120); do
    now=$(held | sed -n 's/^server=//p')
    if [[ -n $now && $now != "$current" ]]; then rotated=$now; break; fi
    sleep 1
done
[[ -n $rotated ]] || fail "no rotation within 120 tries from $current: $(drive log | grep -c "Using proxy")"
[[ -z $rotated ]] || grep -qxF "$rotated" <<<"$working" || fail "rotation landed on $rotated, which does not work"
drive command "$(id IDM_mnuRotate0)"
wait_until 10 grep -q 'RotateMinutes=0' "$appdata/Veltrane/Veltrane.ini" ||
    fail "rotation off is not in the settings file"

step "The mixed fleet dies: the pick's re-check catches its entries, the pick lands on the live one"
stop_fleet mixed
# Each pick tries working entries in a random order: until one tries a dead one, the picks go on.
dead=
for _ in 1 2 3 4 5 6 7 8; do
    server=$(pick) || { fail "no pick after the mixed fleet ended"; break; }
    [[ $server == "$single" ]] || fail "the pick landed on $server, not on the only live entry $single"
    dead=$(drive log | sed -n 's/^=> Proxy failed its check: //p')
    [[ -n $dead ]] && break
done
[[ -n $dead ]] || fail "no re-check caught a dead entry: $(drive log)"
while read -r entry; do
    [[ -z $entry ]] || grep -q "^$entry working$" "$work/mixed.truth" || fail "re-check caught $entry"
done <<<"$dead"
# A check of everything again: the panel follows.
drive command "$(id IDM_mnuCheckAll)"
wait_text "Checked 11 / 11, 1 working" 30 drive panel 5 >/dev/null || fail "panel after the re-check: $(drive panel 5)"

step "Import from a file: the preview's counts, reasons and entries, then Add"
printf '%s\r\n' "Proxies of the day" "10.20.30.40:3128" "10.20.30.41:8080" "$single" "10.20.30.40:9999" \
    "http://user:secret@10.20.30.42:80" "10.20.30.43" "300.1.1.1:80" "socks5://10.20.30.44:1080" >"$work/import.txt"
preview=$(drive import-file "Z:${work//\//\\}\\import.txt" add) || fail "the import did not run: $preview"
expected="Read import.txt: 9 lines.
5
1
1
3
1 came with a login (user name and password); logins are not used.
1 SOCKS proxy not taken: Veltrane switches HTTP proxies
Lines not taken: 3
Line 7: no port - 10.20.30.43
Line 8: address part out of range (1 to 255) - 300.1.1.1:80
Line 9: a SOCKS proxy (Veltrane switches HTTP proxies) - socks5://10.20.30.44:1080
Entries to add: 3
10.20.30.40:3128
10.20.30.41:8080
10.20.30.42:80"
[[ $preview == "$expected" ]] || fail "the import's preview: $(diff <(echo "$expected") <(echo "$preview"))"
[[ $(drive count) == 14 ]] || fail "the import did not add three: $(drive count) rows"
drive log | grep -qx "=> Proxies imported from import.txt: 3 added.." || fail "no log line for the import"

step "Exit: the proxy off, the results and the list kept"
drive command "$(id IDM_mnuExit)"
drive wait-gone 30000 || fail "Exit did not end the program"
timeout 30 tail --pid="$veltrane" -f /dev/null || fail "the process did not end"
veltrane=
grep -qx 'flags=1' <<<"$(held)" || fail "the proxy was left on at exit: $(held)"
# The results are in the file veltrane-proxy.exe check reads.
results=$(find "$localappdata/Veltrane" -name check-results.tsv)
[[ -n $results ]] && grep -qF "$single" "$results" || fail "no results file with the live entry: $results"
tr -d '\r' <"$work/proxy_backup.txt" | grep -qx '10.20.30.42:80' || fail "the imported entries were not saved"

finish "Veltrane.exe's health check under Wine"
