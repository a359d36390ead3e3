#!/usr/bin/env bash
# Regenerates the button gallery: every button type up, hot, down and disabled in colour scheme 1,
# drawn by render-button, plus docs/gallery.md, the Markdown table the README shows.
#
#   docs/gallery/make-gallery.sh [BUILD_DIR]      (default: build)
#
# render-button uses fixed colours and a fixed font (Tahoma, else DejaVu Sans from
# fonts-dejavu-core), so the pictures come out the same on every machine with the same fonts.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
tool=$build/render-button
if [[ ! -x $tool ]]; then
    echo "make-gallery: $tool not found; build it first: cmake --build \"$build\" --target render-button" >&2
    exit 1
fi

out=$root/docs/gallery
states=(up hot down disabled)
names=(
    ""
    "framed"
    "classic"
    "rounded, gradient (GO)"
    "rounded light"
    "flat framed"
    "soft 3D"
    "thin 3D"
    "flat, thin edge when hot"
    "selection highlight"
    "bare"
    "transparent"
    "flat, 3D edge when hot"
    "oval"
    "gradient (main window)"
)

export QT_QPA_PLATFORM=offscreen
for type in $(seq 1 14); do
    for state in "${states[@]}"; do
        "$tool" --type "$type" --scheme 1 --width 105 --height 25 --state "$state" --caption "Button" \
            -o "$out/type$type-$state.png"
    done
done

{
    echo "| Type | Up | Hot | Down | Disabled |"
    echo "|---|---|---|---|---|"
    for type in $(seq 1 14); do
        row="| $type, ${names[$type]} |"
        for state in "${states[@]}"; do
            row+=" ![type $type $state](docs/gallery/type$type-$state.png) |"
        done
        echo "$row"
    done
    echo
    echo "Colour scheme 1 with the classic system colours, 105 x 25 pixels; type 11 over a striped stand-in"
    echo "for its parent. Regenerate with \`docs/gallery/make-gallery.sh build\`."
} >"$root/docs/gallery.md"

echo "make-gallery: wrote $(ls "$out"/type*.png | wc -l) pictures and docs/gallery.md"
