#!/usr/bin/env bash
# veltrane-proxy on Linux, run as a user runs it, through run-isolated.sh (a keyfile GSettings store
# and a config folder of this test's own): each command's effect on the stores, its output and exit
# status. Argument: the tool.
set -u
tool=$1
# Mounts of its own (an /etc with GSettings locks, a full disk) need a private mount namespace, which
# only root can make: the test reruns itself in one when it can.
if [[ -z ${VELTRANE_PRIVATE_MOUNTS:-} ]] && unshare -m true 2>/dev/null; then
    VELTRANE_PRIVATE_MOUNTS=1 exec unshare -m bash "$0" "$@"
fi
launch=()
source "$(dirname "$0")/tool-checks.sh"
gnome() { gsettings get "org.gnome.system.proxy${2:+.$2}" "$1"; }

# It is a tool without the toolkit.
if ldd "$tool" | grep -qi 'libQt'; then fail "veltrane-proxy links Qt"; fi

# Usage errors: status 2 and a message naming the problem.
run 0 --help
[[ $out == *"set ADDRESS:PORT"* && $out == *"keeps showing the proxy"* ]] || fail "help text: $out"
[[ $out == *"--version"* && $out == *"VELTRANE_PROXY_STORE"* && $out == *"Exit status:"* ]] ||
    fail "help names --version, the environment and the exit status: $out"
[[ $out == *"GNU General Public License as published by the Free Software"*"version 3 of the License, or"* ]] ||
    fail "help ends without the licence notice: $out"
# --version before the command: the version and the licence, and nothing else is done.
for args in "--version" "--store memory --version" "--version off"; do
    # shellcheck disable=SC2086 # the words are the arguments
    run 0 $args
    [[ $out == "veltrane-proxy "[0-9]*.[0-9]*.[0-9]*$'\n'"Copyright (C) "*"GPLv3+: GNU GPL version 3 or later"* ]] ||
        fail "veltrane-proxy $args printed: $out"
done
run 2
[[ $err == *"a command is missing"* ]] || fail "no command: $err"
run 2 switch
[[ $err == *'unknown command "switch"'* ]] || fail "unknown command: $err"
run 2 --store dconf off
[[ $err == *'unknown store "dconf"'* ]] || fail "unknown store: $err"
run 2 --store wininet off
[[ $err == *"does not exist on this system"* ]] || fail "wininet on Linux: $err"
run 2 set
run 2 off now

# set, show, off on the GNOME settings, read back with gsettings.
run 2 --store gnome set 10.0.0.1:80
[[ $err == *'"10.0.0.1:80" is not a proxy'* ]] || fail "invalid text message: $err"
[[ $(gnome mode) == "'none'" ]] || fail "an invalid text changed the mode: $(gnome mode)"
run 0 --store gnome set 010.001.002.003:00080
[[ $out == 'Proxy set to "010.001.002.003:00080" (GNOME)' ]] || fail "set printed: $out"
[[ $(gnome mode) == "'manual'" ]] || fail "mode after set: $(gnome mode)"
[[ $(gnome host https) == "'10.1.2.3'" && $(gnome port https) == 80 ]] ||
    fail "server after set: $(gnome host https) $(gnome port https)"
run 0 --store gnome show
[[ $out == "GNOME: on, server 10.1.2.3:80, bypass localhost;127.0.0.0/8;::1;local" ]] || fail "show: $out"
run 0 --store gnome off
[[ $(gnome mode) == "'none'" ]] || fail "mode after off: $(gnome mode)"
run 0 --store gnome off
[[ $out == "Proxy turned off (GNOME)" ]] || fail "second off printed: $out"
run 0 --store gnome show
[[ $out == "GNOME: off (direct access), stored server 10.1.2.3:80,"* ]] || fail "show after off: $out"

# Without --store, the program's own choice: the GNOME settings here, or VELTRANE_PROXY_STORE.
run 0 set 10.4.5.6:8080
[[ $out == *"(GNOME)" && $(gnome host http) == "'10.4.5.6'" ]] || fail "default store: $out"
VELTRANE_PROXY_STORE=kde run 0 set 10.4.5.6:8080
grep -qx 'httpProxy=http://10.4.5.6 8080' "$XDG_CONFIG_HOME/kioslaverc" || fail "VELTRANE_PROXY_STORE=kde"
# The variable names real stores only: the test stores are an unknown value, warned about, and the
# desktop's store takes the change.
host=7
for seam in memory refuse; do
    host=$((host + 1))
    VELTRANE_PROXY_STORE=$seam run 0 set 10.5.6.$host:8080
    [[ $out == *"(GNOME)" && $(gnome host http) == "'10.5.6.$host'" ]] ||
        fail "VELTRANE_PROXY_STORE=$seam was used: $out"
    [[ $err == *"VELTRANE_PROXY_STORE=\"$seam\" is not one of gnome, kde, wininet"* ]] ||
        fail "no warning for VELTRANE_PROXY_STORE=$seam: $err"
done
run 2 --store refuse off
[[ $err == *'unknown store "refuse"'* ]] || fail "--store refuse: $err"

# GNOME all or nothing: a key the administrator locked (the keyfile backend's lock list in
# /etc/glib-2.0/settings, on a private copy of /etc) refuses the change before anything is written,
# and so does a disk too full for the settings file.
gnome_state() { echo "$(gnome mode) $(gnome host http) $(gnome port https) $(gnome ignore-hosts)"; }
if [[ -n ${VELTRANE_PRIVATE_MOUNTS:-} ]]; then
    mount --make-rprivate /
    mkdir -p "$work/etc-upper" "$work/etc-work"
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc-upper,workdir=$work/etc-work" /etc
    run 0 --store gnome set 10.1.1.1:81
    run 0 --store gnome off
    before=$(gnome_state)
    mkdir -p /etc/glib-2.0/settings
    # A locked bypass list: the host, ports and mode it would have written stay as they were.
    echo /system/proxy/ignore-hosts >/etc/glib-2.0/settings/locks
    run 1 --store gnome set 10.66.66.66:8080
    [[ $err == *"nothing was switched"*"locked by the administrator"*"org.gnome.system.proxy ignore-hosts"* ]] ||
        fail "locked ignore-hosts message: $err"
    [[ $(gnome_state) == "$before" ]] || fail "a locked ignore-hosts left GNOME switched: $(gnome_state)"
    # The mode locked at manual by the administrator: neither set nor off changes anything.
    printf "[system/proxy]\nmode='manual'\n" >/etc/glib-2.0/settings/defaults
    echo /system/proxy/mode >/etc/glib-2.0/settings/locks
    before=$(gnome_state)
    for command in "set 10.66.66.66:8080" off; do
        run 1 --store gnome $command
        [[ $err == *"locked by the administrator"*"): org.gnome.system.proxy mode"* ]] ||
            fail "locked mode, $command: $err"
        [[ $(gnome_state) == "$before" ]] || fail "a locked mode, $command switched GNOME: $(gnome_state)"
    done
    rm -rf /etc/glib-2.0
    umount /etc

    # A full disk under the keyfile: one page for the file, the other taken, so no new file fits.
    settings=$XDG_CONFIG_HOME/glib-2.0/settings
    cp "$settings/keyfile" "$work/keyfile"
    mount -t tmpfs -o size=8k tmpfs "$settings"
    cp "$work/keyfile" "$settings/keyfile"
    head -c 4000 /dev/zero >"$settings/filler"
    before=$(gnome_state)
    run 1 --store gnome set 10.66.66.66:8080
    [[ $err == *"nothing was switched"*"did not store the change"* ]] || fail "full disk message: $err"
    [[ $(gnome_state) == "$before" ]] || fail "a full disk left GNOME switched: $(gnome_state)"
    cmp -s "$settings/keyfile" "$work/keyfile" || fail "a full disk changed the keyfile"
    umount "$settings"
elif ((EUID == 0)); then
    fail "root could not make a private mount namespace: the GSettings locks and the full disk went untried"
else
    echo "SKIP: GSettings locks and a full disk need a private mount namespace (run as root)"
fi

# A GSettings file that GLib cannot parse would be read as empty and replaced by the keys written:
# the store refuses instead and leaves it as it is.
settings=$XDG_CONFIG_HOME/glib-2.0/settings
cp "$settings/keyfile" "$work/keyfile"
printf '[org/example]\nkept=1\n[unclosed\n' >"$settings/keyfile"
cp "$settings/keyfile" "$work/broken-keyfile"
run 1 --store gnome set 10.66.66.66:8080
[[ $err == *"keyfile cannot be read"*"left as it is"* ]] || fail "unparsable keyfile message: $err"
cmp -s "$settings/keyfile" "$work/broken-keyfile" || fail "an unparsable keyfile was replaced"
run 1 --store gnome show
cp "$work/keyfile" "$settings/keyfile"

# KDE: a kioslaverc that cannot be read is a refusal (status 1) and is left alone.
mkdir -p "$work/broken/kioslaverc"
XDG_CONFIG_HOME="$work/broken" run 1 --store kde set 10.1.2.3:80
[[ $err == *"refused"*"kioslaverc"* ]] || fail "refusal message: $err"
[[ -d "$work/broken/kioslaverc" ]] || fail "the unreadable kioslaverc was replaced"
XDG_CONFIG_HOME="$work/broken" run 1 --store kde show

# KDE's locks: what kreadconfig5 (KDE's own reader) gives is what KDE uses. A group or key marked
# [$i] in a system kioslaverc ($XDG_CONFIG_DIRS) or in the user's own, or a whole system file marked
# [$i], refuses the change with nothing written; show reports what KDE uses.
kread() { kreadconfig5 --file kioslaverc --group "Proxy Settings" --key "$1"; }
mkdir -p "$work/xdg" "$work/kde"
user_rc="$work/kde/kioslaverc"
export XDG_CONFIG_DIRS="$work/xdg"
while IFS='|' read -r what system user; do
    printf '%b' "$system" >"$work/xdg/kioslaverc"
    printf '%b' "$user" >"$user_rc"
    cp "$user_rc" "$work/user-before"
    before=$(XDG_CONFIG_HOME="$work/kde" kread httpProxy)
    XDG_CONFIG_HOME="$work/kde" run 1 --store kde set 10.66.66.66:8080
    [[ $err == *"nothing was switched"*"locked against changes"* ]] || fail "$what: message: $err"
    cmp -s "$user_rc" "$work/user-before" || fail "$what: kioslaverc was changed"
    [[ $(XDG_CONFIG_HOME="$work/kde" kread httpProxy) == "$before" ]] || fail "$what: KDE's proxy changed"
    XDG_CONFIG_HOME="$work/kde" run 1 --store kde off
done <<'CASES'
group locked by the administrator|[Proxy Settings][$i]\nProxyType=1\nhttpProxy=http://10.9.9.9 99\n|[Proxy Settings]\nProxyType=0\nhttpProxy=http://10.1.1.1 81\n
key locked by the administrator|[Proxy Settings]\nProxyType[$i]=1\nhttpProxy=http://10.9.9.9 99\n|[Proxy Settings]\nhttpProxy=http://10.1.1.1 81\n
file locked by the administrator|[$i]\n[Proxy Settings]\nProxyType=1\nhttpProxy=http://10.9.9.9 99\n|[Proxy Settings]\nProxyType=0\n
group locked in the user's file||[Proxy Settings][$i]\nProxyType=0\nhttpProxy=http://10.1.1.1 81\n
key locked in the user's file||[Proxy Settings]\nProxyType[$i]=0\n
CASES
# show gives what KDE uses: the administrator's locked values over the user's.
printf '[Proxy Settings][$i]\nProxyType=1\nhttpProxy=http://10.9.9.9 99\nNoProxyFor=corp\n' >"$work/xdg/kioslaverc"
printf '[Proxy Settings]\nProxyType=0\nhttpProxy=http://10.1.1.1 81\n' >"$user_rc"
XDG_CONFIG_HOME="$work/kde" run 0 --store kde show
[[ $(XDG_CONFIG_HOME="$work/kde" kread httpProxy) == "http://10.9.9.9 99" ]] || fail "kreadconfig5 setup"
[[ $out == "KDE: on, server 10.9.9.9:99, bypass corp" ]] || fail "show under a locked group: $out"
# Unlocked system values count too: the user's file overrides them and the bypass joins them.
printf '[Proxy Settings]\nProxyType=1\nNoProxyFor=corp\n' >"$work/xdg/kioslaverc"
printf '' >"$user_rc"
XDG_CONFIG_HOME="$work/kde" run 0 --store kde set 10.2.2.2:82
[[ $(XDG_CONFIG_HOME="$work/kde" kread httpProxy) == "http://10.2.2.2 82" &&
    $(XDG_CONFIG_HOME="$work/kde" kread NoProxyFor) == "corp,local" ]] ||
    fail "set over unlocked system values: $(cat "$user_rc")"
XDG_CONFIG_HOME="$work/kde" run 0 --store kde off
[[ $(XDG_CONFIG_HOME="$work/kde" kread ProxyType) == 0 ]] || fail "off over a system ProxyType=1"
rm -f "$work/xdg/kioslaverc"
unset XDG_CONFIG_DIRS

# A session bus that accepts and never answers: the file is still written, the silence is reported,
# and the tool ends (bounded by timeout; the store gives the bus two seconds).
perl -MIO::Socket::UNIX -e '
    my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 5) or die;
    my @held; alarm 60; while (my $c = $s->accept) { push @held, $c }' "$work/silent-bus" &
silent=$!
for _ in $(seq 50); do [[ -S $work/silent-bus ]] && break; sleep 0.1; done
launch=(timeout 30)
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent-bus" run 0 --store kde set 10.4.4.4:84
launch=()
grep -qx 'httpProxy=http://10.4.4.4 84' "$XDG_CONFIG_HOME/kioslaverc" || fail "silent bus: kioslaverc not written"
[[ $err == *"warning"*"session bus did not answer"* ]] || fail "silent bus not reported: $err"
kill "$silent"
wait "$silent" 2>/dev/null

# Small ones, each a line: status, what to check, the arguments. An empty store name is a usage
# error (a script's unset variable must not change the desktop).
cp "$XDG_CONFIG_HOME/kioslaverc" "$work/kde-before"
gnome_before=$(gnome_state)
run 2 --store "" set 10.66.66.66:8080
[[ $err == *"--store needs a value"* ]] || fail "--store \"\": $err"
for option in --store= "--store= "; do
    run 2 "$option" set 10.66.66.66:8080
    [[ $err == *"--store needs a value"* ]] || fail "$option: $err"
done
cmp -s "$XDG_CONFIG_HOME/kioslaverc" "$work/kde-before" || fail "an empty --store changed kioslaverc"
[[ $(gnome_state) == "$gnome_before" ]] || fail "an empty --store changed GNOME"

# A successful set echoes its argument quoted, without raw control characters.
run 0 --store memory set $'\t10.1.2.3:80'
[[ $out == 'Proxy set to "?10.1.2.3:80" (memory)' ]] || fail "set echo: $out"

# A read-only (0444) kioslaverc is left alone, for root (who may write any file) and for its owner.
mkdir -p "$work/ro"
printf '[Proxy Settings]\nProxyType=0\n' >"$work/ro/kioslaverc"
chmod 0444 "$work/ro/kioslaverc"
XDG_CONFIG_HOME="$work/ro" run 1 --store kde set 10.66.66.66:8080
[[ $err == *"read-only"* ]] || fail "read-only kioslaverc message: $err"
grep -qx 'ProxyType=0' "$work/ro/kioslaverc" || fail "a read-only kioslaverc was replaced"
if ((EUID == 0)); then
    chmod 0755 "$work"
    chown -R nobody:nogroup "$work/ro"
    launch=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    XDG_CONFIG_HOME="$work/ro" run 1 --store kde set 10.66.66.66:8080
    grep -qx 'ProxyType=0' "$work/ro/kioslaverc" || fail "a read-only kioslaverc was replaced for its owner"
    # No HOME and no account to find one: refused, nothing written anywhere.
    launch=(env -u HOME -u XDG_CONFIG_HOME setpriv --reuid=54321 --regid=54321 --clear-groups)
    run 1 --store kde set 10.66.66.66:8080
    [[ $err == *"no home folder"* ]] || fail "no home: $err"
    launch=()
    chmod 0700 "$work"
fi

# A dangling kioslaverc link stays a link: the file is created where it points.
mkdir -p "$work/linked" "$work/dotfiles"
ln -s ../dotfiles/kioslaverc "$work/linked/kioslaverc"
XDG_CONFIG_HOME="$work/linked" run 0 --store kde set 10.5.5.5:85
[[ -L "$work/linked/kioslaverc" ]] || fail "a dangling kioslaverc link was replaced by a file"
grep -qx 'httpProxy=http://10.5.5.5 85' "$work/dotfiles/kioslaverc" || fail "the link's file was not written"

# random: a missing or empty list is a usage error and changes nothing.
run 0 --store kde off
run 2 --store kde random "$work/none.txt"
[[ $err == *"there is no proxy list"*"none.txt"* ]] || fail "missing list: $err"
printf 'not a proxy\r\n\r\n' >empty.txt
run 2 --store kde random empty.txt
[[ $err == *"has no valid entry"* ]] || fail "empty list: $err"
grep -qx 'ProxyType=0' "$XDG_CONFIG_HOME/kioslaverc" || fail "a failed random changed kioslaverc"

# A list of one: always that entry.
printf '10.7.7.7:3128\r\n' >one.txt
run 0 --store kde random one.txt
grep -qx 'httpProxy=http://10.7.7.7 3128' "$XDG_CONFIG_HOME/kioslaverc" || fail "random over one entry"

# A list of many: every entry is picked (missing one in 60 draws of 3 has a chance near 1e-10).
printf '10.1.1.1:81\r\n10.2.2.2:82\r\n10.3.3.3:83\r\n' >three.txt
: >picked.txt
for _ in $(seq 60); do
    "$tool" --store memory random three.txt >>picked.txt || fail "random over three entries"
done
for entry in 10.1.1.1:81 10.2.2.2:82 10.3.3.3:83; do
    grep -qx "Proxy set to \"$entry\" (memory)" picked.txt || fail "random never picked $entry"
done

# Without a file, the program's own list beside the executable.
mkdir -p "$work/program"
cp "$tool" "$work/program/veltrane-proxy"
printf '10.8.8.8:8888\r\n' >"$work/program/proxy_backup.txt"
"$work/program/veltrane-proxy" --store memory random >out.txt 2>&1 || fail "random with the program's list"
grep -qx 'Proxy set to "10.8.8.8:8888" (memory)' out.txt || fail "random default list: $(cat out.txt)"
# A list that was saved to the user's data folder later is the one the program reads, so it wins.
mkdir -p "$XDG_DATA_HOME/Veltrane"
printf '10.9.9.9:9999\r\n' >"$XDG_DATA_HOME/Veltrane/proxy_backup.txt"
touch -d '2020-01-01' "$work/program/proxy_backup.txt"
"$work/program/veltrane-proxy" --store memory random >out.txt 2>&1 || fail "random with the user's list"
grep -qx 'Proxy set to "10.9.9.9:9999" (memory)' out.txt || fail "random default list saved last: $(cat out.txt)"

finish "veltrane-proxy"
