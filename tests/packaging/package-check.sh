#!/usr/bin/env bash
# The Debian package as CPack builds it from this build folder: lintian finds no error, it holds
# every file a desktop and a user need, and the tool runs from the unpacked package.
# Arguments: the build folder, the cpack program.
set -u
build=$1
cpack=$2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (scripts/deps.sh test installs it)" >&2
        exit 1
    }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack did not build the package"
    exit 1
fi
debs=("$work"/out/veltrane_*_amd64.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || {
    fail "no single veltrane_<version>_amd64.deb: $(ls "$work/out")"
    exit 1
}
deb=${debs[0]}
echo "Built $(basename "$deb")"

# Lintian: errors fail the check, warnings are shown.
lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
grep -v 'root privileges' "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi

# Every file the package promises, under /usr (the autostart entry under /etc/xdg).
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/Veltrane /usr/bin/veltrane-proxy \
    /usr/share/applications/veltrane.desktop \
    /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48}/apps/veltrane.png \
    /usr/share/metainfo/io.github.veltrane.Veltrane.metainfo.xml \
    /usr/share/man/man1/Veltrane.1.gz /usr/share/man/man1/veltrane-proxy.1.gz \
    /usr/share/bash-completion/completions/veltrane-proxy \
    /etc/xdg/autostart/veltrane-repair.desktop \
    /usr/share/doc/veltrane/copyright; do
    grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
if grep -v -e '^/usr/' -e '^/etc/' -e '^/$' "$work/files" | grep -q .; then
    fail "files outside /usr and /etc: $(grep -v -e '^/usr/' -e '^/etc/' -e '^/$' "$work/files")"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the dependencies were not computed from the binaries"
[[ $(dpkg-deb -f "$deb" Architecture) == amd64 ]] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"
grep -qx /etc/xdg/autostart/veltrane-repair.desktop <(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles) ||
    fail "the autostart entry is not a conffile"

# Unpacked, its files work.
dpkg-deb -x "$deb" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.veltrane.Veltrane.metainfo.xml" ||
    fail "the metainfo is not valid"
zcat "$work/root/usr/share/man/man1/veltrane-proxy.1.gz" | grep -q '^\.SH' || fail "veltrane-proxy(1) is empty"
grep -q 'Exec=veltrane-proxy off --if-left-on' "$work/root/etc/xdg/autostart/veltrane-repair.desktop" ||
    fail "the autostart entry does not run the repair"
tool=$work/root/usr/bin/veltrane-proxy
check() { # expected-output-pattern command...
    local pattern=$1 out
    shift
    out=$("$tool" "$@" 2>&1) || fail "veltrane-proxy $* ended with $?: $out"
    [[ $out == $pattern ]] || fail "veltrane-proxy $* printed: $out"
}
check '*Usage: veltrane-proxy*' --help
check 'Proxy set to "127.1.1.1:8080" (memory)' --store memory set 127.1.1.1:8080
check 'memory: off (direct access)' --store memory show
check 'Proxy turned off (memory)' --store memory off
# The completion offers the commands.
completion=$(bash -c 'source /usr/share/bash-completion/bash_completion 2>/dev/null ||
    _init_completion() { words=("${COMP_WORDS[@]}") cword=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}; }
    source "$1"; COMP_WORDS=(veltrane-proxy ""); COMP_CWORD=1; COMP_LINE="veltrane-proxy "; COMP_POINT=15
    _veltrane_proxy; echo "${COMPREPLY[*]}"' _ "$work/root/usr/share/bash-completion/completions/veltrane-proxy")
[[ $completion == *set*off*random*show*check*judge*import* ]] || fail "completion offered: $completion"

((failures == 0)) || exit 1
echo "The package is complete and lintian-clean."
