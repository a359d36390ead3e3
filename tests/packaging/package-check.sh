#!/usr/bin/env bash
# The Debian package as CPack builds it from this build folder: lintian finds no error and no
# hardening tag, it holds every file a desktop and a user need, its programs are hardened, its licence
# is named, and the programs run from the unpacked package.
# Arguments: the build folder, the cpack program, the source folder.
set -u
build=$1
cpack=$2
source=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli readelf; do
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

# Lintian: errors and missing hardening (an info tag) fail the check, warnings and other info are shown.
lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
grep -v 'root privileges' "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi
if grep -q ' hardening-' "$work/lintian.log"; then fail "lintian reports missing hardening"; fi

# Every file the package promises, under /usr (the autostart entry under /etc/xdg).
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/Veltrane /usr/bin/veltrane-proxy \
    /usr/share/applications/veltrane.desktop \
    /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/veltrane.png \
    /usr/share/icons/hicolor/scalable/apps/veltrane.svg \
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
zcat "$work/root/usr/share/man/man1/veltrane-proxy.1.gz" >"$work/veltrane-proxy.1"
for section in '"EXIT STATUS"' ENVIRONMENT EXAMPLES COPYRIGHT; do
    grep -qx "\.SH $section" "$work/veltrane-proxy.1" || fail "veltrane-proxy(1) has no $section section"
done
grep -q 'VELTRANE_PROXY_STORE' <(sed -n '/^\.SH ENVIRONMENT/,/^\.SH/p' "$work/veltrane-proxy.1") ||
    fail "veltrane-proxy(1) does not name VELTRANE_PROXY_STORE under ENVIRONMENT"
# random --working right after random; the check options indented under check, ending before judge.
sed -n '/^\.TP$/{n;p}' "$work/veltrane-proxy.1" | grep -A1 -x 'random \[FILE\]' | tail -n1 |
    grep -qx 'random \\fB\\-\\-working\\fR \[FILE\]' || fail "veltrane-proxy(1) has no random --working after random"
[[ $(sed -n '/^check \[FILE\]$/,/^judge /p' "$work/veltrane-proxy.1" | grep -E '^\.R[SE]$|-timeout|-json' |
    tr '\n' ' ') == '.RS \fB\-\-timeout\fR S \fB\-\-json\fR .RE ' ]] ||
    fail "veltrane-proxy(1) does not put the options of check under check"
repair=$work/root/etc/xdg/autostart/veltrane-repair.desktop
grep -qx 'Exec=veltrane-proxy off --if-left-on' "$repair" || fail "the autostart entry does not run the repair"
# Left behind as a conffile by `apt remove`, the entry must not run a program that is gone.
grep -qx 'TryExec=veltrane-proxy' "$repair" || fail "the autostart entry has no TryExec=veltrane-proxy"
grep -qx 'Categories=Network;' "$work/root/usr/share/applications/veltrane.desktop" ||
    fail "the menu entry does not name Network as its one main category"

# Each picture is the size its folder says, and the drawing is a picture.
for size in 16 24 32 48 64 128 256; do
    [[ $(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/veltrane.png" 2>&1) == \
        "${size}x${size}" ]] || fail "the ${size}x${size} icon is another size"
done
grep -q '<svg' "$work/root/usr/share/icons/hicolor/scalable/apps/veltrane.svg" || fail "the scalable icon is no SVG"
metainfo=$work/root/usr/share/metainfo/io.github.veltrane.Veltrane.metainfo.xml
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo names no licence"
grep -q '<url type="bugtracker">' "$metainfo" || fail "the metainfo has no bug tracker"
grep -q '<release version="1.0.0"[^>]*>' "$metainfo" && grep -q '<description>' <(sed -n '/<releases>/,$p' "$metainfo") ||
    fail "the metainfo has no release notes for 1.0.0"

# The licence: named in the copyright file as SPDX has it, its text in the repository as Debian
# ships it.
copyright=$work/root/usr/share/doc/veltrane/copyright
grep -qx 'License: GPL-3.0-or-later' "$copyright" || fail "the copyright file names no GPL-3.0-or-later"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point at the licence"
cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL version 3"

# Hardened: relocations read-only after start (full RELRO) and resolved at start (BIND_NOW).
for program in "$work"/root/usr/bin/*; do
    readelf -lW "$program" | grep -q GNU_RELRO || fail "$(basename "$program") has no RELRO"
    readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "$(basename "$program") is not linked with BIND_NOW"
done

# Both programs answer --version and --help in the terminal; Veltrane opens no window for them
# (there is no display here to open one on).
for program in Veltrane veltrane-proxy; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/$program" --version 2>&1) ||
        fail "$program --version ended with $?: $out"
    [[ $out == "$program "[0-9]*.[0-9]*.[0-9]*$'\n'"Copyright (C) "*"GPLv3+"* ]] || fail "$program --version printed: $out"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/$program" --help 2>&1) ||
        fail "$program --help ended with $?: $out"
    [[ $out == "Usage: $program "*"--version"*"GNU General Public License"* ]] || fail "$program --help printed: $out"
done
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
