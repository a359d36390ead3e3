#!/usr/bin/env bash
# Runs render-button for a few faces and checks each PNG's size; bad options must fail.
set -euo pipefail
tool=$1
out=${VELTRANE_TEST_SCRATCH:-$(mktemp -d)}

"$tool" --type 14 --scheme 1 --width 105 --height 25 --state up --caption "&Start" --effect 2 -o "$out/a.png"
"$tool" --type 13 --scheme 3 --width 80 --height 24 --state hot --soft --focus --default -o "$out/b.png"
"$tool" --type 11 --scheme 1 --width 40 --height 20 --state disabled --caption "Go" -o "$out/c.png"

size() { identify -format '%wx%h' "$1"; }
[[ $(size "$out/a.png") == 105x25 ]]
[[ $(size "$out/b.png") == 80x24 ]]
[[ $(size "$out/c.png") == 40x20 ]]

# The corners of type 14 lie outside its shape: transparent; the frame next to them is opaque.
alpha() { convert "$1" -format "%[fx:p{$2,$3}.a]" info:; }
[[ $(alpha "$out/a.png" 0 0) == 0 ]]
[[ $(alpha "$out/a.png" 1 0) == 1 ]]

# The same arguments give the same file.
"$tool" --type 14 --scheme 1 --width 105 --height 25 --state up --caption "&Start" --effect 2 -o "$out/a2.png"
cmp "$out/a.png" "$out/a2.png"

for bad in "--type 14 --scheme 1 --width 0 --height 25 --state up" \
           "--type 14 --scheme 1 --width 10 --height 25 --state pressed" \
           "--type x --scheme 1 --width 10 --height 25 --state up" \
           "--scheme 1 --width 10 --height 25 --state up"; do
    # shellcheck disable=SC2086
    if "$tool" $bad -o "$out/bad.png" 2>/dev/null; then
        echo "accepted: $bad" >&2
        exit 1
    fi
done
[[ ! -e $out/bad.png ]]

# Faces too large to draw are refused with the usage status and a message, before any drawing.
for size in "--width 100000 --height 100000" "--width 4097 --height 10" "--width 10 --height 4097"; do
    status=0
    # shellcheck disable=SC2086
    "$tool" --type 14 --scheme 1 $size --state up -o "$out/big.png" 2>"$out/big.err" || status=$?
    [[ $status == 2 ]] || { echo "status $status for $size" >&2; exit 1; }
    grep -q "too large" "$out/big.err"
done
[[ ! -e $out/big.png ]]
"$tool" --help | grep -q "1 to 4096"
"$tool" --type 2 --scheme 1 --width 4096 --height 2 --state up -o "$out/wide.png"
[[ $(size "$out/wide.png") == 4096x2 ]]
echo "render-button: ok"
