#!/usr/bin/env bash
# veltrane-proxy import, run as a user runs it: what it prints, its exit status, and the list file
# on disk afterwards. Argument: the tool.
set -u
tool=$1
launch=()
source "$(dirname "$0")/../cli/tool-checks.sh"

printf '<table>\n<tr><td>10.1.2.3</td><td>8080</td></tr>\n<tr><td>Version 1.2.3.4</td></tr>\n' >page.html
printf 'http://user:pw@10.1.2.4:3128/\n10.1.2.3:81\n10.1.2.5:80\n' >>page.html

# Usage errors and inputs that cannot be read: status 2, the list untouched.
run 2 import
[[ $err == *"import needs at least one FILE"* ]] || fail "no file: $err"
run 2 import --bogus page.html
[[ $err == *'unknown option "--bogus" for import'* ]] || fail "unknown option: $err"
run 2 import page.html --to
[[ $err == *"--to needs a list file"* ]] || fail "--to without a value: $err"
run 2 import page.html --dry-run=yes
[[ $err == *'unknown option "--dry-run=yes" for import'* ]] || fail "a flag with a value: $err"
run 2 import $'--bo\tgus' page.html
[[ $err == *'unknown option "--bo?gus" for import'* ]] || fail "control character in an option: $err"
run 2 import none.html --to list.txt
[[ $err == *'there is no file "none.html"'* ]] || fail "missing file: $err"
printf '10.1.2.3:80\n\0\0\0\0' >binary.bin
run 2 import binary.bin --to list.txt
[[ $err == *'"binary.bin" is not a text file (it holds NUL bytes)'* ]] || fail "binary file: $err"
[[ ! -e list.txt ]] || fail "a refused import created the list"

# Nothing found: status 1.
printf 'no proxies here\n10.1.2.3 12:30\n' >empty.txt
run 1 import empty.txt --to list.txt
[[ $err == *"no proxy found"* ]] || fail "nothing found: $err"
[[ $out == *"Lines not taken: 1"* ]] || fail "nothing found printed: $out"

# SOCKS proxies are named and not taken; logins and passwords never reach the output.
printf 'socks5://10.1.2.7:1080\nsocks4 10.1.2.8 1080\nhttp://bob:Secr3t@10.1.2.9:0/\n' >secrets.txt
printf '{"ip": "10.1.2.10", "password": "Winter2024!"}\n10.1.2.11:99999:alice:Pa55\n' >>secrets.txt
run 1 import secrets.txt --to list.txt
[[ $out == *"2 SOCKS proxies not taken: Veltrane switches HTTP proxies"* ]] || fail "SOCKS line: $out"
[[ $out == *'secrets.txt:3: port out of range (1 to 65535): http://***@10.1.2.9:0/'* ]] ||
    fail "masked URL: $out"
[[ $out == *'secrets.txt:4: no port: "ip": "10.1.2.10", "password": "***"}'* ]] || fail "masked field: $out"
[[ $out == *'secrets.txt:5: port out of range (1 to 65535): 10.1.2.11:99999:***'* ]] ||
    fail "masked login after the port: $out"
for secret in Secr3t Winter2024 Pa55 alice bob; do
    [[ $out$err != *"$secret"* ]] || fail "the output shows $secret: $out"
done
[[ ! -e list.txt ]] || fail "an import of nothing created the list"

# --dry-run prints what would happen and leaves the file as it was, byte for byte.
printf '10.1.2.5:9999\r\n' >list.txt
cp list.txt before.txt
run 0 import page.html --to list.txt --dry-run
[[ $out == *"Found 4 proxies: 1 already in the list, 1 repeated in the text, 2 new"* ]] || fail "counts: $out"
[[ $out == *"1 came with a login"* ]] || fail "login count: $out"
[[ $out == *"page.html:3: no port: <tr><td>Version 1.2.3.4</td></tr>"* ]] || fail "reason line: $out"
[[ $out == *"Would add 2 proxies to list.txt (dry run: nothing changed)"* ]] || fail "dry run: $out"
cmp -s list.txt before.txt || fail "--dry-run changed the list"

# Several files are read as one text: a proxy of an earlier file repeats in a later one, and the
# lines not taken are named by their file; --to=LIST is --to LIST.
printf '10.1.2.3:9000\nnothing here\n10.1.2.7 is down\n10.1.2.6:80\n' >more.txt
run 0 import page.html more.txt --to=list.txt --dry-run
[[ $out == *"Found 6 proxies: 1 already in the list, 2 repeated in the text, 3 new"* ]] || fail "two files: $out"
[[ $out == *"more.txt:3: no port: 10.1.2.7 is down"* && $out != *"nothing here"* ]] || fail "second file's line: $out"
run 2 import page.html none.html --to list.txt
[[ $err == *'there is no file "none.html"'* ]] || fail "missing second file: $err"
cmp -s list.txt before.txt || fail "a dry run or a refused import changed the list"

# The new entries are appended in the order found, in the file's own line ends; the file is replaced
# (a new inode: a reader never sees half of it) and keeps its mode.
chmod 640 list.txt
ln list.txt old-link.txt
run 0 import page.html --to list.txt
[[ $out == *"Added 2 proxies to list.txt"* ]] || fail "added: $out"
[[ $(cat list.txt) == $'10.1.2.5:9999\r\n10.1.2.3:8080\r\n10.1.2.4:3128\r' ]] || fail "list after import: $(od -c list.txt)"
cmp -s old-link.txt before.txt || fail "the old file was changed in place instead of replaced"
[[ $(stat -c %a list.txt) == 640 ]] || fail "mode after import: $(stat -c %a list.txt)"
run 1 import page.html --to list.txt
[[ $out == *"Nothing to add to list.txt"* ]] || fail "second import: $out"

# A list with LF lines and no line end at its end stays in LF.
printf '10.9.9.9:80\n10.9.9.8:80' >lf.txt
run 0 import page.html --to lf.txt
[[ $(cat lf.txt; echo x) == $'10.9.9.9:80\n10.9.9.8:80\n10.1.2.3:8080\n10.1.2.4:3128\n10.1.2.5:80\nx' ]] ||
    fail "LF list after import: $(od -c lf.txt)"

# Veltrane's own list (beside the program here) while a Veltrane holds its lock: refused and left
# alone; --to another list still works; once the lock is free, the import goes through.
mkdir -p program
cp "$tool" program/veltrane-proxy
printf '10.8.8.8:8888\r\n' >program/proxy_backup.txt
lock=program/.proxy_backup.txt.lock
# -o: only flock itself holds the lock, not the sleep it runs; both are ended below by their ids.
flock -o "$lock" sleep 60 &
holder=$!
for _ in $(seq 100); do
    flock -n "$lock" true || break
    sleep 0.1
done
program/veltrane-proxy import page.html >out.txt 2>err.txt
status=$?
[[ $status == 1 ]] || fail "import while Veltrane runs gave status $status"
grep -q 'Veltrane is running and owns the list' err.txt || fail "refusal message: $(cat err.txt)"
[[ $(cat program/proxy_backup.txt) == $'10.8.8.8:8888\r' ]] || fail "the owned list changed"
program/veltrane-proxy import page.html --dry-run >out.txt 2>err.txt || fail "a dry run while Veltrane runs"
program/veltrane-proxy import page.html --to other.txt >out.txt 2>err.txt || fail "--to while Veltrane runs"
[[ $(cat other.txt) == $'10.1.2.3:8080\r\n10.1.2.4:3128\r\n10.1.2.5:80\r' ]] || fail "other list: $(od -c other.txt)"
# The same list reached through a symbolic link is the same list: refused too (the window would save
# its own list over the import when it ends).
ln -s program/proxy_backup.txt link.txt
ln -s link.txt link-of-link.txt
for link in link.txt link-of-link.txt; do
    program/veltrane-proxy import page.html --to "$link" >out.txt 2>err.txt
    status=$?
    [[ $status == 1 ]] || fail "import through $link while Veltrane runs gave status $status"
    grep -q 'Veltrane is running and owns the list' err.txt || fail "refusal through $link: $(cat err.txt)"
done
[[ $(cat program/proxy_backup.txt) == $'10.8.8.8:8888\r' ]] || fail "the owned list changed through a link"
sleeper=$(pgrep -P "$holder")
kill "$holder" $sleeper
wait "$holder" 2>/dev/null
program/veltrane-proxy import page.html >out.txt 2>err.txt || fail "import after Veltrane ended: $(cat err.txt)"
[[ $(cat program/proxy_backup.txt) == $'10.8.8.8:8888\r\n10.1.2.3:8080\r\n10.1.2.4:3128\r\n10.1.2.5:80\r' ]] ||
    fail "own list after import: $(od -c program/proxy_backup.txt)"

# An interrupt during the final write: the list is whole (as it was, or with the import) and no
# temporary file is left beside it. Job control, so that the background import gets SIGINT as from a
# terminal instead of ignoring it.
set -m
"$tool" judge --help >/dev/null 2>&1 # warm the binary
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "10.%d.%d.%d:8080\r\n", int(i / 62500) + 1, int(i / 250) % 250 + 1, i % 250 + 1 }' >big.txt
printf '10.200.1.1:80\n10.200.1.2:81\n' >two.txt
interrupted=0
for delay in $(seq 0.01 0.01 0.40); do
    cp big.txt sig.txt
    "$tool" import two.txt --to sig.txt >sig-out.txt 2>sig-err.txt &
    pid=$!
    sleep "$delay"
    kill -INT "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    # Stopped during the write (the list unchanged), or held until after it (the list replaced).
    [[ $(cat sig-err.txt) == *"not changed: interrupted"* ]] || { ((status == 130)) && ! cmp -s sig.txt big.txt; } &&
        interrupted=$((interrupted + 1))
    leftover=$(find . -maxdepth 1 -name '.sig.txt.tmp-*' | head -1)
    [[ -z $leftover ]] || fail "SIGINT after ${delay}s left $leftover (status $status)"
    if ! cmp -s sig.txt big.txt; then
        { cat big.txt; printf '10.200.1.1:80\r\n10.200.1.2:81\r\n'; } | cmp -s - sig.txt ||
            fail "SIGINT after ${delay}s left the list neither old nor new"
    fi
    rm -f .sig.txt.tmp-*
done
echo "SIGINT came during the write in $interrupted of 40 runs"
set +m

finish "veltrane-proxy import"
