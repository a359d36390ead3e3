#!/usr/bin/env bash
# `veltrane-proxy off --if-left-on` against records written here, on the keyfile GSettings store of
# run-isolated.sh: damaged records, a Veltrane that still runs (its lock held, or its process alive),
# a process id now used by another program, and a setting that cannot be read. Argument: the tool.
set -u
tool=$1
launch=()
source "$(dirname "$0")/tool-checks.sh"
record=$XDG_STATE_HOME/Veltrane/proxy-left-on
lock=$work/.proxy_backup.txt.lock
mkdir -p "$(dirname "$record")"
gnome() { gsettings get "org.gnome.system.proxy${2:+.$2}" "$1"; }
proxy_on() { # the proxy a dead Veltrane left on
    gsettings set org.gnome.system.proxy.http host 127.1.1.1
    gsettings set org.gnome.system.proxy.http port 8080
    gsettings set org.gnome.system.proxy mode manual
}
dead_pid() { # a process id that is gone
    sleep 0 &
    local pid=$!
    wait "$pid"
    echo "$pid"
}
write_record() { # write_record PID [PROGRAM]
    printf '# test\nproxy=127.1.1.1:8080\nset=2026-12-15T09:00:00Z\npid=%s\nprogram=%s\nboot=%s\nlock=%s\n' \
        "$1" "${2:-Veltrane}" "$(cat /proc/sys/kernel/random/boot_id)" "$lock" >"$record"
}

# Damaged records: left alone, removed, said.
damaged=(
    'garbage'
    $'proxy=127.1.1.1:8080\nset=x\nlock=/tmp/l'
    $'proxy=not-a-proxy\nset=x\npid=12\nlock=/tmp/l'
    $'proxy=127.1.1.1:8080\nset=x\npid=12x\nlock=/tmp/l'
    $'proxy=127.1.1.1:8080\nproxy=127.1.1.2:8080\nset=x\npid=12\nlock=/tmp/l'
    ''
)
for text in "${damaged[@]}"; do
    proxy_on
    printf '%s\n' "$text" >"$record"
    run 0 off --if-left-on
    [[ $out == "The record $record was damaged ("*"): removed, the proxy setting is left as it is." ]] ||
        fail "damaged record ${text@Q}: $out"
    [[ $(gnome mode) == "'manual'" ]] || fail "a damaged record ${text@Q} switched the proxy off"
    [[ ! -e $record ]] || fail "the damaged record ${text@Q} stayed"
done

# A dead process, and an id now used by another program: turned off.
for pid in "$(dead_pid)" "$$"; do
    proxy_on
    write_record "$pid"
    run 0 off --if-left-on
    [[ $out == "Proxy 127.1.1.1:8080 left on by Veltrane (process $pid, 2026-12-15T09:00:00Z) turned off (GNOME)" ]] ||
        fail "left on by $pid: $out"
    [[ $(gnome mode) == "'none'" ]] || fail "left on by $pid: still $(gnome mode)"
    [[ ! -e $record ]] || fail "the record of $pid stayed"
done

# A record of another boot names no running process, whatever runs with that id now.
proxy_on
write_record "$$" bash
sed -i 's/^boot=.*/boot=00000000-0000-0000-0000-000000000000/' "$record"
run 0 off --if-left-on
[[ $(gnome mode) == "'none'" ]] || fail "a record of an earlier boot was taken for a running Veltrane: $out"

# A Veltrane still runs: its lock is held (a dead id in the record), or its process lives.
proxy_on
write_record "$(dead_pid)"
exec {held}>"$lock"
flock -n "$held" || fail "the test could not take the lock"
run 0 off --if-left-on
[[ $out == "Veltrane is running (process "*"): the proxy 127.1.1.1:8080 is left to it." ]] || fail "lock held: $out"
[[ $(gnome mode) == "'manual'" && -e $record ]] || fail "lock held: the proxy or the record went"
exec {held}>&-
write_record "$$" bash
run 0 off --if-left-on
[[ $out == "Veltrane is running (process $$): the proxy 127.1.1.1:8080 is left to it." ]] || fail "alive: $out"
[[ $(gnome mode) == "'manual'" && -e $record ]] || fail "alive: the proxy or the record went"

# A setting that cannot be read: status 1, the record kept for the next login.
write_record "$(dead_pid)"
mkdir -p "$XDG_CONFIG_HOME/kioslaverc"
run 1 --store kde off --if-left-on
[[ -e $record ]] || fail "the record went although nothing was switched"
rmdir "$XDG_CONFIG_HOME/kioslaverc"

# No record: nothing at all, even without a store.
rm -f "$record"
run 0 --store wininet off --if-left-on
[[ $out == "No proxy left on by Veltrane: nothing to do." ]] || fail "no record: $out"
run 2 off --if-left-on now
finish "veltrane-proxy off --if-left-on"
