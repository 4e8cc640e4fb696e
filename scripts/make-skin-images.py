#!/usr/bin/env python3
"""Draws the demo skin's pictures from plain shapes and gradients with ImageMagick.

Usage: python3 scripts/make-skin-images.py [output folder]   (default: demo/skin/skins)
Needs `convert` (ImageMagick 6 or 7). The output is deterministic (no time stamps).
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "demo", "skin", "skins")
TMP = tempfile.mkdtemp(prefix="skinimg-")

CONVERT = shutil.which("convert") or shutil.which("magick")
if not CONVERT:
    sys.exit("ImageMagick 'convert' not found")

# PNG without date/time chunks, JPEG without metadata: byte-identical reruns.
PNG_OPTS = ["-strip", "-define", "png:exclude-chunks=date,time", "-define", "png:compression-level=9"]
JPG_OPTS = ["-strip", "-sampling-factor", "4:2:0", "-quality", "82", "-interlace", "none"]


def run(args):
    subprocess.run([CONVERT] + args, check=True)


def tmp(name):
    return os.path.join(TMP, name)


def out(name):
    return os.path.join(OUT, name)


def png(dst):
    return PNG_OPTS + ["PNG32:" + dst]


def lines(*pts):
    """An open line through the points, drawn as separate segments (IM6 fills open polylines)."""
    args = []
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        args += ["-draw", "line %.2f,%.2f %.2f,%.2f" % (x0, y0, x1, y1)]
    return args


# ---------------------------------------------------------------- push buttons

def button_cell(dst, w, h, top, bottom, border, radius=4):
    """Rounded rectangle with a vertical gradient and a 1-pixel border."""
    run(["-size", "%dx%d" % (w, h), "gradient:%s-%s" % (top, bottom),
         "(", "-size", "%dx%d" % (w, h), "xc:black", "-fill", "white",
         "-draw", "roundrectangle 0,0 %d,%d %d,%d" % (w - 1, h - 1, radius, radius), ")",
         "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-compose", "Over",
         "-fill", "none", "-stroke", border, "-strokewidth", "1",
         "-draw", "roundrectangle 0.5,0.5 %.1f,%.1f %d,%d" % (w - 1.5, h - 1.5, radius, radius),
         # a light line under the top edge gives the button some depth
         "-stroke", "#FFFFFF60", "-draw", "line %d,1.5 %d,1.5" % (radius, w - 1 - radius)]
        + png(dst))


def strip(dst, cells):
    run(cells + ["+append"] + png(dst))


def push_buttons():
    w, h = 80, 28
    looks = [  # normal, hover, pressed, disabled
        ("#5FA8E0", "#2F78C0", "#1F5C99"),
        ("#82C0F0", "#4890D8", "#2468AD"),
        ("#2A6EAE", "#3F86CC", "#184A7D"),
        ("#E2E4E7", "#C9CDD2", "#A7ADB4"),
    ]
    cells = []
    for i, (top, bottom, border) in enumerate(looks):
        c = tmp("push%d.png" % i)
        button_cell(c, w, h, top, bottom, border)
        cells.append(c)
    strip(out("btn_push.png"), cells)

    looks = [  # a light variant for secondary actions
        ("#FDFDFD", "#E4E8EC", "#9AA4AE"),
        ("#FFFFFF", "#EEF4FA", "#6E9CC8"),
        ("#D5DCE3", "#E9EDF1", "#5F7F9F"),
        ("#EFEFEF", "#E3E3E3", "#C3C3C3"),
    ]
    cells = []
    for i, (top, bottom, border) in enumerate(looks):
        c = tmp("light%d.png" % i)
        button_cell(c, w, h, top, bottom, border)
        cells.append(c)
    strip(out("btn_light.png"), cells)


# ---------------------------------------------------------------- frame buttons

FRAME_W, FRAME_H = 28, 22

GLYPHS = {
    "min": ["-draw", "line 9,15 18,15"],
    "max": ["-draw", "rectangle 9,6 18,15", "-draw", "line 9,7 18,7"],
    "restore": ["-draw", "rectangle 8,9 16,16", "-draw", "line 8,10 16,10",
                *lines((11, 9), (11, 6), (19, 6), (19, 13), (16, 13))],
    "close": ["-draw", "line 9,6 18,15", "-draw", "line 18,6 9,15"],
    # a shirt: the button that changes the window's clothes
    "skin": ["-draw", "polygon 8,8 11,5 16,5 19,8 17,10 16,9 16,16 11,16 11,9 10,10"],
}


def frame_cell(dst, glyph, back, colour):
    args = ["-size", "%dx%d" % (FRAME_W, FRAME_H), "xc:none"]
    if back:
        args += ["-fill", back, "-draw", "roundrectangle 1,1 %d,%d 3,3" % (FRAME_W - 2, FRAME_H - 2)]
    args += ["-fill", "none", "-stroke", colour, "-strokewidth", "1.6"] + GLYPHS[glyph]
    run(args + png(dst))


def frame_buttons():
    for name in ("min", "max", "restore", "close", "skin"):
        hover = "#E04848E0" if name == "close" else "#FFFFFF48"
        pressed = "#B02828F0" if name == "close" else "#00000040"
        looks = [(None, "#FFFFFF"), (hover, "#FFFFFF"), (pressed, "#FFFFFF"), (None, "#FFFFFF70")]
        cells = []
        for i, (back, colour) in enumerate(looks):
            c = tmp("%s%d.png" % (name, i))
            frame_cell(c, name, back, colour)
            cells.append(c)
        strip(out("btn_%s.png" % name), cells)


# ---------------------------------------------------------------- icons

def circle_icon(dst, fill, glyph):
    run(["-size", "32x32", "xc:none",
         "-fill", fill, "-stroke", "#00000030", "-strokewidth", "1",
         "-draw", "circle 16,16 16,1.5",
         "-fill", "#FFFFFF30", "-stroke", "none", "-draw", "ellipse 16,10 10,6 180,360"]
        + glyph + png(dst))


def question_hook():
    """The hook of a question mark as short line segments (IM6 fills open paths)."""
    pts = []
    for i in range(22):
        a = math.radians(195 + i * 10)
        pts.append((16 + 5.5 * math.cos(a), 10.5 + 5.5 * math.sin(a)))
    pts += [(16, 17.5), (16, 20)]
    return lines(*pts)


def message_icons():
    white = ["-fill", "white", "-stroke", "none"]
    circle_icon(out("icon_info.png"), "#2F7FD6",
                white + ["-draw", "circle 16,9 16,6.6", "-draw", "roundrectangle 14,13 18,25 1,1"])
    circle_icon(out("icon_question.png"), "#2A9D8F",
                ["-fill", "none", "-stroke", "white", "-strokewidth", "2.6"] + question_hook()
                + white + ["-draw", "circle 16,24.5 16,22.8"])
    circle_icon(out("icon_error.png"), "#D64541",
                ["-fill", "none", "-stroke", "white", "-strokewidth", "3.2",
                 "-draw", "line 10.5,10.5 21.5,21.5", "-draw", "line 21.5,10.5 10.5,21.5"])
    circle_icon(out("icon_check.png"), "#3FA34D",
                ["-fill", "none", "-stroke", "white", "-strokewidth", "3.2",
                 *lines((9, 16.5), (14, 21.5), (23.5, 11))])
    run(["-size", "32x32", "xc:none",
         "-fill", "#F2B630", "-stroke", "#9A6C00", "-strokewidth", "1",
         "-draw", "polygon 16,2.5 30.5,28.5 1.5,28.5",
         "-fill", "#4A3600", "-stroke", "none",
         "-draw", "roundrectangle 14.5,10 17.5,20 1,1", "-draw", "circle 16,24 16,22.2"]
        + png(out("icon_warn.png")))
    # a small star for the icon button
    run(["-size", "16x16", "xc:none", "-fill", "#FFC83D", "-stroke", "#B07A00", "-strokewidth", "1",
         "-draw", "polygon 8,1 10,6 15,6 11,9.5 12.5,14.5 8,11.5 3.5,14.5 5,9.5 1,6 6,6"]
        + png(out("icon_star.png")))


def logo(dst, size):
    s = size / 32.0

    def p(v):
        return "%.2f" % (v * s)

    run(["-size", "%dx%d" % (size, size), "gradient:#3FB8AF-#1D6F8C",
         "(", "-size", "%dx%d" % (size, size), "xc:black", "-fill", "white",
         "-draw", "roundrectangle 0,0 %d,%d %s,%s" % (size - 1, size - 1, p(7), p(7)), ")",
         "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-compose", "Over",
         "-fill", "none", "-stroke", "white", "-strokewidth", p(3.4),
         "-draw", "line %s,%s %s,%s" % (p(11), p(7), p(11), p(25)),
         *lines((22 * s, 7 * s), (12.5 * s, 16 * s), (22.5 * s, 25 * s))]
        + png(dst))


def tray_icon():
    logo(tmp("tray16.png"), 16)
    logo(tmp("tray32.png"), 32)
    run([tmp("tray16.png"), tmp("tray32.png"), "-strip", "ICO:" + out("tray.ico")])
    logo(out("logo.png"), 48)


# ---------------------------------------------------------------- backgrounds and frame

BACKGROUNDS = [  # top-left colour, bottom-right colour, accent
    ("#1E5F99", "#8FC3E8", "#FFFFFF"),
    ("#1F7A6E", "#9FDCC9", "#F4FFF8"),
    ("#6A3F8C", "#D2B6E6", "#FFF4FF"),
    ("#8C4A1F", "#F0C9A0", "#FFF8F0"),
]


def background(dst, w, h, c1, c2, accent):
    run(["-size", "%dx%d" % (w, h), "-define", "gradient:angle=135", "gradient:%s-%s" % (c1, c2),
         "-fill", accent + "18", "-draw", "circle %d,%d %d,%d" % (w * 3 // 4, h // 3, w * 3 // 4 + 90, h // 3),
         "-fill", accent + "10", "-draw", "circle %d,%d %d,%d" % (w // 5, h * 4 // 5, w // 5 + 130, h * 4 // 5),
         "-blur", "0x1"] + JPG_OPTS + [dst])


def backgrounds():
    for i, (c1, c2, accent) in enumerate(BACKGROUNDS):
        background(out("SKIN_PIC_%d.jpg" % i), 420, 320, c1, c2, accent)
    background(out("login_bk.jpg"), 340, 250, "#173F5F", "#5AA3C9", "#FFFFFF")
    # dialog frame: dark outer line, light inner line, clear centre (drawn as a 4-pixel nine-part edge)
    run(["-size", "12x12", "xc:none", "-fill", "none",
         "-stroke", "#16324F", "-strokewidth", "1", "-draw", "rectangle 0.5,0.5 11.5,11.5",
         "-stroke", "#FFFFFF50", "-draw", "rectangle 1.5,1.5 10.5,10.5"]
        + png(out("frame.png")))
    # popup menu background: opaque, 1-pixel border, drawn as a 4-pixel nine-part edge
    run(["-size", "12x12", "gradient:#FFFFFF-#EEF3F8", "-fill", "none",
         "-stroke", "#6F9CC7", "-strokewidth", "1", "-draw", "rectangle 0.5,0.5 11.5,11.5"]
        + png(out("menu_bk.png")))


# ---------------------------------------------------------------- edit fields and combo boxes

# Cell order of an edit frame: normal, under the pointer, focused, disabled: (border, fill).
EDIT_LOOKS = [
    ("#9FB3C8", "#FFFFFF"),
    ("#5A9BD5", "#FFFFFF"),
    ("#2F78C0", "#FFFFFF"),
    ("#C3C7CC", "#F0F0F0"),
]


def edit_fields():
    # frame strip of four 12 x 12 cells, drawn as a 4-pixel nine-part edge
    cells = []
    for i, (border, fill) in enumerate(EDIT_LOOKS):
        c = tmp("edit%d.png" % i)
        run(["-size", "12x12", "xc:none", "-fill", fill, "-stroke", border, "-strokewidth", "1",
             "-draw", "roundrectangle 0.5,0.5 11.5,11.5 3,3"] + png(c))
        cells.append(c)
    strip(out("edit_frame.png"), cells)
    # drop-down button of a combo box: four 20 x 20 cells (normal, hover, pressed, disabled)
    looks = [("#00000000", "#4A5A6A"), ("#DCEBF8", "#2F78C0"), ("#2F78C0", "#FFFFFF"), ("#00000000", "#B0B6BC")]
    cells = []
    for i, (back, arrow) in enumerate(looks):
        c = tmp("combo%d.png" % i)
        run(["-size", "20x20", "xc:none", "-fill", back, "-stroke", "none",
             "-draw", "roundrectangle 1,1 18,18 3,3", "-fill", arrow,
             "-draw", "polygon 6,8 14,8 10,13"] + png(c))
        cells.append(c)
    strip(out("combo_btn.png"), cells)


# ---------------------------------------------------------------- check boxes and radio buttons

CHECK_SIZE = 16
# Cell order of a check or radio strip: unchecked, unchecked under the pointer, checked, unchecked
# disabled, checked under the pointer, checked disabled: (border, fill, mark or None).
CHECK_LOOKS = [
    ("#7F8C99", "#FFFFFF", None),
    ("#2F78C0", "#EEF5FC", None),
    ("#7F8C99", "#FFFFFF", "#2F78C0"),
    ("#C3C7CC", "#F0F0F0", None),
    ("#2F78C0", "#EEF5FC", "#1F5C99"),
    ("#C3C7CC", "#F0F0F0", "#A7ADB4"),
]


def check_cell(dst, border, fill, mark, round_box):
    s = CHECK_SIZE
    args = ["-size", "%dx%d" % (s, s), "xc:none", "-stroke", border, "-strokewidth", "1", "-fill", fill]
    if round_box:
        args += ["-draw", "circle 7.5,7.5 7.5,1.5"]
        if mark:
            args += ["-stroke", "none", "-fill", mark, "-draw", "circle 7.5,7.5 7.5,4.5"]
    else:
        args += ["-draw", "roundrectangle 1.5,1.5 13.5,13.5 2,2"]
        if mark:
            args += ["-fill", "none", "-stroke", mark, "-strokewidth", "2"] + lines((4, 8), (6.5, 10.5), (11.5, 5))
    run(args + png(dst))


def check_buttons():
    for name, round_box in (("check_box", False), ("radio_box", True)):
        cells = []
        for i, (border, fill, mark) in enumerate(CHECK_LOOKS):
            c = tmp("%s%d.png" % (name, i))
            check_cell(c, border, fill, mark, round_box)
            cells.append(c)
        strip(out("%s.png" % name), cells)


def tree_toggles():
    # "tree_toggle.png": six 16 x 16 cells for the tree's toggle buttons: collapsed (a plus), its
    # hover look, a spare; expanded (a minus), its hover look, a spare.
    s = CHECK_SIZE
    looks = [("#7F8C99", "#FFFFFF", True), ("#2F78C0", "#EEF5FC", True), ("#C3C7CC", "#F0F0F0", True),
             ("#7F8C99", "#FFFFFF", False), ("#2F78C0", "#EEF5FC", False), ("#C3C7CC", "#F0F0F0", False)]
    cells = []
    for i, (border, fill, plus) in enumerate(looks):
        c = tmp("tree_toggle%d.png" % i)
        args = ["-size", "%dx%d" % (s, s), "xc:none", "-stroke", border, "-strokewidth", "1", "-fill", fill,
                "-draw", "rectangle 3.5,3.5 11.5,11.5", "-stroke", "#1E2A36"] + lines((5.5, 7.5), (9.5, 7.5))
        if plus:
            args += lines((7.5, 5.5), (7.5, 9.5))
        run(args + png(c))
        cells.append(c)
    strip(out("tree_toggle.png"), cells)


# ---------------------------------------------------------------- counter digits

DIGIT_W, DIGIT_H = 12, 20
# Seven segments as rectangles in a 12 x 20 cell, meeting at the corners: top, upper right, lower
# right, bottom, lower left, upper left, middle.
SEGMENTS = [(2, 1, 9, 2), (9, 2, 10, 9), (9, 10, 10, 17), (2, 17, 9, 18), (1, 10, 2, 17), (1, 2, 2, 9), (2, 9, 9, 10)]
DIGIT_SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]


def digits():
    # "digits.png": the glyphs 0 to 9 side by side, for the image-string counter.
    cells = []
    for d, lit in enumerate(DIGIT_SEGMENTS):
        args = ["-size", "%dx%d" % (DIGIT_W, DIGIT_H), "xc:none", "-stroke", "none", "-fill", "#1E5F99"]
        for i, (x0, y0, x1, y1) in enumerate(SEGMENTS):
            if "abcdefg"[i] in lit:
                args += ["-draw", "rectangle %d,%d %d,%d" % (x0, y0, x1, y1)]
        cells.append(tmp("digit%d.png" % d))
        run(args + png(cells[-1]))
    strip(out("digits.png"), cells)


# ---------------------------------------------------------------- progress bar, slider, scroll bars

def bar_piece(dst, w, h, top, bottom, border, radius):
    """A rounded bar piece: a vertical gradient inside a 1-pixel border (the ends stay fixed)."""
    run(["-size", "%dx%d" % (w, h), "gradient:%s-%s" % (top, bottom),
         "(", "-size", "%dx%d" % (w, h), "xc:black", "-fill", "white",
         "-draw", "roundrectangle 0,0 %d,%d %d,%d" % (w - 1, h - 1, radius, radius), ")",
         "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-compose", "Over",
         "-fill", "none", "-stroke", border, "-strokewidth", "1",
         "-draw", "roundrectangle 0.5,0.5 %.1f,%.1f %d,%d" % (w - 1.5, h - 1.5, radius, radius)]
        + png(dst))


def range_bars():
    # Progress bar: back and fore pictures 16 x 16 with 4-pixel ends ("head-len").
    bar_piece(out("progress_back.png"), 16, 16, "#E4E8EC", "#FAFBFC", "#9AA4AE", 3)
    bar_piece(out("progress_fore.png"), 16, 16, "#5FA8E0", "#2F78C0", "#1F5C99", 3)
    # Slider: a 4-pixel groove and its filled part, with 2-pixel ends.
    run(["-size", "12x4", "xc:none", "-fill", "#C9D6E3", "-stroke", "#9AA4AE", "-strokewidth", "1",
         "-draw", "roundrectangle 0.5,0.5 11.5,3.5 1.5,1.5"] + png(out("slider_back.png")))
    run(["-size", "12x4", "xc:none", "-fill", "#2F78C0", "-stroke", "#1F5C99", "-strokewidth", "1",
         "-draw", "roundrectangle 0.5,0.5 11.5,3.5 1.5,1.5"] + png(out("slider_fore.png")))
    # Slider thumb: four 12 x 16 cells, normal, hover, pressed, disabled.
    looks = [("#FFFFFF", "#E4E8EC", "#7F8C99"), ("#FFFFFF", "#DCEBFA", "#2F78C0"),
             ("#D5DCE3", "#E9EDF1", "#1F5C99"), ("#F4F4F4", "#E8E8E8", "#C3C7CC")]
    cells = []
    for i, (top, bottom, border) in enumerate(looks):
        cells.append(tmp("thumb%d.png" % i))
        bar_piece(cells[-1], 12, 16, top, bottom, border, 3)
    strip(out("slider_thumb.png"), cells)


# Scroll-bar pieces: the track and the thumb in its normal, hover and pressed looks (fill, border).
SCROLL_LOOKS = [("#DDE4EA", "#C9D3DC"), ("#8FA3B7", "#72879C"), ("#5F7F9F", "#4A6784"), ("#2F78C0", "#1F5C99")]


def scroll_piece(dst, w, h, fill, border, vertical):
    # Slimmer than its cell across the bar, so the thumb looks like a rounded pill.
    x0, y0, x1, y1 = (1.5, 0.5, w - 1.5, h - 0.5) if vertical else (0.5, 1.5, w - 0.5, h - 1.5)
    run(["-size", "%dx%d" % (w, h), "xc:none", "-fill", fill, "-stroke", border, "-strokewidth", "1",
         "-draw", "roundrectangle %.1f,%.1f %.1f,%.1f 3,3" % (x0, y0, x1, y1)] + png(dst))


def scroll_bars():
    # "scroll_v.png": 4 columns (track, thumb normal, hover, pressed) of 10 x 15, each cut by the bar
    # into a top cap, a stretched middle and a bottom cap of 5 rows.
    cells = []
    for i, (fill, border) in enumerate(SCROLL_LOOKS):
        cells.append(tmp("scrollv%d.png" % i))
        scroll_piece(cells[-1], 10, 15, fill, border, True)
    strip(out("scroll_v.png"), cells)
    # "scroll_h.png": the same looks as 4 rows of 15 x 10, cut into 5-column caps and middles.
    cells = []
    for i, (fill, border) in enumerate(SCROLL_LOOKS):
        cells.append(tmp("scrollh%d.png" % i))
        scroll_piece(cells[-1], 15, 10, fill, border, False)
    run(cells + ["-append"] + png(out("scroll_h.png")))


# ---------------------------------------------------------------- tab strip and split bar

def tab_strip():
    # "tab.png": three 24 x 30 cells (normal, under the pointer, current), each drawn over a whole tab
    # with 6-pixel edges kept: a rounded top, open at the bottom so the current tab runs into the page.
    looks = [("#FFFFFF38", "#FFFFFF60"), ("#FFFFFF70", "#FFFFFFA0"), ("#FFFFFFC0", "#FFFFFFFF")]
    cells = []
    for i, (fill, edge) in enumerate(looks):
        cells.append(tmp("tab%d.png" % i))
        run(["-size", "24x30", "xc:none", "-fill", fill, "-stroke", edge, "-strokewidth", "1",
             "-draw", "roundrectangle 0.5,2.5 23.5,36 5,5"] + png(cells[-1]))
    strip(out("tab.png"), cells)
    # "split.png": the bar between two side-by-side panels, stretched to its whole rectangle; about
    # as tall as the bar, so the stretch does not fade its ends.
    run(["-size", "6x200", "xc:#8FA3B7", "-fill", "#4A6784", "-stroke", "none",
         "-draw", "rectangle 0,0 0,199", "-draw", "rectangle 5,0 5,199", "-fill", "#C9D3DC",
         "-draw", "rectangle 2,0 3,199"] + png(out("split.png")))


def busy_animation():
    # "busy.gif": a ring of eight dots, the lit one going round, 100 ms a frame, looping. Drawn
    # without anti-aliasing: a GIF has one transparent colour, not soft edges.
    frames = []
    for k in range(8):
        args = ["-size", "24x24", "xc:none", "+antialias", "-stroke", "none"]
        for i in range(8):
            a = 2 * math.pi * i / 8 - math.pi / 2
            x, y = 12 + 8 * math.cos(a), 12 + 8 * math.sin(a)
            lit = (k - i) % 8
            args += ["-fill", ["#2B6CB0", "#5B8FC7", "#8FB2D9"][lit] if lit < 3 else "#C9D6E3",
                     "-draw", "circle %.1f,%.1f %.1f,%.1f" % (x, y, x + 2.2, y)]
        frames.append(tmp("busy_%d.png" % k))
        run(args + ["PNG32:" + frames[-1]])
    run(["-delay", "10", "-dispose", "background", "-loop", "0"] + frames
        + ["-strip", "GIF:" + out("busy.gif")])


# ---------------------------------------------------------------- grid header, sort marker, column edge

def grid_pieces():
    # Header: a light vertical gradient, stretched over the grid's title row.
    run(["-size", "4x26", "gradient:#FFFFFF-#E3E9EF"] + png(out("grid_header.png")))
    # Column edge in the title row: a one-pixel line with a light one beside it.
    run(["-size", "2x26", "xc:none", "-fill", "#B8C2CC", "-draw", "rectangle 0,4 0,21",
         "-fill", "#FFFFFF", "-draw", "rectangle 1,4 1,21"] + png(out("grid_colsep.png")))
    # Sort marker: eight 10 x 10 cells; cells 0-3 point down (descending), 4-7 up (ascending).
    cells = []
    for i in range(8):
        c = tmp("grid_sort%d.png" % i)
        tri = "polygon 1,3 9,3 5,8" if i < 4 else "polygon 1,7 9,7 5,2"
        run(["-size", "10x10", "xc:none", "-fill", "#2F78C0", "-stroke", "none", "-draw", tri] + png(c))
        cells.append(c)
    strip(out("grid_sort.png"), cells)


def main():
    os.makedirs(OUT, exist_ok=True)
    try:
        push_buttons()
        frame_buttons()
        check_buttons()
        tree_toggles()
        edit_fields()
        digits()
        range_bars()
        scroll_bars()
        tab_strip()
        message_icons()
        tray_icon()
        backgrounds()
        busy_animation()
        grid_pieces()
    finally:
        shutil.rmtree(TMP, ignore_errors=True)
    total = 0
    for name in sorted(os.listdir(OUT)):
        size = os.path.getsize(out(name))
        total += size
        print("%-20s %6d bytes" % (name, size))
    print("%-20s %6d bytes" % ("total", total))
    # The "Grid" page's rows are written by a script of their own, with the pictures.
    subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make-grid-page.py")], check=True)


if __name__ == "__main__":
    main()
