#!/usr/bin/env bash
# `cmake --install --prefix DIR` as a user without any right outside DIR: it ends well, and writes
# every file under DIR, the login repair entry in DIR's system configuration folder, nothing
# elsewhere. Arguments: the build folder, the cmake program.
# As root (CI) the install runs as "nobody"; the manifest CMake writes into the build folder is
# then a file of that user, laid over the build's own in a mount namespace of the test's own.
set -u
build=$1
cmake=$2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# In /tmp: the test's own scratch folder may be closed to the other user.
work=$(mktemp -d /tmp/veltrane-prefix.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
log=$work/install.log
mkdir "$prefix"

as_user=()
if ((EUID == 0)); then
    if [[ -z ${VELTRANE_PRIVATE_MOUNTS:-} ]]; then
        unshare -m true 2>/dev/null || {
            echo "no mount namespace for the manifest: skipped"
            exit 77
        }
        VELTRANE_PRIVATE_MOUNTS=1 exec unshare -m bash "$0" "$@"
    fi
    manifest=$build/install_manifest.txt
    [[ -e $manifest ]] || : >"$manifest"
    : >"$work/manifest"
    chown nobody "$work/manifest" "$prefix"
    mount --bind "$work/manifest" "$manifest"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env)
fi
# A marker older than the install: no file outside the prefix may be newer than it afterwards.
touch "$work/before"
sleep 1
"${as_user[@]}" env HOME="$work" "$cmake" --install "$build" --prefix "$prefix" >"$log" 2>&1 ||
    fail "the install ended with $?: $(cat "$log")"

# Every file it names lies under the prefix, and is there.
grep -E '^-- (Installing|Up-to-date): ' "$log" | sed -E 's/^-- [^:]+: //' >"$work/files"
[[ -s $work/files ]] || fail "the install named no file"
while read -r file; do
    [[ $file == "$prefix"/* ]] || fail "installed outside the prefix: $file"
    [[ -e $file ]] || fail "named but missing: $file"
done <"$work/files"
for f in bin/Veltrane bin/veltrane-proxy etc/xdg/autostart/veltrane-repair.desktop \
    share/applications/veltrane.desktop share/icons/hicolor/256x256/apps/veltrane.png \
    share/icons/hicolor/scalable/apps/veltrane.svg share/metainfo/io.github.veltrane.Veltrane.metainfo.xml \
    share/man/man1/Veltrane.1.gz share/doc/veltrane/copyright; do
    [[ -f $prefix/$f ]] || fail "the prefix lacks $f"
done
# Nothing new in the places an install could stray to, nor beside the prefix in its home.
for place in /etc/xdg/autostart /usr/local/etc /usr/local/share/applications /usr/local/share/icons; do
    [[ -d $place ]] || continue
    stray=$(find "$place" -newer "$work/before" -print -quit 2>/dev/null)
    [[ -z $stray ]] || fail "written outside the prefix: $stray"
done
beside=$(find "$work" -mindepth 1 -maxdepth 1 ! -name prefix ! -name install.log ! -name files ! -name before \
    ! -name manifest -print)
[[ -z $beside ]] || fail "written beside the prefix: $beside"
# The installed tool runs from the prefix.
"$prefix/bin/veltrane-proxy" --version >/dev/null || fail "the installed veltrane-proxy does not run"

((failures == 0)) || exit 1
echo "Installed under $prefix only."
