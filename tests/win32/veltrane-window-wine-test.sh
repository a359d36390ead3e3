#!/usr/bin/env bash
# Veltrane.exe under Wine on a virtual display, driven from outside as a user would drive it: what
# the window shows, what WinINet holds (read back by wininet-probe.exe) and what the list file holds.
# Arguments: Veltrane.exe, the driver, the WinINet probe, veltrane-proxy.exe, run-wine.sh.
# The test runs in a copy of the prepared Wine prefix, with its own wine server: its WinINet settings
# and its display are its own, whatever the other tests do at the same time.
set -u -o pipefail
program=$1 driver=$2 probe=$3 tool=$4 wine=$5
source "$(dirname "$0")/wine-window-env.sh"

if ! held >/dev/null 2>&1; then
    echo "the copied Wine prefix has no WinINet settings: its registry was not on disk yet" \
        "(scripts/test-windows.sh waits for the wine server before the tests)" >&2
    exit 1
fi

cp "$program" "$work/Veltrane.exe"
printf '10.1.2.3:80\r\n010.001.002.004:00081\r\n' >"$work/proxy_backup.txt"
# A proxy some earlier run left on: start-up turns it off.
"$wine" "$tool" set 10.9.9.9:3128 >/dev/null

start

title=$(drive wait-window 30000) || fail "the window did not appear"
[[ $title == "Veltrane - Anonymous Web Surfing" ]] || fail "title: $title"
wait_for 'flags=1' >/dev/null || fail "WinINet is not off after start: $(held)"
[[ $(drive count) == 2 ]] || fail "the list did not come from proxy_backup.txt: $(drive count) rows"
[[ $(drive panel 2) == "Proxies: 2" ]] || fail "panel 2: $(drive panel 2)"
# The browser control is told to render in its newest document mode.
[[ $(drive emulation) == 11001 ]] || fail "FEATURE_BROWSER_EMULATION: $(drive emulation)"

# A second start with the same list is refused and leaves the first one running.
"$wine" "$work/Veltrane.exe" >/dev/null 2>&1 &
second=$!
refusal=$(drive message-box "Multiple instances" 20000) || fail "no refusal of a second start"
[[ $refusal == "You're already running an instance of this app. " ]] || fail "second start said: $refusal"
wait_end "$second" 200 || fail "the refused second start did not end"

# A double click on a row: WinINet holds that proxy in plain decimal form, panel 1 says so.
drive dblclick-row 1
wait_for 'server=10.1.2.4:81' >/dev/null || fail "double click did not set WinINet: $(held)"
(($(held | sed -n 's/^flags=//p') & 2)) || fail "the proxy flag is not set: $(held)"
[[ $(drive panel 1) == "Current Proxy: 010.001.002.004:00081" ]] || fail "panel 1: $(drive panel 1)"
drive dblclick-row 0
wait_for 'server=10.1.2.3:80' >/dev/null || fail "second double click: $(held)"
[[ $(drive panel 1) == "Current Proxy: 10.1.2.3:80" ]] || fail "panel 1: $(drive panel 1)"
drive log | grep -qx "=> Using proxy : 10.1.2.3:80" || fail "no log line for the switch: $(drive log)"

# Turn Proxy Off (File menu).
drive command "$(id IDM_mnuDisableProxy1)"
wait_for 'flags=1' >/dev/null || fail "Turn Proxy Off left WinINet on: $(held)"
sleep 0.5
[[ $(drive panel 1) == "Current Proxy: Disabled" ]] || fail "panel 1 after off: $(drive panel 1)"

# The add dialog: an invalid entry is refused, a valid one is added.
answer=$(drive add-proxy 10.0.0.1 80) || fail "add dialog (invalid)"
# Both the dialog and the message box are centred on the screen.
[[ $answer == "centred|Invalid|Invalid Proxy! |centred" ]] || fail "an invalid entry got: $answer"
[[ $(drive count) == 2 ]] || fail "an invalid entry changed the list"
answer=$(drive add-proxy 10.5.6.7 8080) || fail "add dialog (valid)"
[[ $answer == "centred|closed" ]] || fail "a valid entry got: $answer"
[[ $(drive count) == 3 ]] || fail "a valid entry was not added: $(drive count) rows"
[[ $(drive panel 2) == "Proxies: 3" ]] || fail "panel 2 after add: $(drive panel 2)"

# "Remove" takes the selected entry away; "Remove All" answered No keeps the list.
[[ $(drive add-proxy 10.6.6.6 66) == *"|closed" ]] || fail "add before remove"
drive click-row 3
sleep 0.5
drive click "$(id IDC_Command2)"
sleep 1
[[ $(drive count) == 3 ]] || fail "Remove left $(drive count) rows"
drive log | grep -qx "=> Removing current proxy.." || fail "Remove wrote no log line"
drive click "$(id IDC_Command3)"
question=$(drive answer Confirmation 7 10000) || fail "Remove All asked nothing"
[[ $question == "All proxies will be removed from the list. "* ]] || fail "Remove All asked: $question"
[[ $(drive count) == 3 ]] || fail "Remove All answered No changed the list"

# The button control takes the space bar as a click; the arrow keys move the focus and press nothing.
drive key "$(id IDC_vbButton1)" 39
sleep 1
drive close-dialog "Veltrane - Add Proxy" 500 2>/dev/null && fail "an arrow key pressed the button"
drive key "$(id IDC_vbButton1)" 32
drive close-dialog "Veltrane - Add Proxy" 10000 || fail "the space bar did not press Add New Proxy"
[[ $(drive count) == 3 ]] || fail "closing the add dialog changed the list"

# Tab moves the focus to the next control, as in a dialog: from the address box to GO, from the list
# to the buttons under it.
drive click "$(id IDC_Text1)"
wait_text "$(id IDC_Text1)" 10 drive focused || fail "a click did not put the focus in the address box"
drive tab
wait_text "$(id IDC_cmdGo)" 10 drive focused || fail "Tab from the address box went to $(drive focused)"
drive click-row 0
wait_text "$(id IDC_lstView)" 10 drive focused || fail "a click on a row did not focus the list"
for next in IDC_vbButton1 IDC_Command2 IDC_Command3; do
    drive tab
    wait_text "$(id $next)" 10 drive focused || fail "Tab did not reach $next: $(drive focused)"
done

# The browser control, as far as Wine goes: placed over the pane, following its size; GO navigates.
browser=$(drive browser) || fail "the pane holds no browser control"
placed=$(sed -n 's/^placed \([^ ]*\) in \(.*\)$/\1 \2/p' <<<"$browser")
resized=$(sed -n 's/^resized \([^ ]*\) in \(.*\)$/\1 \2/p' <<<"$browser")
[[ -n $placed && ${placed% *} == "${placed#* }" ]] || fail "the control does not fill the pane: $browser"
[[ -n $resized && ${resized% *} == "${resized#* }" ]] || fail "the control did not follow the pane: $browser"
drive set-text "$(id IDC_Text1)" "about:blank"
drive click "$(id IDC_cmdGo)"
sleep 1
drive log | grep -qx "=> Browsing about:blank" || fail "GO did not browse: $(drive log)"

# Minimised, the window hides in the notification area; the icon's left button brings it back.
drive minimise
sleep 1
[[ $(drive visible) == hidden ]] || fail "the minimised window is still shown"
drive tray-left
sleep 1
[[ $(drive visible) == shown ]] || fail "the tray icon did not bring the window back"

# The tray icon, and Exit from its menu: the program ends with the proxy off and the list saved.
drive dblclick-row 2
wait_for 'server=10.5.6.7:8080' >/dev/null || fail "the added entry did not switch: $(held)"
[[ $(drive tray-exists) == present ]] || fail "no tray icon"
drive tray-exit || fail "tray menu"
drive wait-gone 30000 || fail "Exit did not end the program"
wait_end "$veltrane" 300 || fail "the process did not end"
wait "$veltrane"
status=$?
veltrane=
[[ $status == 0 ]] || fail "the program ended with status $status"
grep -qx 'flags=1' <<<"$(held)" || fail "the proxy was left on at exit: $(held)"
[[ $(tr -d '\r' <"$work/proxy_backup.txt") == $'10.1.2.3:80\n010.001.002.004:00081\n10.5.6.7:8080' ]] ||
    fail "the list was not saved: $(cat -A "$work/proxy_backup.txt")"

# The end of the session runs the shutdown too: the proxy off, the list saved.
start
drive wait-window 30000 >/dev/null || fail "the window did not appear again"
drive dblclick-row 0
wait_for 'server=10.1.2.3:80' >/dev/null || fail "switch before the end of the session: $(held)"
[[ $(drive add-proxy 10.8.8.8 81) == *"|closed" ]] || fail "add before the end of the session"
drive end-session || fail "end of session"
grep -qx 'flags=1' <<<"$(held)" || fail "the end of the session left the proxy on: $(held)"
tr -d '\r' <"$work/proxy_backup.txt" | grep -qx '10.8.8.8:81' || fail "the end of the session did not save the list"
kill "$veltrane" 2>/dev/null
wait "$veltrane" 2>/dev/null
veltrane=

# "Start Veltrane Minimized": the option goes to the settings file; the next start reads the list
# before the window is shown, and then shows it with its list.
start
drive wait-window 30000 >/dev/null || fail "the window did not appear for the option"
drive command "$(id IDM_mnuMinimized)"
settings="$appdata/Veltrane/Veltrane.ini"
wait_until 10 grep -q '^LoadMinimized=True' "$settings" || fail "the option was not stored: $(cat "$settings" 2>&1)"
drive tray-exit || fail "tray menu before the minimised start"
drive wait-gone 30000 || fail "Exit before the minimised start"
wait_end "$veltrane" 300
wait "$veltrane" 2>/dev/null
start
drive wait-window 30000 >/dev/null || fail "started minimised, the window never came"
wait_text shown 10 drive visible || fail "started minimised, the window stayed hidden"
[[ $(drive count) == 4 ]] || fail "started minimised, the list holds $(drive count) rows"
drive tray-exit || fail "tray menu after the minimised start"
drive wait-gone 30000 || fail "Exit after the minimised start"
wait_end "$veltrane" 300
wait "$veltrane" 2>/dev/null
veltrane=

if ((failures)); then
    echo "Veltrane.exe under Wine: $failures failure(s)" >&2
    exit 1
fi
echo "Veltrane.exe under Wine: all checks passed"
