#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own made here: a silent install (files,
# Start menu entry, uninstall entry, login repair), upgrades over a copy with a list, and a silent
# uninstall that turns off a proxy a dead Veltrane left on and leaves the list. When the build has
# Veltrane.exe, the installed one is also started and closed. Then the setup is driven by keys on a
# virtual display, the repair unticked on its options page.
# Arguments: the setup program, the folder of the built programs, wininet-probe.exe, the version,
# 1 when Veltrane.exe is built (0 otherwise), the source folder.
set -u
setup=$1 built=$2 probe=$3 version=$4 with_window=$5 source=$6
source "$source/tests/cli/tool-checks.sh"
source "$source/tests/support/virtual-display.sh"
own=$work
require_tools "the installer test" Xvfb xwininfo python3

[[ -f $setup ]] || {
    echo "FAIL: $setup was not made (makensis is missing? scripts/deps.sh test installs nsis)"
    exit 1
}
wine=$(command -v wine64 || dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$')
wineserver=$(command -v wineserver64 || dpkg -L wine64 2>/dev/null | grep -m1 '/wineserver64$')
[[ -n $wine && -n $wineserver ]] || {
    echo "wine64 is missing: the installer test is skipped (scripts/deps.sh test installs it)."
    exit 77
}
# No menu entries in the real home (winemenubuilder), no Mono or Gecko prompts.
export WINEPREFIX=$own/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
start_virtual_display installer
trap '"$wineserver" -k 2>/dev/null; end_virtual_display; rm -rf "$own"' EXIT
# The silent parts run without a display, as on a machine where nobody is logged in.
gui_display=$DISPLAY
unset DISPLAY
with_display() { # the Wine programs started from now on show their windows on the virtual display
    "$wineserver" -k 2>/dev/null
    settle
    export DISPLAY=$gui_display
}
w() { timeout 120 "$wine" "$@" 2>/dev/null | tr -d '\r'; }
status_of() { # status_of PROGRAM ARGS...: its exit status in $status, its output dropped
    timeout 120 "$wine" "$@" >/dev/null 2>&1
    status=$?
}
settle() { timeout 60 "$wineserver" -w || fail "Wine's processes did not end within a minute"; }
wait_window() { # wait_window TITLE [SECONDS]: until a window of exactly that title is shown (30 s)
    for _ in $(seq 1 $((${2:-30} * 10))); do
        timeout 5 xwininfo -root -tree | grep -qF "\"$1\":" && sleep 1 && return 0
        sleep 0.1
    done
    if ! timeout 5 xwininfo -root >/dev/null 2>&1; then
        fail "no window \"$1\": the virtual display $DISPLAY went away"
    else
        fail "no window \"$1\" was shown; the named windows: $(timeout 5 xwininfo -root -tree | grep -o '"[^"]*": ("[^"]*"' | tr '\n' ' ')"
    fi
    return 1
}
keys() { python3 "$source/tests/support/press-keys.py" "$@"; }
window_title="Veltrane - Anonymous Web Surfing"
proxy_off_within() { # proxy_off_within SECONDS: whether WinINet reads direct access within that time
    for _ in $(seq 1 $(($1 * 2))); do
        grep -qx flags=1 <<<"$(w "$probe")" && return 0
        sleep 0.5
    done
    return 1
}
timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || {
    echo "FAIL: the Wine prefix could not be prepared"
    exit 1
}

dir_win="$(w cmd /c echo %LOCALAPPDATA%)\\Programs\\Veltrane"
dir=$(w winepath -u "$dir_win")
menu=$(w winepath -u "$(w cmd /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs")/Veltrane.lnk
settings=$(w winepath -u "$(w cmd /c echo %APPDATA%)\\Veltrane")/Veltrane.ini
record=$(w winepath -u "$(w cmd /c echo %LOCALAPPDATA%)\\Veltrane")/proxy-left-on
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrane'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
emulation_key='HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION'
repair_value="\"$dir_win\\veltrane-proxy.exe\" off --if-left-on"

read_key() { # read_key KEY: its values into $key_text (none when the key is missing)
    key_text=$(timeout 120 "$wine" reg query "$1" 2>&1)
    local status=$?
    key_text=${key_text//$'\r'/}
    ((status <= 1)) || fail "reg query $1 gave status $status: $key_text"
    ((status == 0)) || key_text=
}
value() { # value NAME: the data of that value of the key read last, empty when it is missing
    sed -n "s/^    $1    REG_[A-Z_]*    //p" <<<"$key_text"
}
install() { # install: the setup program run silently, as a user runs it
    status_of "$setup" /S
    settle
    [[ $status == 0 ]] || fail "the silent install gave status $status"
}
program_files() { # what the install puts into its folder, one name a line, sorted
    { ((with_window)) && echo Veltrane.exe; printf '%s\n' LICENSE.txt README.txt uninstall.exe veltrane-proxy.exe; } | sort
}
shortcut_names() { # shortcut_names FILE: whether the shortcut holds FILE's name (ANSI or UTF-16)
    python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); n = sys.argv[2]
sys.exit(0 if n.encode() in d or n.encode("utf-16-le") in d else 1)' "$menu" "$1"
}

# A silent install into the empty prefix.
install
[[ $(ls -A "$dir" 2>/dev/null) == "$(program_files)" ]] || fail "installed files: $(ls -A "$dir" | tr '\n' ' ')"
cmp -s "$dir/veltrane-proxy.exe" "$built/veltrane-proxy.exe" || fail "veltrane-proxy.exe is not the built one"
((with_window)) && { cmp -s "$dir/Veltrane.exe" "$built/Veltrane.exe" || fail "Veltrane.exe is not the built one"; }
cmp -s "$dir/README.txt" "$source/README.md" || fail "README.txt is not the README"
licence=$source/LICENSE
[[ -f $licence ]] || licence=/usr/share/common-licenses/GPL-3
cmp -s "$dir/LICENSE.txt" "$licence" || fail "LICENSE.txt is not $licence"
if [[ ! -f $menu ]]; then
    fail "no Start menu entry $menu"
elif ((with_window)); then
    shortcut_names Veltrane.exe || fail "the Start menu entry does not start Veltrane.exe"
else
    shortcut_names README.txt || fail "the Start menu entry does not open README.txt"
fi

declare -A expected=(
    [DisplayName]=Veltrane
    [DisplayVersion]=$version
    [Publisher]="The Veltrane developers"
    [InstallLocation]=$dir_win
    [UninstallString]="\"$dir_win\\uninstall.exe\""
    [QuietUninstallString]="\"$dir_win\\uninstall.exe\" /S"
    [NoModify]=0x1
    [NoRepair]=0x1
)
read_key "$uninstall_key"
for name in "${!expected[@]}"; do
    got=$(value "$name")
    [[ $got == "${expected[$name]}" ]] || fail "uninstall entry $name is '$got', not '${expected[$name]}'"
done
icon=$(value DisplayIcon)
icon_file=$(w winepath -u "${icon%,0}")
[[ $icon == *,0 && -f $icon_file ]] || fail "DisplayIcon '$icon' names no installed file"
((with_window)) && [[ $icon != *'\Veltrane.exe,0' ]] && fail "DisplayIcon '$icon' is not Veltrane.exe's"
size=$(($(value EstimatedSize)))
actual=$(($(du -sk "$dir" | cut -f1)))
((size * 2 > actual && size < actual * 2)) || fail "EstimatedSize $size KB, the folder holds $actual KB"
read_key "$run_key"
[[ $(value "Veltrane Proxy Repair") == "$repair_value" ]] || fail "login repair value: '$(value "Veltrane Proxy Repair")'"

# The installed Veltrane.exe starts, shows its window, and ends with the proxy off.
if ((with_window)); then
    with_display
    w "$dir/veltrane-proxy.exe" set 127.1.1.1:8080 >/dev/null
    (cd "$dir" && exec "$wine" "$dir_win\\Veltrane.exe" >/dev/null 2>&1) &
    veltrane=$!
    if wait_window "$window_title" 60; then
        proxy_off_within 20 || fail "the proxy is still on 20 s after Veltrane's window appeared: $(w "$probe")"
        w "$dir/veltrane-proxy.exe" set 127.1.1.1:8080 >/dev/null
        w taskkill /im Veltrane.exe >/dev/null
        timeout 60 tail --pid="$veltrane" -f /dev/null || fail "Veltrane.exe did not end within a minute of its close"
        grep -qx flags=1 <<<"$(w "$probe")" || fail "the proxy is on after Veltrane ended: $(w "$probe")"
    fi
    settle
    rm -f "$dir"/.proxy_backup*.lock "$dir"/proxy_backup*.txt
    unset DISPLAY
    "$wineserver" -k 2>/dev/null
    settle
fi

# An upgrade over a copy with a list: the list and its set-aside lines stay byte for byte, the
# program's files are put back.
printf '10.1.1.1:80\r\n010.002.003.004:08080\r\nnot a proxy\r\n\r\n10.9.9.9:3128' >"$dir/proxy_backup.txt"
printf 'a host name:80\r\n' >"$dir/proxy_backup_set_aside.txt"
cp "$dir/proxy_backup.txt" "$dir/proxy_backup_set_aside.txt" "$own/"
printf 'damaged' >"$dir/README.txt"
install
for list in proxy_backup.txt proxy_backup_set_aside.txt; do
    cmp -s "$dir/$list" "$own/$list" || fail "the upgrade changed $list"
done
cmp -s "$dir/README.txt" "$source/README.md" || fail "the upgrade did not put README.txt back"
read_key "$run_key"
[[ $(value "Veltrane Proxy Repair") == "$repair_value" ]] || fail "the upgrade lost the login repair"
# Unticked once (here: removed, as the program's option does), the repair stays away on upgrade.
w reg delete "$run_key" /v "Veltrane Proxy Repair" /f >/dev/null
install
read_key "$run_key"
[[ -z $(value "Veltrane Proxy Repair") ]] || fail "an upgrade put back a login repair the user had removed"

# While a program of the install runs, neither an upgrade nor the uninstall changes anything. The
# running one is a stand-in: Wine's cmd.exe in the place of veltrane-proxy.exe, waiting on its input.
snapshot() { (cd "$dir" && sha256sum -- * .[!.]* 2>/dev/null); w reg query "$uninstall_key"; w reg query "$run_key"; }
mv "$dir/veltrane-proxy.exe" "$own/installed-tool.exe"
cp "$(w winepath -u 'C:\windows\system32\cmd.exe')" "$dir/veltrane-proxy.exe"
before=$(snapshot)
mkfifo "$own/stand-in-input"
"$wine" "$dir_win\\veltrane-proxy.exe" /k <"$own/stand-in-input" >/dev/null 2>&1 &
exec {hold}>"$own/stand-in-input"
sleep 2
status_of "$setup" /S
[[ $status == 3 ]] || fail "an upgrade while the program runs gave status $status, not 3"
status_of "$dir_win\\uninstall.exe" /S "_?=$dir_win" # in place, so that its own status is seen
[[ $status == 3 ]] || fail "the uninstall while the program runs gave status $status, not 3"
[[ $(snapshot) == "$before" ]] || fail "an install or uninstall refused while the program ran changed files or entries"
echo exit >&"$hold"
exec {hold}>&-
settle
mv "$own/installed-tool.exe" "$dir/veltrane-proxy.exe"

# A proxy left on by a Veltrane that is gone, the values the program writes, and others' values.
w reg add "$run_key" /v "Veltrane Proxy Repair" /d "$repair_value" /f >/dev/null
w reg add "$run_key" /v Veltrane /d "\"$dir_win\\Veltrane.exe\"" /f >/dev/null
w reg add "$run_key" /v Another /d 'C:\another\program.exe' /f >/dev/null
w reg add "$emulation_key" /v Veltrane.exe /t REG_DWORD /d 11001 /f >/dev/null
w reg add "$emulation_key" /v Another.exe /t REG_DWORD /d 11001 /f >/dev/null
w "$dir/veltrane-proxy.exe" set 127.1.1.1:8080 >/dev/null
mkdir -p "$(dirname "$record")"
printf 'proxy=127.1.1.1:8080\r\nset=2026-12-15T09:00:00Z\r\npid=4242\r\nlock=C:\\gone\\.proxy_backup.txt.lock\r\n' >"$record"
(($(w "$probe" | sed -n 's/^flags=//p') & 2)) || fail "the test could not set the proxy: $(w "$probe")"
settle

# The silent uninstall, as "Apps & features" runs it.
status_of "$dir_win\\uninstall.exe" /S
settle
[[ $status == 0 ]] || fail "the silent uninstall gave status $status"
state=$(w "$probe")
grep -qx flags=1 <<<"$state" || fail "the uninstall did not turn the left-on proxy off: $state"
[[ ! -e $record ]] || fail "the left-on record stayed"
[[ $(ls -A "$dir" 2>/dev/null | tr '\n' ' ') == "proxy_backup.txt proxy_backup_set_aside.txt " ]] ||
    fail "after the uninstall the folder holds: $(ls -A "$dir" | tr '\n' ' ')"
for list in proxy_backup.txt proxy_backup_set_aside.txt; do
    cmp -s "$dir/$list" "$own/$list" || fail "the uninstall changed $list"
done
[[ ! -e $menu ]] || fail "the Start menu entry stayed"
read_key "$uninstall_key"
[[ -z $key_text ]] || fail "the uninstall entry stayed"
read_key "$run_key"
for gone in "Veltrane Proxy Repair" Veltrane; do
    [[ -z $(value "$gone") ]] || fail "the Run value '$gone' stayed"
done
[[ -n $(value Another) ]] || fail "the uninstall removed another program's Run value"
read_key "$emulation_key"
[[ -z $(value Veltrane.exe) ]] || fail "the browser emulation value of Veltrane.exe stayed"
[[ -n $(value Another.exe) ]] || fail "the uninstall removed another program's emulation value"

# Driven by keys as a user does: the licence page, the options page with the repair unticked, the
# folder page, the finish page.
with_display
"$wine" "$setup" >/dev/null 2>&1 &
setup_pid=$!
if wait_window "Veltrane Setup "; then
    keys Return # the licence page
    sleep 1.5
    keys Down space Return # the options page: the repair unticked
    sleep 1.5
    keys Return # the folder page: Install
    for _ in $(seq 1 300); do [[ -f $dir/uninstall.exe ]] && break; sleep 0.1; done
    sleep 2
    keys Return # Finish; with Veltrane.exe its "Run Veltrane" box is ticked, as a user leaves it
    if ((with_window)) && wait_window "$window_title" 60; then
        w taskkill /im Veltrane.exe >/dev/null
    fi
fi
timeout 60 tail --pid="$setup_pid" -f /dev/null || fail "the setup did not end after its finish page"
settle
for file in $(program_files); do
    [[ -f $dir/$file ]] || fail "the setup driven by keys did not install $file"
done
read_key "$run_key"
[[ -z $(value "Veltrane Proxy Repair") ]] || fail "the repair unticked on the options page was written"
grep -qx 'RepairAtLogin=False' <(tr -d '\r' <"$settings") ||
    fail "the repair unticked on the options page is not in the program's settings, which would put it back"
read_key "$uninstall_key"
[[ $(value DisplayName) == Veltrane ]] || fail "the setup driven by keys wrote no uninstall entry"

if ((with_window)); then
    finish "the installer under Wine, with the installed window"
else
    finish "the installer under Wine (no Veltrane.exe in this build: the window's part did not run)"
fi
