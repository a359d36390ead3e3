#!/usr/bin/env bash
# Draws Veltrane's pictures with ImageMagick and writes them into resources/icons/:
#   AAA/<size>-<depth>.png   the program's icon, 48, 32, 24 and 16 pixels, each in 16 colours (4 bit),
#                            256 colours (8 bit, both with a transparent colour) and 32 bits with alpha
#   AAA/<size>-32bit.png     also 64, 128 and 256 pixels, for software centres and HiDPI screens,
#                            rendered from veltrane.svg (the same picture as a drawing) with rsvg-convert
#   imgEnabled/<size>.png    the tray picture while a proxy is in use: a green globe
#   imgDisabled/<size>.png   the tray picture while it is off: a grey globe, struck through in red
# Everything is drawn large once and scaled down, so each size is the same picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MAGICK_TIME_LIMIT=120
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (Debian: librsvg2-bin)" >&2; exit 1; }

S=512
# A globe: a shaded disc in the given light and dark colour, white meridians and parallels, an outline.
globe() { # light dark outline result
    convert -size ${S}x${S} radial-gradient:"$1"-"$2" \
        \( -size ${S}x${S} xc:black -fill white -draw "circle 256,256 256,22" \) \
        -alpha off -compose CopyOpacity -composite -compose Over \
        -fill none -stroke 'rgba(255,255,255,0.85)' -strokewidth 20 \
        -draw "ellipse 256,256 104,232 0,360" \
        -draw "line 256,26 256,486" -draw "line 26,256 486,256" \
        -draw "line 62,146 450,146" -draw "line 62,366 450,366" \
        -stroke "$3" -strokewidth 26 -draw "circle 256,256 256,22" \
        "$4"
}

globe '#a9dcff' '#0c4fa6' '#08305f' "$work/aaa-globe.png"
# The program's icon: the globe with an orange badge holding a switch arrow.
convert "$work/aaa-globe.png" \
    -fill '#f39c12' -stroke '#6b3d00' -strokewidth 16 -draw "circle 372,372 372,262" \
    -fill white -stroke none \
    -draw "polygon 296,346 378,346 378,300 458,372 378,444 378,398 296,398" \
    "$work/aaa.png"

globe '#c9f7b0' '#1d8a1d' '#0b4a0b' "$work/enabled.png"
globe '#f0f0f0' '#8a8a8a' '#3c3c3c' "$work/disabled-globe.png"
convert "$work/disabled-globe.png" \
    -stroke white -strokewidth 96 -draw "line 96,96 416,416" \
    -stroke '#d4161b' -strokewidth 64 -draw "line 96,96 416,416" \
    "$work/disabled.png"

scaled() { # source size result
    convert "$1" -filter Lanczos -resize "$2x$2" "$3"
}

mkdir -p "$out/AAA" "$out/imgEnabled" "$out/imgDisabled"
for size in 48 32 24 16; do
    scaled "$work/aaa.png" "$size" "$work/aaa-$size.png"
    convert "$work/aaa-$size.png" -define png:exclude-chunks=date,time PNG32:"$out/AAA/$size-32bit.png"
    # The palette forms keep one fully transparent colour, as icons of those depths do.
    convert "$work/aaa-$size.png" -channel A -threshold 50% +channel -colors 255 \
        -define png:exclude-chunks=date,time PNG8:"$out/AAA/$size-8bit.png"
    # 15 colours and the transparent one; written as 8-bit palette first, then packed to 4 bits,
    # which keeps the transparent entry.
    convert "$work/aaa-$size.png" -channel A -threshold 50% +channel -colors 15 PNG8:"$work/aaa-$size-16.png"
    convert "$work/aaa-$size-16.png" -define png:bit-depth=4 -define png:exclude-chunks=date,time \
        PNG8:"$out/AAA/$size-4bit.png"
    for state in Enabled Disabled; do
        lower=$(echo "$state" | tr '[:upper:]' '[:lower:]')
        scaled "$work/$lower.png" "$size" "$work/$lower-$size.png"
        convert "$work/$lower-$size.png" -define png:exclude-chunks=date,time \
            PNG32:"$out/img$state/$size.png"
    done
done
# The large sizes come from the drawing, which desktops also get as the scalable icon.
for size in 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$out/veltrane.svg" >"$work/aaa-$size.png"
    convert "$work/aaa-$size.png" -define png:exclude-chunks=date,time PNG32:"$out/AAA/$size-32bit.png"
done
echo "Pictures written to $out"
