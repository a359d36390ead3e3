#!/usr/bin/env python3
"""Packs PNG pictures into one Windows icon file, each picture an image of the icon as it is (Windows
Vista and later, and Wine, read PNG images in icons). Usage: make-ico.py OUT.ico IN.png[:BITS] ...
BITS is the colour depth the image stands for (4, 8 or 32; 32 when not given), which the system
reads when it picks the image that fits the display."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main(out, inputs):
    images = []
    for picture in inputs:
        path, _, bits = picture.partition(":")
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        images.append((width, height, int(bits or 32), data))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for width, height, bits, data in images:
        colours = 1 << bits if bits < 8 else 0
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, colours % 256, 0, 1, bits,
                                 len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + b"".join(d for _, _, _, d in images))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2:])
