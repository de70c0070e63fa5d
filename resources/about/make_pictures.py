#!/usr/bin/env python3
"""Draws the about box pictures (run from this folder; needs only Python 3).

header.png   353 x 265, 24 bits  the header of the about box
close.png     43 x 29,  24 bits  the close button
report.png    32 x 32,  16 colours  the system report button (a hard disk)
backgnd.png  100 x 100, 24 bits  the tiled background picture
"""
import math
import struct
import zlib


def png(path, width, height, rows, palette=None, depth=8, transparent=None):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour_type = 3 if palette else 2
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
        if transparent is not None:
            out += chunk(b"tRNS", bytes(0 if i == transparent else 255 for i in range(len(palette))))
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def header():
    w, h = 353, 265
    top, bottom = (255, 255, 255), (214, 228, 246)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            c = mix(top, bottom, y / (h - 1))
            # Soft rings in the upper right corner.
            d = math.hypot(x - 300, y - 40)
            ring = 0.5 + 0.5 * math.cos(d / 9.0)
            fade = max(0.0, 1.0 - d / 170.0)
            c = mix(c, (150, 180, 226), ring * fade * 0.55)
            # A thin rule under the title area.
            if y == 140 and 20 <= x < 272:
                c = mix(c, (40, 70, 140), 0.35)
            row.extend(c)
        rows.append(row)
    png("header.png", w, h, rows)


def close_button():
    w, h = 43, 29
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            c = mix((250, 250, 250), (205, 210, 220), y / (h - 1))
            if x in (0, w - 1) or y in (0, h - 1):
                c = (120, 125, 140)
            # A red cross in the middle.
            cx, cy = x - (w - 1) / 2, y - (h - 1) / 2
            if abs(cx) <= 8 and abs(cy) <= 8 and (abs(cx - cy) < 1.6 or abs(cx + cy) < 1.6):
                c = (190, 30, 30)
            row.extend(c)
        rows.append(row)
    png("close.png", w, h, rows)


def report_button():
    palette = [
        (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
        (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
    ]
    size = 32
    px = [[15] * size for _ in range(size)]
    # Body of the drive, in perspective: a top face and a front face.
    for y in range(8, 14):
        for x in range(4 + (13 - y), 30 - (13 - y) // 2):
            px[y][x] = 7
    for y in range(14, 24):
        for x in range(4, 29):
            px[y][x] = 8 if y > 21 else 7
    for x in range(4, 29):
        px[14][x] = 15
        px[24][x] = 0
    for y in range(14, 25):
        px[y][4] = 15
        px[y][28] = 0
    # Activity light and a label slot.
    for y in range(18, 21):
        for x in range(23, 26):
            px[y][x] = 10
    for x in range(7, 19):
        px[19][x] = 0
    rows = []
    for r in px:
        rows.append([(r[i] << 4) | r[i + 1] for i in range(0, size, 2)])
    # White is the see-through colour of the button picture.
    png("report.png", size, size, rows, palette=palette, depth=4, transparent=15)


def background():
    n = 100
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            # Periodic in both directions so that the tiles meet without seams.
            v = math.sin(2 * math.pi * (x + y) / n) + math.sin(2 * math.pi * 2 * (x - y) / n)
            row.extend(mix((246, 248, 252), (212, 224, 242), (v + 2) / 4))
        rows.append(row)
    png("backgnd.png", n, n, rows)


if __name__ == "__main__":
    header()
    close_button()
    report_button()
    background()
