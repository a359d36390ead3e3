#!/usr/bin/env bash
# veltrane-proxy.exe under Wine: what WinINet holds for the LAN connection after set, show and off,
# read back by wininet-probe.exe. Arguments: the tool, the probe, run-wine.sh.
set -u
tool=$1 probe=$2 wine=$3
launch=("$wine")
source "$(dirname "$0")/tool-checks.sh"
held() { "$wine" "$probe" | tr -d '\r'; }

run 0 set 10.1.2.3:80
[[ $out == 'Proxy set to "10.1.2.3:80" (WinINet)' ]] || fail "set printed: $out"
state=$(held)
flags=$(sed -n 's/^flags=//p' <<<"$state")
(( flags & 2 )) || fail "after set the proxy flag is not set: $state"
grep -qx 'server=10.1.2.3:80' <<<"$state" || fail "after set WinINet does not hold the server: $state"

run 0 show
[[ $out == "WinINet: on, server 10.1.2.3:80"* ]] || fail "show after set printed: $out"

run 0 off
[[ $out == "Proxy turned off (WinINet)" ]] || fail "off printed: $out"
state=$(held)
grep -qx 'flags=1' <<<"$state" || fail "after off the flags are not direct only: $state"
grep -qx 'server=10.1.2.3:80' <<<"$state" || fail "after off the server is no longer stored: $state"
run 0 show
[[ $out == "WinINet: off (direct access), stored server 10.1.2.3:80"* ]] || fail "show after off printed: $out"

# The exact text reaches WinINet, leading zeros and all.
run 0 --store wininet set 010.001.002.003:00080
grep -qx 'server=010.001.002.003:00080' <<<"$(held)" || fail "the text was not passed as given: $(held)"

# A text that fails validation changes nothing.
run 2 set 10.0.0.1:80
[[ $err == *'"10.0.0.1:80" is not a proxy'* ]] || fail "invalid text message: $err"
grep -qx 'server=010.001.002.003:00080' <<<"$(held)" || fail "an invalid text changed WinINet: $(held)"

# A list of one entry, given by a file name.
printf '10.7.7.7:3128\r\n' >one.txt
run 0 random one.txt
grep -qx 'server=10.7.7.7:3128' <<<"$(held)" || fail "random over one entry: $(held)"
run 2 random missing.txt
[[ $err == *"there is no proxy list"* ]] || fail "missing list message: $err"

run 0 --help
[[ $out == *"keeps showing the proxy"* ]] || fail "help does not say the window keeps its display"

finish "veltrane-proxy.exe under Wine"
