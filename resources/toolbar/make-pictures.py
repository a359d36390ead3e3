#!/usr/bin/env python3
"""Draws the toolbar's five 24 x 24 pictures as 24-bit BMP files. Magenta is the see-through colour.

Run from this folder: python3 make-pictures.py
"""
import math
import struct

SIZE = 24
CLEAR = (255, 0, 255)


def blank():
    return [[CLEAR for _ in range(SIZE)] for _ in range(SIZE)]


def inside_polygon(x, y, points):
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def fill_polygon(img, points, colour, edge):
    for y in range(SIZE):
        for x in range(SIZE):
            if inside_polygon(x + 0.5, y + 0.5, points):
                img[y][x] = colour
    outline(img, points, edge)


def outline(img, points, colour):
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for s in range(steps + 1):
            x = x0 + (x1 - x0) * s / steps
            y = y0 + (y1 - y0) * s / steps
            xi, yi = min(SIZE - 1, int(x)), min(SIZE - 1, int(y))
            img[yi][xi] = colour


def arrow(pointing_left, colour, edge):
    pts = [(2, 12), (11, 3), (11, 8), (21, 8), (21, 16), (11, 16), (11, 21)]
    if not pointing_left:
        pts = [(SIZE - x, y) for x, y in pts]
    img = blank()
    fill_polygon(img, pts, colour, edge)
    return img


def refresh():
    img = blank()
    green, dark = (40, 160, 60), (20, 90, 30)
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x + 0.5 - 12, y + 0.5 - 12
            r = math.hypot(dx, dy)
            angle = math.degrees(math.atan2(dy, dx)) % 360
            if 6 <= r <= 10 and not (300 <= angle <= 350):
                img[y][x] = dark if r < 6.8 or r > 9.2 else green
    fill_polygon(img, [(14, 1), (23, 5), (15, 10)], green, dark)
    return img


def stop():
    img = blank()
    pts = []
    for k in range(8):
        a = math.radians(22.5 + 45 * k)
        pts.append((12 + 10.5 * math.cos(a), 12 + 10.5 * math.sin(a)))
    fill_polygon(img, pts, (210, 40, 40), (120, 10, 10))
    for i in range(7, 17):
        for w in (0, 1):
            img[i][i + w] = (255, 255, 255)
            img[i][SIZE - 1 - i - w] = (255, 255, 255)
    return img


def stumble():
    img = blank()
    face, edge, dot = (250, 250, 245), (60, 60, 60), (30, 30, 30)
    fill_polygon(img, [(3, 3), (20, 3), (20, 20), (3, 20)], face, edge)
    for cx, cy in ((7, 7), (16, 7), (11, 11), (7, 16), (16, 16)):
        for y in range(cy - 1, cy + 2):
            for x in range(cx - 1, cx + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 1:
                    img[y][x] = dot
    return img


def write_bmp(path, img):
    row = SIZE * 3
    padding = (4 - row % 4) % 4
    data = b""
    for y in range(SIZE - 1, -1, -1):
        data += b"".join(struct.pack("BBB", b, g, r) for r, g, b in img[y]) + b"\0" * padding
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


write_bmp("back.bmp", arrow(True, (50, 110, 200), (20, 50, 120)))
write_bmp("forward.bmp", arrow(False, (50, 110, 200), (20, 50, 120)))
write_bmp("refresh.bmp", refresh())
write_bmp("stop.bmp", stop())
write_bmp("stumble.bmp", stumble())
