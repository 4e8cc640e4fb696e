#!/usr/bin/env python3
"""Draws the example pictures docs/skins.md shows: a vertical scroll bar's strip and its arrows.

Usage: python3 scripts/make-doc-pictures.py [output folder]   (default: docs/pictures)
Plain Python (zlib), opaque 32-bit PNGs, byte-identical reruns. tests/windows checks that a
scroll bar loading them draws each colour named below where the page says.
"""
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "pictures")

CELL = 8  # the strip's cells are CELL x CELL
TRACK = (200, 200, 200)
THUMBS = [(48, 112, 192), (80, 144, 224), (32, 80, 144)]  # normal, under the pointer, pressed
ARROW_W, ARROW_H = 16, 20
ARROW_BACKS = [(230, 230, 230), (245, 245, 245), (190, 190, 190), (230, 230, 230)]
ARROW_MARKS = [(60, 60, 60), (60, 60, 60), (20, 20, 20), (150, 150, 150)]


def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) + b"\xff" for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def darker(colour, by):
    return tuple(max(c - by, 0) for c in colour)


def strip_pixel(x, y):
    # Column 0 the track, 1 to 3 the thumb's looks; row 0 the top end, 1 the middle, 2 the bottom end.
    column, row = x // CELL, y // CELL
    colour = TRACK if column == 0 else THUMBS[column - 1]
    # The ends' outer line is darker, so that the caps show against the stretched middle.
    if (row == 0 and y % CELL == 0) or (row == 2 and y % CELL == CELL - 1):
        return darker(colour, 40)
    return colour


def arrow_pixel(up):
    def pixel(x, y):
        look, cx = x // ARROW_W, x % ARROW_W
        # A triangle 7 high in the middle of the cell, its point up or down.
        step = (y - 6) if up else (13 - y)
        inside = 0 <= step < 7 and abs(cx * 2 + 1 - ARROW_W) <= step + 1
        return ARROW_MARKS[look] if inside else ARROW_BACKS[look]

    return pixel


os.makedirs(OUT, exist_ok=True)
write_png(os.path.join(OUT, "scroll_strip.png"), 4 * CELL, 3 * CELL, strip_pixel)
write_png(os.path.join(OUT, "scroll_up.png"), 4 * ARROW_W, ARROW_H, arrow_pixel(True))
write_png(os.path.join(OUT, "scroll_down.png"), 4 * ARROW_W, ARROW_H, arrow_pixel(False))
