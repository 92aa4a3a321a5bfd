#!/usr/bin/python3
"""Draws the panel editor's pictures: six pedal panels, the knob caps, the
lever toggle in its three positions and the two footswitches.

Every picture is drawn once as vector graphics in its scale-1 units and
rendered twice: at scale 1 under "<name>.png" and at double resolution under
"<name>@2x.png", with exactly the pixel sizes the editor expects (a few
double-resolution sizes are not exactly twice the plain ones). The files are
8-bit RGBA PNGs, colour type 6, not interlaced, written by a small encoder of
our own because cairo writes an opaque picture as plain RGB.

Run with the system Python, which has python3-cairo:

    /usr/bin/python3 tools/draw_panel_images.py            # draw + self-check
    /usr/bin/python3 tools/draw_panel_images.py --only toggle-up toggle-mid
    /usr/bin/python3 tools/draw_panel_images.py --check    # compare, write nothing

--check redraws every picture in memory and fails, naming the files, when
any differs by a byte from the committed one (or breaks the size and format
rules); it writes nothing. Otherwise every picture asked for is drawn and
every file it goes to checked (a folder, or a file you may not write, is
refused) before any is written; then each is written to a temporary file
beside the file it replaces (for a link, the file the link names: the link
stays) and, once all are on disk, renamed over it, one after another. So a
run writes all of its pictures or, as far as one rename after another
allows, none, and a failed or interrupted run leaves no temporary file.

The build does not run this script; the PNGs it writes are committed. To see
the panels with their knobs, toggles, footswitches and lit LEDs in place, as
the editor's own views draw them, run the contact_sheet tool of the build.
"""

import argparse
import math
import os
import random
import signal
import stat
import struct
import sys
import tempfile
import zlib

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGE_DIR = os.path.normpath(os.path.join(HERE, "..", "resources", "images"))
MAX_TOTAL_BYTES = 5 * 1024 * 1024

# name: ((width, height) at scale 1, (width, height) of the @2x variant)
IMAGE_SIZES = {
    "VQ-LARKSPIN": ((394, 722), (788, 1443)),
    "dw-quessel-classic": ((394, 722), (788, 1443)),
    "dw-solvey-classic": ((394, 722), (788, 1443)),
    "fluted-large": ((75, 75), (151, 150)),
    "kestrom-large": ((128, 128), (255, 255)),
    "knob-blk-large": ((75, 75), (151, 150)),
    "knob-wht-large": ((75, 75), (151, 150)),
    "left-footswitch": ((84, 79), (169, 159)),
    "lg-knob-blu": ((105, 104), (209, 208)),
    "lg-knob-org": ((105, 104), (209, 208)),
    "lg-knob-yel": ((105, 104), (209, 208)),
    "right-footswitch": ((79, 84), (158, 169)),
    "small-knob": ((39, 39), (78, 78)),
    "toggle-down": ((50, 59), (99, 118)),
    "toggle-mid": ((50, 59), (99, 118)),
    "toggle-up": ((50, 59), (99, 118)),
    "vq-corduffnoise2": ((394, 722), (788, 1443)),
    "vq-fenwillowjr": ((394, 722), (788, 1443)),
    "vq-tidecrest": ((394, 722), (788, 1443)),
    "wh-knob-large": ((105, 104), (209, 208)),
}

# ---------------------------------------------------------------------------
# Panel places, in panel pixels at scale 1 (centres). These mirror the
# editor's layout table; the panels leave these places clean for the views.
# knob: (x, y, size, picture); footswitch: (x, y, w, h, left picture);
# led: (x, y, diameter, lit colour)

LAYOUTS = {
    "VQ-LARKSPIN": {
        "knobs": [(73, 91, 73, "fluted-large"), (196, 91, 73, "fluted-large"),
                  (320, 91, 73, "fluted-large"), (72, 211, 41, "small-knob"),
                  (196, 211, 41, "small-knob"), (320, 211, 41, "small-knob")],
        "footswitches": [(72, 626, 83, 82, True), (324, 626, 82, 82, False)],
        "leds": [(54, 552, 21, (255, 255, 255)), (338, 552, 21, (255, 255, 255))],
    },
    "vq-fenwillowjr": {
        "knobs": [(73, 85, 95, "lg-knob-blu"), (196, 85, 95, "lg-knob-org"),
                  (319, 85, 95, "lg-knob-yel"), (72, 205, 41, "small-knob"),
                  (196, 205, 41, "small-knob"), (320, 205, 41, "small-knob")],
        "footswitches": [(196, 617, 81, 83, False)],
        "leds": [(196, 481, 21, (255, 255, 255))],
    },
    "vq-corduffnoise2": {
        "knobs": [(196, 85, 107, "kestrom-large")],
        "footswitches": [(196, 617, 81, 83, False)],
        "leds": [(196, 481, 21, (255, 255, 255))],
    },
    "vq-tidecrest": {
        "knobs": [(73, 91, 73, "knob-blk-large"), (196, 91, 73, "knob-blk-large"),
                  (320, 91, 73, "knob-blk-large"), (72, 211, 41, "small-knob"),
                  (196, 211, 41, "small-knob"), (320, 211, 41, "small-knob")],
        "footswitches": [(72, 626, 83, 82, True), (324, 626, 82, 82, False)],
        "leds": [(54, 552, 21, (255, 255, 255)), (338, 552, 21, (255, 255, 255))],
    },
    "dw-quessel-classic": {
        "knobs": [(92, 95, 73, "knob-wht-large"), (92, 284, 73, "knob-wht-large"),
                  (301, 95, 73, "knob-wht-large"), (301, 284, 73, "knob-wht-large"),
                  (197, 214, 41, "small-knob")],
        "footswitches": [(197, 592, 83, 83, False)],
        "leds": [(197, 49, 30, (90, 255, 90))],
    },
    "dw-solvey-classic": {
        "knobs": [(92, 95, 73, "knob-wht-large"), (301, 95, 73, "knob-wht-large"),
                  (92, 284, 73, "knob-wht-large"), (301, 284, 73, "knob-wht-large")],
        # The centre place (197, 214) carries the mode toggle.
        "toggles": [(197, 214)],
        "footswitches": [(197, 592, 83, 83, False)],
        "leds": [(197, 49, 30, (90, 160, 255))],
    },
}

PANEL_W, PANEL_H = 394, 722
# The enclosure's outline and its painted top face.
BODY = (12.0, 12.0, 370.0, 700.0)
BODY_RADIUS = 22.0
FACE_INSET = 4.0


# ---------------------------------------------------------------------------
# Small drawing helpers

def rgb(hex_colour):
    hex_colour = hex_colour.lstrip("#")
    return tuple(int(hex_colour[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def shade(c, amount):
    """amount > 0 lightens towards white, < 0 darkens towards black."""
    if amount >= 0:
        return mix(c, (1.0, 1.0, 1.0), amount)
    return mix(c, (0.0, 0.0, 0.0), -amount)


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.close_path()


def polygon(ctx, cx, cy, r, n, angle0):
    for k in range(n):
        a = angle0 + 2 * math.pi * k / n
        px, py = cx + r * math.cos(a), cy + r * math.sin(a)
        if k == 0:
            ctx.move_to(px, py)
        else:
            ctx.line_to(px, py)
    ctx.close_path()


def linear(x0, y0, x1, y1, stops):
    pat = cairo.LinearGradient(x0, y0, x1, y1)
    for stop in stops:
        pat.add_color_stop_rgba(stop[0], *stop[1], *(stop[2:] or (1.0,)))
    return pat


def radial(cx0, cy0, r0, cx1, cy1, r1, stops):
    pat = cairo.RadialGradient(cx0, cy0, r0, cx1, cy1, r1)
    for stop in stops:
        pat.add_color_stop_rgba(stop[0], *stop[1], *(stop[2:] or (1.0,)))
    return pat


def set_font(ctx, family, size, bold=True, italic=False):
    ctx.select_font_face(
        family,
        cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text(ctx, s, x, y, size, colour, family="DejaVu Sans Condensed", bold=True,
         italic=False, align="center", tracking=0.0, alpha=1.0, valign="middle"):
    """Prints s at x with its capitals centred on y (valign "middle") or with
    its baseline on y (valign "baseline"). tracking adds space between letters
    in units of the font size."""
    set_font(ctx, family, size, bold, italic)
    cap = ctx.text_extents("H").height
    base = y + cap / 2 if valign == "middle" else y
    gap = tracking * size
    if gap:
        advances = [ctx.text_extents(ch).x_advance for ch in s]
        width = sum(advances) + gap * (len(s) - 1)
    else:
        advances = None
        width = ctx.text_extents(s).x_advance
    if align == "center":
        start = x - width / 2
    elif align == "right":
        start = x - width
    else:
        start = x
    ctx.set_source_rgba(*colour, alpha)
    if advances is None:
        ctx.move_to(start, base)
        ctx.show_text(s)
    else:
        pos = start
        for ch, adv in zip(s, advances):
            ctx.move_to(pos, base)
            ctx.show_text(ch)
            pos += adv + gap
    return width


# ---------------------------------------------------------------------------
# Knob caps. Each is drawn centred on (cx, cy) with outer radius R. The
# editor turns the picture about its centre, so the lighting is kept round
# (no one-sided highlight) and the pointer stands straight up.

def knurl(ctx, cx, cy, r0, r1, count, light, dark, width):
    for k in range(count):
        a = 2 * math.pi * k / count
        ca, sa = math.cos(a), math.sin(a)
        ctx.move_to(cx + r0 * sa, cy - r0 * ca)
        ctx.line_to(cx + r1 * sa, cy - r1 * ca)
        ctx.set_source_rgba(*(light if k % 2 == 0 else dark))
        ctx.set_line_width(width)
        ctx.stroke()


def pointer_line(ctx, cx, cy, r_from, r_to, width, colour, outline=None):
    if outline is not None:
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(width + outline[1] * 2)
        ctx.set_source_rgba(*outline[0])
        ctx.move_to(cx, cy - r_from)
        ctx.line_to(cx, cy - r_to)
        ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(width)
    ctx.set_source_rgb(*colour)
    ctx.move_to(cx, cy - r_from)
    ctx.line_to(cx, cy - r_to)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)


def serrated_circle(ctx, cx, cy, r, teeth, depth):
    steps = teeth * 4
    for i in range(steps + 1):
        a = 2 * math.pi * i / steps
        rr = r - (depth if (i // 2) % 2 else 0.0)
        px, py = cx + rr * math.sin(a), cy - rr * math.cos(a)
        if i == 0:
            ctx.move_to(px, py)
        else:
            ctx.line_to(px, py)
    ctx.close_path()


def plastic_knob(ctx, cx, cy, R, body, pointer, grip_teeth=48, top_frac=0.80,
                 pointer_outline=None):
    """A moulded cap: a smooth skirt with a rolled rim under a domed top
    whose edge is knurled for grip."""
    rt = R * top_frac
    circle(ctx, cx, cy, R)
    ctx.set_source(radial(cx, cy, rt, cx, cy, R,
                          [(0, shade(body, -0.20)), (0.55, shade(body, -0.08)),
                           (0.85, shade(body, -0.30)), (1, shade(body, -0.70))]))
    ctx.fill()
    circle(ctx, cx, cy, R - 0.35)
    ctx.set_source_rgba(*shade(body, -0.8), 0.95)
    ctx.set_line_width(0.7)
    ctx.stroke()
    # the cap stands above the skirt and shades it
    ctx.set_source(radial(cx, cy, rt, cx, cy, rt + R * 0.08,
                          [(0, (0, 0, 0), 0.50), (1, (0, 0, 0), 0.0)]))
    circle(ctx, cx, cy, rt + R * 0.08)
    ctx.fill()
    # knurled edge of the cap, then its domed top
    serrated_circle(ctx, cx, cy, rt, grip_teeth, R * 0.035)
    ctx.set_source(radial(cx, cy, rt * 0.8, cx, cy, rt,
                          [(0, shade(body, -0.05)), (1, shade(body, -0.45))]))
    ctx.fill()
    rd = rt - R * 0.06
    circle(ctx, cx, cy, rd)
    ctx.set_source(radial(cx, cy, 0, cx, cy, rd,
                          [(0, shade(body, 0.30)), (0.5, shade(body, 0.16)),
                           (0.85, shade(body, -0.02)), (1, shade(body, -0.22))]))
    ctx.fill()
    circle(ctx, cx, cy, rd * 0.93)
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.set_line_width(rd * 0.035)
    ctx.stroke()
    circle(ctx, cx, cy, rd)
    ctx.set_source_rgba(*shade(body, -0.6), 0.6)
    ctx.set_line_width(0.5)
    ctx.stroke()
    pointer_line(ctx, cx, cy, rd * 0.18, R * 0.93, R * 0.085, pointer,
                 pointer_outline)


def knob_white(ctx, cx, cy, R):
    plastic_knob(ctx, cx, cy, R, rgb("#ece6d6"), rgb("#1a1a1a"), grip_teeth=40)


def knob_cream_fluted(ctx, cx, cy, R):
    fluted_knob(ctx, cx, cy, R, rgb("#efe8d4"), rgb("#1d1b18"), flutes=24,
                groove_alpha=0.28)


def fluted_outline(ctx, cx, cy, r0, depth, flutes):
    steps = flutes * 16
    for i in range(steps + 1):
        a = 2 * math.pi * i / steps
        # broad rounded ridges, narrow concave grooves
        g = (0.5 + 0.5 * math.cos(flutes * a)) ** 6
        r = r0 - depth * g
        px, py = cx + r * math.sin(a), cy - r * math.cos(a)
        if i == 0:
            ctx.move_to(px, py)
        else:
            ctx.line_to(px, py)
    ctx.close_path()


def annular_sector(ctx, cx, cy, r0, r1, a0, a1):
    """Angles clockwise from 12 o'clock."""
    ctx.new_sub_path()
    ctx.arc(cx, cy, r1, a0 - math.pi / 2, a1 - math.pi / 2)
    ctx.arc_negative(cx, cy, r0, a1 - math.pi / 2, a0 - math.pi / 2)
    ctx.close_path()


def fluted_knob(ctx, cx, cy, R, body, pointer, flutes=20, groove_alpha=0.55):
    """A tapered cap whose sloping side is fluted, on a narrow skirt."""
    circle(ctx, cx, cy, R)
    ctx.set_source(radial(cx, cy, R * 0.8, cx, cy, R,
                          [(0, shade(body, -0.2)), (0.7, shade(body, -0.35)),
                           (1, shade(body, -0.7))]))
    ctx.fill()
    circle(ctx, cx, cy, R * 0.95)
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.set_line_width(R * 0.025)
    ctx.stroke()
    circle(ctx, cx, cy, R - 0.35)
    ctx.set_source_rgba(*shade(body, -0.8), 0.95)
    ctx.set_line_width(0.7)
    ctx.stroke()
    rg, rt = R * 0.88, R * 0.60
    ctx.set_source(radial(cx, cy, rg - R * 0.02, cx, cy, rg + R * 0.07,
                          [(0, (0, 0, 0), 0.45), (1, (0, 0, 0), 0.0)]))
    circle(ctx, cx, cy, rg + R * 0.07)
    ctx.fill()
    # the sloping fluted side
    fluted_outline(ctx, cx, cy, rg, R * 0.05, flutes)
    ctx.set_source(radial(cx, cy, rt, cx, cy, rg,
                          [(0, shade(body, 0.10)), (0.6, shade(body, 0.0)),
                           (1, shade(body, -0.35))]))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    half = math.pi / flutes
    for k in range(flutes):
        a = 2 * math.pi * k / flutes
        # the groove, shaded, and the ridge between grooves catching light
        annular_sector(ctx, cx, cy, rt, rg, a - half * 0.38, a + half * 0.38)
        ctx.set_source(radial(cx, cy, rt, cx, cy, rg,
                              [(0, (0, 0, 0), groove_alpha * 0.5),
                               (1, (0, 0, 0), groove_alpha)]))
        ctx.fill()
        annular_sector(ctx, cx, cy, rt, rg, a + half * 0.75, a + half * 1.25)
        ctx.set_source(radial(cx, cy, rt, cx, cy, rg,
                              [(0, (1, 1, 1), 0.05), (0.5, (1, 1, 1), 0.16),
                               (1, (1, 1, 1), 0.04)]))
        ctx.fill()
    ctx.restore()
    fluted_outline(ctx, cx, cy, rg, R * 0.05, flutes)
    ctx.set_source_rgba(*shade(body, -0.75), 0.9)
    ctx.set_line_width(0.5)
    ctx.stroke()
    # flat top with a bevelled edge
    circle(ctx, cx, cy, rt + 0.8)
    ctx.set_source_rgba(0, 0, 0, 0.30)
    ctx.fill()
    circle(ctx, cx, cy, rt)
    ctx.set_source(radial(cx, cy, 0, cx, cy, rt,
                          [(0, shade(body, 0.16)), (0.8, shade(body, 0.05)),
                           (1, shade(body, -0.25))]))
    ctx.fill()
    circle(ctx, cx, cy, rt * 0.93)
    ctx.set_source_rgba(1, 1, 1, 0.16)
    ctx.set_line_width(rt * 0.05)
    ctx.stroke()
    pointer_line(ctx, cx, cy, R * 0.12, R * 0.93, R * 0.08, pointer)


def knob_fluted_black(ctx, cx, cy, R):
    fluted_knob(ctx, cx, cy, R, rgb("#2c2c2e"), rgb("#f2f0ea"), flutes=20)


def knob_black(ctx, cx, cy, R):
    """Black cap with a knurled skirt and a brushed aluminium top insert."""
    body = rgb("#1e1e20")
    circle(ctx, cx, cy, R)
    ctx.set_source(radial(cx, cy, R * 0.7, cx, cy, R,
                          [(0, rgb("#2e2e31")), (1, rgb("#0a0a0b"))]))
    ctx.fill()
    ctx.save()
    circle(ctx, cx, cy, R - 0.4)
    ctx.clip()
    knurl(ctx, cx, cy, R * 0.78, R, 60, (1, 1, 1, 0.10), (0, 0, 0, 0.5), R * 0.035)
    ctx.restore()
    circle(ctx, cx, cy, R - 0.35)
    ctx.set_source_rgba(0, 0, 0, 0.9)
    ctx.set_line_width(0.7)
    ctx.stroke()
    # top of the cap
    rt = R * 0.76
    circle(ctx, cx, cy, rt + R * 0.03)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.fill()
    circle(ctx, cx, cy, rt)
    ctx.set_source(radial(cx, cy, 0, cx, cy, rt,
                          [(0, shade(body, 0.12)), (0.8, shade(body, 0.03)),
                           (1, shade(body, -0.4))]))
    ctx.fill()
    # aluminium insert
    ri = R * 0.46
    brushed_disc(ctx, cx, cy, ri, rgb("#b9bcc0"), seed=7)
    circle(ctx, cx, cy, ri)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.set_line_width(0.6)
    ctx.stroke()
    pointer_line(ctx, cx, cy, ri + R * 0.04, R * 0.93, R * 0.08, rgb("#f4f2ec"))
    pointer_line(ctx, cx, cy, ri * 0.25, ri * 0.92, R * 0.07, rgb("#151515"))


def brushed_disc(ctx, cx, cy, r, base, seed):
    """Concentric machining rings, drawn as thin circles of varying grey."""
    circle(ctx, cx, cy, r)
    ctx.set_source(radial(cx, cy, 0, cx, cy, r,
                          [(0, shade(base, 0.15)), (0.7, base), (1, shade(base, -0.2))]))
    ctx.fill()
    rnd = random.Random(seed)
    ring = r * 0.035
    rr = ring
    while rr < r:
        a = rnd.uniform(0.03, 0.12)
        light = rnd.random() < 0.5
        circle(ctx, cx, cy, rr)
        ctx.set_source_rgba(*((1, 1, 1) if light else (0, 0, 0)), a)
        ctx.set_line_width(ring * 0.7)
        ctx.stroke()
        rr += ring * rnd.uniform(0.8, 1.6)


def knob_coloured(body, pointer, outline):
    def draw(ctx, cx, cy, R):
        plastic_knob(ctx, cx, cy, R, body, pointer, grip_teeth=44,
                     top_frac=0.84, pointer_outline=outline)
    return draw


def knob_small(ctx, cx, cy, R):
    """A small black knurled knob with a white line."""
    circle(ctx, cx, cy, R)
    ctx.set_source(radial(cx, cy, R * 0.6, cx, cy, R,
                          [(0, rgb("#2a2a2c")), (1, rgb("#0b0b0c"))]))
    ctx.fill()
    ctx.save()
    circle(ctx, cx, cy, R - 0.3)
    ctx.clip()
    knurl(ctx, cx, cy, R * 0.72, R, 28, (1, 1, 1, 0.14), (0, 0, 0, 0.5), R * 0.07)
    ctx.restore()
    circle(ctx, cx, cy, R - 0.3)
    ctx.set_source_rgba(0, 0, 0, 0.9)
    ctx.set_line_width(0.6)
    ctx.stroke()
    rt = R * 0.70
    circle(ctx, cx, cy, rt + 0.6)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.fill()
    circle(ctx, cx, cy, rt)
    ctx.set_source(radial(cx, cy, 0, cx, cy, rt,
                          [(0, rgb("#3a3a3d")), (0.8, rgb("#242426")), (1, rgb("#141415"))]))
    ctx.fill()
    pointer_line(ctx, cx, cy, R * 0.10, R * 0.92, R * 0.15, rgb("#f4f2ec"))


def knob_aluminium(ctx, cx, cy, R):
    """A large machined aluminium knob: knurled band, brushed face, engraved
    pointer and dot."""
    base = rgb("#c3c7cc")
    circle(ctx, cx, cy, R)
    ctx.set_source(radial(cx, cy, R * 0.8, cx, cy, R,
                          [(0, shade(base, -0.15)), (1, shade(base, -0.5))]))
    ctx.fill()
    ctx.save()
    circle(ctx, cx, cy, R - 0.4)
    ctx.clip()
    knurl(ctx, cx, cy, R * 0.86, R, 90, (1, 1, 1, 0.45), (0, 0, 0, 0.40), R * 0.022)
    ctx.restore()
    circle(ctx, cx, cy, R - 0.35)
    ctx.set_source_rgba(0.15, 0.15, 0.17, 0.9)
    ctx.set_line_width(0.7)
    ctx.stroke()
    # chamfer between band and face
    rf = R * 0.84
    circle(ctx, cx, cy, rf + R * 0.02)
    ctx.set_source(radial(cx, cy, rf - 1, cx, cy, rf + R * 0.02,
                          [(0, (1, 1, 1)), (1, shade(base, -0.3))]))
    ctx.fill()
    brushed_disc(ctx, cx, cy, rf, base, seed=3)
    # centre dimple
    circle(ctx, cx, cy, R * 0.08)
    ctx.set_source(radial(cx, cy, 0, cx, cy, R * 0.08,
                          [(0, shade(base, -0.35)), (1, shade(base, 0.2))]))
    ctx.fill()
    # engraved pointer: a dark groove with a light lower lip, and a dot
    pointer_line(ctx, cx, cy, R * 0.30, R * 0.78, R * 0.055, rgb("#141416"))
    circle(ctx, cx, cy - R * 0.93, R * 0.035)
    ctx.set_source_rgb(*rgb("#141416"))
    ctx.fill()


KNOB_DRAWERS = {
    "fluted-large": knob_fluted_black,
    "knob-blk-large": knob_black,
    "knob-wht-large": knob_white,
    "wh-knob-large": knob_cream_fluted,
    "lg-knob-blu": knob_coloured(rgb("#2f6fc4"), rgb("#f6f4ee"), None),
    "lg-knob-org": knob_coloured(rgb("#e8781e"), rgb("#f6f4ee"), None),
    "lg-knob-yel": knob_coloured(rgb("#f1c927"), rgb("#1b1b1b"), None),
    "small-knob": knob_small,
    "kestrom-large": knob_aluminium,
}


def draw_knob(name):
    def draw(ctx, w, h):
        # One unit of margin keeps the rim off the picture's last row and
        # column, which the frame renderer treats as outside.
        R = min(w, h) / 2.0 - 1.0
        KNOB_DRAWERS[name](ctx, w / 2.0, h / 2.0, R)
    return draw


# ---------------------------------------------------------------------------
# Chrome hardware: toggle and footswitches, lit from the top left.

CHROME = [(0.0, rgb("#f4f6f8")), (0.35, rgb("#aeb3b8")), (0.55, rgb("#6d7278")),
          (0.75, rgb("#c9cdd2")), (1.0, rgb("#5a5e63"))]


def chrome_linear(x0, y0, x1, y1):
    return linear(x0, y0, x1, y1, CHROME)


def hex_nut(ctx, cx, cy, r, angle0):
    """A hex nut seen from above: flat top with a chamfered round edge."""
    polygon(ctx, cx + 0.8, cy + 1.2, r, 6, angle0)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    polygon(ctx, cx, cy, r, 6, angle0)
    ctx.set_source(linear(cx - r, cy - r, cx + r, cy + r,
                          [(0, rgb("#e6e9ec")), (0.45, rgb("#9da2a8")),
                           (0.6, rgb("#80858b")), (1, rgb("#4a4e53"))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.15, 0.16, 0.17, 0.9)
    ctx.set_line_width(0.6)
    ctx.stroke()
    # facet shading: each side slopes away at the chamfer
    for k in range(6):
        a0 = angle0 + 2 * math.pi * k / 6
        a1 = angle0 + 2 * math.pi * (k + 1) / 6
        mid = (a0 + a1) / 2
        # light comes from the top left (-135 degrees)
        lit = math.cos(mid - math.radians(-135))
        ctx.move_to(cx, cy)
        ctx.line_to(cx + r * math.cos(a0), cy + r * math.sin(a0))
        ctx.line_to(cx + r * math.cos(a1), cy + r * math.sin(a1))
        ctx.close_path()
        if lit > 0:
            ctx.set_source_rgba(1, 1, 1, 0.18 * lit)
        else:
            ctx.set_source_rgba(0, 0, 0, -0.22 * lit)
        ctx.fill()
    # flat top inside the chamfer
    rc = r * 0.86
    circle(ctx, cx, cy, rc)
    ctx.set_source(linear(cx - rc, cy - rc, cx + rc, cy + rc,
                          [(0, rgb("#d8dce0")), (0.5, rgb("#a4a9ae")), (1, rgb("#70757b"))]))
    ctx.fill()
    circle(ctx, cx, cy, rc)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.set_line_width(0.5)
    ctx.stroke()


def threaded_bushing(ctx, cx, cy, r, turns):
    circle(ctx, cx, cy, r)
    ctx.set_source(linear(cx - r, cy - r, cx + r, cy + r,
                          [(0, rgb("#c9cdd1")), (0.5, rgb("#7d8288")), (1, rgb("#3e4246"))]))
    ctx.fill()
    for k in range(turns):
        rr = r * (0.55 + 0.45 * (k + 0.5) / turns)
        circle(ctx, cx, cy, rr)
        ctx.set_source_rgba(0, 0, 0, 0.28)
        ctx.set_line_width(0.5)
        ctx.stroke()
    circle(ctx, cx, cy, r)
    ctx.set_source_rgba(0.1, 0.1, 0.12, 0.9)
    ctx.set_line_width(0.5)
    ctx.stroke()


def draw_toggle(position):
    """position: -1 up, 0 middle, +1 down."""
    TIP = 5.8  # radius of the lever's ball end

    def draw(ctx, w, h):
        cx, cy = w / 2.0, h / 2.0
        hex_nut(ctx, cx, cy, 19.0, 0.0)
        threaded_bushing(ctx, cx, cy, 11.0, 4)
        # the hole of the bushing and the lever's pivot
        circle(ctx, cx, cy, 5.0)
        ctx.set_source_rgb(*rgb("#1a1b1d"))
        ctx.fill()
        if position == 0:
            # the lever points at the viewer: its rounded end seen head-on
            circle(ctx, cx + 1.8, cy + 2.2, 7.4)
            ctx.set_source_rgba(0, 0, 0, 0.35)
            ctx.fill()
            circle(ctx, cx, cy, 7.2)
            ctx.set_source(radial(cx - 2.4, cy - 2.6, 0.3, cx, cy, 7.2,
                                  [(0, (1, 1, 1)), (0.35, rgb("#c8ccd1")),
                                   (0.8, rgb("#6a6f75")), (1, rgb("#3b3e42"))]))
            ctx.fill()
            circle(ctx, cx, cy, 7.2)
            ctx.set_source_rgba(0.1, 0.1, 0.12, 0.8)
            ctx.set_line_width(0.5)
            ctx.stroke()
            return
        s = position  # -1 draws upwards, +1 downwards
        tip = cy + s * 21.3

        def lever_path(dx, dy):
            # tapered shaft that widens toward the viewer-near tip
            ctx.move_to(cx - 3.4 + dx, cy + dy)
            ctx.line_to(cx - 4.8 + dx, tip - s * 1.0 + dy)
            ctx.line_to(cx + 4.8 + dx, tip - s * 1.0 + dy)
            ctx.line_to(cx + 3.4 + dx, cy + dy)
            ctx.close_path()
            circle(ctx, cx + dx, tip + dy, TIP)
            circle(ctx, cx + dx, cy + dy, 3.4)

        ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
        lever_path(2.0, 2.6)
        ctx.set_source_rgba(0, 0, 0, 0.33)
        ctx.fill()
        lever_path(0, 0)
        ctx.set_source(linear(cx - 5.6, 0, cx + 5.6, 0,
                              [(0, rgb("#55595e")), (0.25, rgb("#f2f4f6")),
                               (0.45, rgb("#b5babf")), (0.7, rgb("#6b7076")),
                               (1, rgb("#3c3f43"))]))
        ctx.fill()
        # the ball end of the bat catches the light on its top left
        circle(ctx, cx, tip, TIP)
        ctx.set_source(radial(cx - 2.0, tip - 2.2, 0.3, cx, tip, TIP,
                              [(0, (1, 1, 1)), (0.4, rgb("#c5c9ce")),
                               (0.85, rgb("#6a6f75")), (1, rgb("#3b3e42"))]))
        ctx.fill()
        circle(ctx, cx, tip, TIP)
        ctx.set_source_rgba(0.1, 0.1, 0.12, 0.8)
        ctx.set_line_width(0.5)
        ctx.stroke()
    return draw


def draw_footswitch(nut_angle):
    def draw(ctx, w, h):
        # The view draws the picture from its top-left corner and may cut
        # the last unit and a half at the right and bottom: keep a margin.
        cx, cy = w / 2.0, h / 2.0
        rw = min(w, h) / 2.0 - 3.0
        # toothed lock washer
        teeth = 32
        for k in range(teeth * 2):
            a0 = 2 * math.pi * k / (teeth * 2)
            a1 = 2 * math.pi * (k + 1) / (teeth * 2)
            r = rw if k % 2 == 0 else rw * 0.965
            ctx.line_to(cx + r * math.cos(a0), cy + r * math.sin(a0))
            ctx.line_to(cx + r * math.cos(a1), cy + r * math.sin(a1))
        ctx.close_path()
        ctx.set_source(linear(cx - rw, cy - rw, cx + rw, cy + rw,
                              [(0, rgb("#c4c8cc")), (0.5, rgb("#7e8389")),
                               (1, rgb("#44474b"))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.1, 0.1, 0.12, 0.8)
        ctx.set_line_width(0.5)
        ctx.stroke()
        hex_nut(ctx, cx, cy, rw * 0.84, nut_angle)
        threaded_bushing(ctx, cx, cy, rw * 0.60, 5)
        # the actuator: a polished dome
        rc = rw * 0.46
        circle(ctx, cx + 1.2, cy + 1.6, rc + 0.6)
        ctx.set_source_rgba(0, 0, 0, 0.4)
        ctx.fill()
        circle(ctx, cx, cy, rc)
        ctx.set_source(radial(cx - rc * 0.35, cy - rc * 0.4, rc * 0.05, cx, cy, rc,
                              [(0, (1, 1, 1)), (0.3, rgb("#dde0e4")),
                               (0.75, rgb("#858a90")), (1, rgb("#43464a"))]))
        ctx.fill()
        circle(ctx, cx, cy, rc * 0.72)
        ctx.set_source_rgba(0, 0, 0, 0.12)
        ctx.set_line_width(0.6)
        ctx.stroke()
        circle(ctx, cx, cy, rc)
        ctx.set_source_rgba(0.1, 0.1, 0.12, 0.85)
        ctx.set_line_width(0.6)
        ctx.stroke()
    return draw


# ---------------------------------------------------------------------------
# Panels

def backdrop(ctx):
    ctx.rectangle(0, 0, PANEL_W, PANEL_H)
    ctx.set_source(linear(0, 0, 0, PANEL_H,
                          [(0, rgb("#2a2b2e")), (1, rgb("#151618"))]))
    ctx.fill()


def jack(ctx, x, y, angle, nut_half=10.5, sleeve_half=7.0):
    """A jack on the enclosure's side, seen from above: its nut and threaded
    sleeve stick out past the edge at (x, y). angle 0 points up, turning
    clockwise."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    # nut seen edge on: three flats, lit to dark
    ctx.rectangle(-nut_half, -6.5, 2 * nut_half, 6.5)
    ctx.set_source(linear(-nut_half, 0, nut_half, 0,
                          [(0, rgb("#e9ecef")), (0.3, rgb("#b3b8bd")), (0.33, rgb("#8a8f95")),
                           (0.67, rgb("#6b7076")), (0.7, rgb("#4e5257")), (1, rgb("#3a3d41"))]))
    ctx.fill()
    ctx.rectangle(-nut_half, -6.5, 2 * nut_half, 6.5)
    ctx.set_source_rgba(0.1, 0.1, 0.12, 0.7)
    ctx.set_line_width(0.4)
    ctx.stroke()
    # threaded sleeve
    ctx.rectangle(-sleeve_half, -11.0, 2 * sleeve_half, 4.5)
    ctx.set_source(chrome_linear(-sleeve_half, 0, sleeve_half, 0))
    ctx.fill()
    for k in range(4):
        ty = -7.3 - k * 1.1
        ctx.move_to(-sleeve_half, ty)
        ctx.line_to(sleeve_half, ty)
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.set_line_width(0.4)
        ctx.stroke()
    ctx.restore()


def screw(ctx, x, y, angle):
    r = 5.2
    circle(ctx, x + 0.6, y + 0.9, r + 0.6)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    circle(ctx, x, y, r)
    ctx.set_source(radial(x - r * 0.35, y - r * 0.4, 0.2, x, y, r,
                          [(0, rgb("#f4f5f7")), (0.45, rgb("#b2b6bb")),
                           (0.9, rgb("#6b6f74")), (1, rgb("#45484c"))]))
    ctx.fill()
    circle(ctx, x, y, r)
    ctx.set_source_rgba(0.1, 0.1, 0.12, 0.8)
    ctx.set_line_width(0.5)
    ctx.stroke()
    # cross recess
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    for a in (0, math.pi / 2):
        ctx.save()
        ctx.rotate(a)
        ctx.rectangle(-r * 0.62, -0.75, r * 1.24, 1.5)
        ctx.set_source_rgba(0.12, 0.12, 0.14, 0.9)
        ctx.fill()
        ctx.move_to(-r * 0.6, 0.85)
        ctx.line_to(r * 0.6, 0.85)
        ctx.set_source_rgba(1, 1, 1, 0.35)
        ctx.set_line_width(0.35)
        ctx.stroke()
        ctx.restore()
    ctx.restore()


def enclosure(ctx, theme):
    x, y, w, h = BODY
    # drop shadow on the backdrop
    for k in range(10, 0, -1):
        rounded_rect(ctx, x - k * 0.6 + 1.5, y - k * 0.3 + 3.5, w + k * 1.2,
                     h + k * 1.0, BODY_RADIUS + k * 0.6)
        ctx.set_source_rgba(0, 0, 0, 0.05)
        ctx.fill()
    # jacks sit behind the body's edge: output left, input right, power on top
    jack(ctx, x + 0.5, 180, -math.pi / 2)
    jack(ctx, x + w - 0.5, 180, math.pi / 2)
    jack(ctx, theme.get("dc_x", 140), y + 0.5, 0.0, nut_half=8.0, sleeve_half=5.5)
    # die-cast edge, lit from above
    base = theme["face"]
    rounded_rect(ctx, x, y, w, h, BODY_RADIUS)
    ctx.set_source(linear(0, y, 0, y + h,
                          [(0, shade(base[0], 0.35)), (0.04, shade(base[0], 0.05)),
                           (0.96, shade(base[1], -0.35)), (1, shade(base[1], -0.55))]))
    ctx.fill()
    rounded_rect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, BODY_RADIUS - 0.5)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.set_line_width(1.0)
    ctx.stroke()
    # the painted top face
    fi = FACE_INSET
    rounded_rect(ctx, x + fi, y + fi, w - 2 * fi, h - 2 * fi, BODY_RADIUS - fi)
    ctx.set_source(linear(0, y + fi, 0, y + h - fi,
                          [(0, base[0]), (1, base[1])]))
    ctx.fill()
    # a broad soft sheen on the paint
    ctx.save()
    rounded_rect(ctx, x + fi, y + fi, w - 2 * fi, h - 2 * fi, BODY_RADIUS - fi)
    ctx.clip()
    ctx.set_source(radial(x + w * 0.30, y + h * 0.18, 0, x + w * 0.30, y + h * 0.18,
                          h * 0.75, [(0, (1, 1, 1), 0.07), (1, (1, 1, 1), 0.0)]))
    ctx.paint()
    ctx.restore()
    # rolled edge: a light line along the top, a dark one along the bottom
    rounded_rect(ctx, x + fi + 0.6, y + fi + 0.6, w - 2 * fi - 1.2, h - 2 * fi - 1.2,
                 BODY_RADIUS - fi - 0.6)
    ctx.set_source(linear(0, y, 0, y + h,
                          [(0, (1, 1, 1), 0.40), (0.5, (1, 1, 1), 0.06),
                           (1, (0, 0, 0), 0.30)]))
    ctx.set_line_width(1.2)
    ctx.stroke()
    # screws in the corners
    sx0, sy0 = x + fi + 12.0, y + fi + 12.0
    sx1, sy1 = x + w - fi - 12.0, y + h - fi - 12.0
    for (sx, sy), a in (((sx0, sy0), 0.3), ((sx1, sy0), 1.1), ((sx0, sy1), 0.7),
                        ((sx1, sy1), 0.1)):
        screw(ctx, sx, sy, a)


def jack_labels(ctx, theme):
    ink = theme["ink"]
    x, y, w, _ = BODY
    for label, lx, rot in (("OUTPUT", x + 11.5, -math.pi / 2),
                           ("INPUT", x + w - 11.5, math.pi / 2)):
        ctx.save()
        ctx.translate(lx, 180)
        ctx.rotate(rot)
        text(ctx, label, 0, 0, 6.0, ink, tracking=0.12, alpha=0.85)
        ctx.restore()
    dc_x = theme.get("dc_x", 140)
    text(ctx, "9V DC", dc_x, y + 14.5, 5.5, ink, tracking=0.1, alpha=0.85)
    # polarity mark: centre negative
    py = y + 22.0
    ctx.set_source_rgba(*ink, 0.85)
    ctx.set_line_width(0.6)
    circle(ctx, dc_x, py, 2.2)
    ctx.stroke()
    circle(ctx, dc_x, py, 0.8)
    ctx.fill()
    ctx.move_to(dc_x - 2.2, py)
    ctx.line_to(dc_x - 5.0, py)
    ctx.move_to(dc_x + 2.2, py)
    ctx.line_to(dc_x + 5.0, py)
    ctx.stroke()
    ctx.move_to(dc_x - 8.2, py)
    ctx.line_to(dc_x - 6.2, py)
    ctx.move_to(dc_x + 6.2, py)
    ctx.line_to(dc_x + 8.2, py)
    ctx.move_to(dc_x + 7.2, py - 1.0)
    ctx.line_to(dc_x + 7.2, py + 1.0)
    ctx.stroke()


def knob_well(ctx, x, y, size, theme, ticks=True):
    """A soft shadow where the knob stands, and its printed scale."""
    r = size / 2.0 - 1.0
    # a ring of shade that the cap covers but for its lower right edge
    depth = theme.get("shadow", 0.42)
    ctx.set_source(radial(x + 1.2, y + 2.0, r * 0.8, x + 1.2, y + 2.0, r + 4.5,
                          [(0, (0, 0, 0), 0.0), (0.62, (0, 0, 0), depth),
                           (1, (0, 0, 0), 0.0)]))
    circle(ctx, x + 1.2, y + 2.0, r + 4.5)
    ctx.fill()
    if not ticks:
        return
    ink = theme["ink"]
    n = 11
    r0, r1 = r + 3.5, r + 6.5 if size > 50 else r + 5.5
    for k in range(n):
        a = math.radians(-135 + 270 * k / (n - 1))
        sa, ca = math.sin(a), math.cos(a)
        major = k in (0, n - 1, (n - 1) // 2)
        rr1 = r1 + (1.0 if major else 0.0)
        ctx.move_to(x + r0 * sa, y - r0 * ca)
        ctx.line_to(x + rr1 * sa, y - rr1 * ca)
        ctx.set_source_rgba(*ink, 0.9)
        ctx.set_line_width(1.1 if major else 0.7)
        ctx.stroke()


def led_bezel(ctx, x, y, d):
    r = d / 2.0
    # chrome ring
    circle(ctx, x + 0.5, y + 0.9, r + 4.0)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    circle(ctx, x, y, r + 3.6)
    ctx.set_source(linear(x - r, y - r, x + r, y + r,
                          [(0, rgb("#f2f4f6")), (0.5, rgb("#9aa0a6")), (1, rgb("#4c5055"))]))
    ctx.fill()
    circle(ctx, x, y, r + 3.6)
    ctx.set_source_rgba(0.1, 0.1, 0.12, 0.8)
    ctx.set_line_width(0.5)
    ctx.stroke()
    # the hole the lens sits in, shaded on its upper inner wall
    circle(ctx, x, y, r + 0.6)
    ctx.set_source(linear(0, y - r, 0, y + r,
                          [(0, rgb("#050506")), (1, rgb("#2a2b2f"))]))
    ctx.fill()


def footswitch_centre(fs):
    """Where the footswitch's picture shows its centre: the view draws the
    @2x picture from its top-left corner at half its pixel size."""
    x, y, w, h, left = fs
    pw, ph = IMAGE_SIZES["left-footswitch" if left else "right-footswitch"][1]
    return x - w / 2.0 + pw / 4.0, y - h / 2.0 + ph / 4.0


def footswitch_well(ctx, fs, theme):
    cx, cy = footswitch_centre(fs)
    depth = theme.get("shadow", 0.42)
    ctx.set_source(radial(cx + 1.5, cy + 2.5, 26, cx + 1.5, cy + 2.5, 42,
                          [(0, (0, 0, 0), 0.0), (0.45, (0, 0, 0), depth),
                           (1, (0, 0, 0), 0.0)]))
    circle(ctx, cx + 1.5, cy + 2.5, 42)
    ctx.fill()


def control_labels(ctx, layout, labels, theme, size=8.5):
    """labels: one (text, side) per knob place; side "above" or "below"."""
    ink = theme["ink"]
    for (x, y, knob_size, _), (label, side) in zip(layout["knobs"], labels):
        if not label:
            continue
        r = knob_size / 2.0
        if side == "below":
            ly = y + r + (8.0 if knob_size > 50 else 9.5)
        else:
            ly = y - r - 12.5
        text(ctx, label, x, ly, size if knob_size > 50 else size - 1.0, ink,
             tracking=0.12)


def footswitch_label(ctx, fs, label, theme, size=8.5, gap=50.0):
    cx, _ = footswitch_centre(fs)
    text(ctx, label, cx, fs[1] + gap, size, theme["ink"], tracking=0.14)


def sparkle(ctx, x, y, r, colour, alpha):
    ctx.move_to(x, y - r)
    for k in range(4):
        a = math.pi / 2 * (k + 1)
        ctx.curve_to(x, y, x, y, x + r * math.sin(a), y - r * math.cos(a))
    ctx.close_path()
    ctx.set_source_rgba(*colour, alpha)
    ctx.fill()


def draw_panel(theme):
    name = theme["name"]
    layout = LAYOUTS[name]

    def draw(ctx, w, h):
        backdrop(ctx)
        enclosure(ctx, theme)
        ctx.save()
        x, y, bw, bh = BODY
        fi = FACE_INSET
        rounded_rect(ctx, x + fi + 1.5, y + fi + 1.5, bw - 2 * fi - 3, bh - 2 * fi - 3,
                     BODY_RADIUS - fi - 1.5)
        ctx.clip()
        theme["art"](ctx, theme)
        ctx.restore()
        jack_labels(ctx, theme)
        for k in layout["knobs"]:
            knob_well(ctx, k[0], k[1], k[2], theme, theme.get("ticks", True))
        for fs in layout["footswitches"]:
            footswitch_well(ctx, fs, theme)
        for lx, ly, d, _ in layout["leds"]:
            led_bezel(ctx, lx, ly, d)
        theme["labels"](ctx, layout, theme)
    return draw


# --- the six pedals --------------------------------------------------------

def maker_mark_vequill(ctx, x, y, ink, accent, scale=1.0):
    """The made-up maker of the VQ pedals: a monogram in a ring and a word."""
    r = 10.5 * scale
    circle(ctx, x - 30 * scale, y, r)
    ctx.set_source_rgba(*ink, 0.95)
    ctx.set_line_width(1.3 * scale)
    ctx.stroke()
    text(ctx, "VQ", x - 30 * scale, y, 8.5 * scale, ink, family="DejaVu Serif",
         bold=True, italic=True)
    text(ctx, "VEQUILL", x - 14 * scale, y, 10.5 * scale, ink, align="left",
         tracking=0.22)


def maker_mark_brastowe(ctx, x, y, ink, size=17.0):
    w = text(ctx, "Brastowe", x, y, size, ink, family="DejaVu Serif", bold=True,
             italic=True, tracking=0.02) / 2.0 + 6.0
    for side in (-1, 1):
        ctx.move_to(x + side * (w + 4), y)
        ctx.line_to(x + side * (w + 34), y)
        ctx.set_source_rgba(*ink, 0.7)
        ctx.set_line_width(0.8)
        ctx.stroke()
        ctx.save()
        ctx.translate(x + side * (w + 1), y)
        ctx.rotate(math.pi / 4)
        ctx.rectangle(-1.6, -1.6, 3.2, 3.2)
        ctx.restore()
        ctx.set_source_rgba(*ink, 0.9)
        ctx.fill()


def art_solvey(ctx, theme):
    accent = theme["accent"]
    # a rising shimmer: concentric arcs spreading from below the title
    cx, cy = 197.0, 520.0
    for k in range(9):
        r = 60 + k * 17
        ctx.arc(cx, cy, r, math.radians(200), math.radians(340))
        ctx.set_source_rgba(*accent, 0.16 - k * 0.014)
        ctx.set_line_width(1.4)
        ctx.stroke()
    rnd = random.Random(11)
    keep_out = [(k[0], k[1], k[2] / 2 + 12) for k in LAYOUTS["dw-solvey-classic"]["knobs"]]
    keep_out += [(197, 214, 48), (197, 49, 26), (197, 592, 56), (197, 420, 95)]
    placed = 0
    while placed < 34:
        sx, sy = rnd.uniform(30, 364), rnd.uniform(330, 540)
        if any((sx - a) ** 2 + (sy - b) ** 2 < c * c for a, b, c in keep_out):
            continue
        if abs(sx - 197) < 150 and 378 < sy < 470:
            continue
        size = rnd.uniform(1.2, 4.8)
        if size > 3.2:
            ctx.set_source(radial(sx, sy, 0, sx, sy, size * 1.4,
                                  [(0, accent, 0.25), (1, accent, 0.0)]))
            circle(ctx, sx, sy, size * 1.4)
            ctx.fill()
        sparkle(ctx, sx, sy, size, accent, rnd.uniform(0.45, 0.9))
        placed += 1


def labels_solvey(ctx, layout, theme):
    ink, accent = theme["ink"], theme["accent"]
    control_labels(ctx, layout, [("REVERB", "above"), ("DELAY", "above"),
                                 ("MIX", "below"), ("TWEAK", "below")], theme)
    # mode toggle at the centre place: up, middle, down
    tx, ty = layout["toggles"][0]
    text(ctx, "MOD", tx, ty - 38.0, 7.5, ink, tracking=0.14)
    text(ctx, "ECHO", tx, ty + 38.0, 7.5, ink, tracking=0.14)
    text(ctx, "SHIMMER", tx + 31.0, ty, 7.5, ink, tracking=0.14, align="left")
    ctx.set_source_rgba(*ink, 0.8)
    ctx.set_line_width(0.8)
    ctx.move_to(tx + 22.0, ty)
    ctx.line_to(tx + 28.0, ty)
    ctx.stroke()
    text(ctx, "MODE", tx - 31.0, ty, 7.5, ink, tracking=0.14, align="right",
         alpha=0.75)
    # the model's name
    text(ctx, "Solvey Tavrin", 197, 402, 33, ink, family="DejaVu Serif",
         bold=True, italic=True)
    text(ctx, "VOZAVAD", 197, 440, 15, accent, tracking=0.55)
    text(ctx, "SHIMMER \u00b7 ECHO \u00b7 MOD", 197, 462, 7, ink, tracking=0.25,
         alpha=0.8)
    footswitch_label(ctx, layout["footswitches"][0], "BYPASS", theme)
    maker_mark_brastowe(ctx, 197, 684, ink)


def art_quessel(ctx, theme):
    ink = theme["ink"]
    # the name's fading repeats, like the echoes of a delay
    for k in range(3, 0, -1):
        text(ctx, "Quessel", 197 + k * 16.0, 420 - k * 13.0, 40, ink,
             family="DejaVu Serif", bold=True, italic=True, alpha=0.04 + 0.035 * (3 - k))
    # thin rule pair framing the title block
    for yy in (356, 484):
        ctx.move_to(60, yy)
        ctx.line_to(334, yy)
        ctx.set_source_rgba(*ink, 0.45)
        ctx.set_line_width(0.8)
        ctx.stroke()


def labels_quessel(ctx, layout, theme):
    ink, accent = theme["ink"], theme["accent"]
    control_labels(ctx, layout, [("TIME", "above"), ("REPEATS", "below"),
                                 ("MIX", "above"), ("TONE", "below"),
                                 ("MOD", "below")], theme)
    text(ctx, "Quessel", 197, 420, 40, ink, family="DejaVu Serif", bold=True,
         italic=True)
    text(ctx, "DELAY", 197, 460, 14, accent, tracking=0.6)
    footswitch_label(ctx, layout["footswitches"][0], "BYPASS", theme)
    maker_mark_brastowe(ctx, 197, 684, ink)


def art_larkspin(ctx, theme):
    accent = theme["accent"]
    # a trail of dots spinning out around the name
    cx, cy = 197.0, 392.0
    for i in range(90):
        t = 0.5 + 0.5 * i / 89.0
        a = t * 4.5 * math.pi
        r = 30 + t * 112
        px, py = cx + 1.15 * r * math.cos(a), cy + r * 0.58 * math.sin(a)
        circle(ctx, px, py, 0.5 + 2.2 * (t - 0.5) * 2)
        ctx.set_source_rgba(*accent, 0.12 + 0.5 * (t - 0.5))
        ctx.fill()


def labels_larkspin(ctx, layout, theme):
    ink, accent = theme["ink"], theme["accent"]
    control_labels(ctx, layout, [("POT 0", "below"), ("POT 1", "below"),
                                 ("POT 2", "below"), ("POT 3", "below"),
                                 ("POT 4", "below"), ("POT 5", "below")], theme)
    text(ctx, "Larkspin", 197, 385, 40, ink, family="DejaVu Serif", bold=True,
         italic=True)
    text(ctx, "PROGRAMMABLE EFFECTS", 197, 421, 8, accent, tracking=0.35)
    fs_tap, fs_sw = layout["footswitches"]
    footswitch_label(ctx, fs_tap, "TAP", theme)
    footswitch_label(ctx, fs_sw, "BYPASS", theme)
    maker_mark_vequill(ctx, 197, 684, ink, accent)


def art_fenwillow(ctx, theme):
    accent = theme["accent"]
    # willow twigs hanging from the top edge of the title block
    rnd = random.Random(5)
    for stem_x in (34, 62, 332, 360):
        length = rnd.uniform(110, 150)
        ctx.move_to(stem_x, 262)
        ctx.curve_to(stem_x + 6, 262 + length * 0.3, stem_x - 4, 262 + length * 0.7,
                     stem_x + 2, 262 + length)
        ctx.set_source_rgba(*accent, 0.55)
        ctx.set_line_width(0.9)
        ctx.stroke()
        n = int(length // 11)
        for k in range(1, n):
            t = k / n
            ly = 262 + length * t
            lx = stem_x + 2 * math.sin(t * 3)
            side = 1 if k % 2 else -1
            ctx.save()
            ctx.translate(lx, ly)
            ctx.rotate(side * 0.5)
            ctx.move_to(0, 0)
            ctx.curve_to(side * 3.5, 2, side * 4, 7, side * 1.2, 11)
            ctx.curve_to(side * 0.2, 7, 0, 3, 0, 0)
            ctx.restore()
            ctx.set_source_rgba(*accent, 0.55 + 0.3 * rnd.random())
            ctx.fill()


def labels_fenwillow(ctx, layout, theme):
    ink, accent = theme["ink"], theme["accent"]
    control_labels(ctx, layout, [("VOLUME", "below"), ("GAIN", "below"),
                                 ("TONE", "below"), ("BASS", "below"),
                                 ("MIDDLE", "below"), ("TREBLE", "below")], theme)
    text(ctx, "Fenwillow", 197, 335, 38, ink, family="DejaVu Serif", bold=True,
         italic=True)
    text(ctx, "JR.", 197, 370, 15, accent, tracking=0.5)
    text(ctx, "PREAMP \u00b7 OVERDRIVE", 197, 394, 7.5, ink, tracking=0.3, alpha=0.8)
    footswitch_label(ctx, layout["footswitches"][0], "ON / OFF", theme, gap=49.0)
    maker_mark_vequill(ctx, 197, 691, ink, accent, scale=0.8)


def art_corduff(ctx, theme):
    ink = theme["ink"]
    # a band of noise bars across the enclosure
    rnd = random.Random(2)
    x = 20.0
    while x < 374:
        bw = rnd.choice((2.0, 3.0, 4.0, 6.0))
        hgt = rnd.uniform(8, 60) * (1.0 if rnd.random() < 0.85 else 1.6)
        ctx.rectangle(x, 360 - hgt / 2, bw, hgt)
        ctx.set_source_rgba(*ink, 0.85)
        ctx.fill()
        x += bw + rnd.choice((1.5, 2.0, 3.0))


def labels_corduff(ctx, layout, theme):
    ink, face = theme["ink"], theme["face"][0]
    control_labels(ctx, layout, [("NOISE", "below")], theme, size=10)
    # the name, knocked out of a black plate
    rounded_rect(ctx, 52, 232, 290, 58, 4)
    ctx.set_source_rgba(*ink, 1.0)
    ctx.fill()
    text(ctx, "CORDUFF", 197, 261, 36, face, family="DejaVu Sans", tracking=0.06)
    text(ctx, "NOISE", 152, 420, 24, ink, family="DejaVu Sans", tracking=0.2)
    circle(ctx, 250, 420, 19)
    ctx.set_source_rgba(*ink, 1.0)
    ctx.fill()
    text(ctx, "2", 250, 420, 26, face, family="DejaVu Sans")
    footswitch_label(ctx, layout["footswitches"][0], "ON / OFF", theme, gap=49.0)
    maker_mark_vequill(ctx, 197, 691, ink, ink, scale=0.8)


def art_tidecrest(ctx, theme):
    accent = theme["accent"]
    for k in range(7):
        y0 = 300 + k * 10
        ctx.move_to(16, y0)
        for i in range(1, 121):
            x = 16 + i * 3.0
            ctx.line_to(x, y0 + 6 * math.sin(x / 22.0 + k * 0.7) * (1 - k * 0.08))
        ctx.set_source_rgba(*accent, 0.10 + k * 0.035)
        ctx.set_line_width(1.2)
        ctx.stroke()
    for k in range(5):
        y0 = 470 + k * 11
        ctx.move_to(16, y0)
        for i in range(1, 121):
            x = 16 + i * 3.0
            ctx.line_to(x, y0 + 5 * math.sin(x / 18.0 - k * 0.9))
        ctx.set_source_rgba(*accent, 0.22 - k * 0.035)
        ctx.set_line_width(1.2)
        ctx.stroke()


def labels_tidecrest(ctx, layout, theme):
    ink, accent = theme["ink"], theme["accent"]
    control_labels(ctx, layout, [("TIME", "below"), ("REPEATS", "below"),
                                 ("MIX", "below"), ("DEPTH", "below"),
                                 ("RATE", "below"), ("TONE", "below")], theme)
    text(ctx, "Tidecrest", 197, 410, 42, ink, family="DejaVu Serif", bold=True,
         italic=True)
    text(ctx, "MODULATED DELAY", 197, 446, 8.5, accent, tracking=0.4)
    fs_tap, fs_sw = layout["footswitches"]
    footswitch_label(ctx, fs_tap, "TAP", theme)
    footswitch_label(ctx, fs_sw, "BYPASS", theme)
    maker_mark_vequill(ctx, 197, 684, ink, accent)


THEMES = [
    {"name": "dw-solvey-classic", "face": (rgb("#22335a"), rgb("#141f3c")),
     "ink": rgb("#ece6d3"), "accent": rgb("#a9c4ee"), "art": art_solvey,
     "labels": labels_solvey, "dc_x": 140},
    {"name": "dw-quessel-classic", "face": (rgb("#7a1c2a"), rgb("#521019")),
     "ink": rgb("#f1e6cd"), "accent": rgb("#e7b980"), "art": art_quessel,
     "labels": labels_quessel, "dc_x": 140},
    {"name": "VQ-LARKSPIN", "face": (rgb("#2a5a43"), rgb("#193a2b")),
     "ink": rgb("#eadcb0"), "accent": rgb("#d9b25c"), "art": art_larkspin,
     "labels": labels_larkspin, "dc_x": 258},
    {"name": "vq-fenwillowjr", "face": (rgb("#efe7d3"), rgb("#d8ccb0")),
     "ink": rgb("#2a2824"), "accent": rgb("#5c7a3a"), "art": art_fenwillow,
     "labels": labels_fenwillow, "dc_x": 258, "shadow": 0.25},
    {"name": "vq-corduffnoise2", "face": (rgb("#e0601f"), rgb("#b9440f")),
     "ink": rgb("#141312"), "accent": rgb("#141312"), "art": art_corduff,
     "labels": labels_corduff, "dc_x": 290},
    {"name": "vq-tidecrest", "face": (rgb("#1f6e78"), rgb("#10434c")),
     "ink": rgb("#eaf3f0"), "accent": rgb("#9fdad2"), "art": art_tidecrest,
     "labels": labels_tidecrest, "dc_x": 258},
]


# ---------------------------------------------------------------------------
# Rendering and PNG output

def drawers():
    table = {name: draw_knob(name) for name in KNOB_DRAWERS}
    table["toggle-up"] = draw_toggle(-1)
    table["toggle-mid"] = draw_toggle(0)
    table["toggle-down"] = draw_toggle(+1)
    # The two footswitch pictures differ in shape; the nut is turned to suit.
    table["left-footswitch"] = draw_footswitch(0.0)
    table["right-footswitch"] = draw_footswitch(math.pi / 2)
    for theme in THEMES:
        table[theme["name"]] = draw_panel(theme)
    return table


def render(draw, base_size, pixel_size, is_panel):
    bw, bh = base_size
    pw, ph = pixel_size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, pw, ph)
    ctx = cairo.Context(surface)
    options = cairo.FontOptions()
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    ctx.set_font_options(options)
    if is_panel:
        # The editor lays out in scale-1 units and shows the @2x picture at
        # half its pixel size, so a panel keeps a whole factor from its
        # top-left corner (the last half row of 1443 is simply cut off).
        s = round(pw / bw)
        ctx.scale(s, s)
    else:
        # Same drawing, scaled evenly to fit and centred: knobs turn about
        # the picture's centre.
        s = min(pw / bw, ph / bh)
        ctx.translate((pw - bw * s) / 2.0, (ph - bh * s) / 2.0)
        ctx.scale(s, s)
    draw(ctx, float(bw), float(bh))
    surface.flush()
    return surface


def straight_rgba(surface):
    """cairo's premultiplied native-endian ARGB words as straight RGBA bytes."""
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    raw = bytes(surface.get_data())
    if sys.byteorder == "little":
        b, g, r, a = 0, 1, 2, 3
    else:
        a, r, g, b = 0, 1, 2, 3
    rows = []
    for y in range(h):
        row = raw[y * stride:y * stride + w * 4]
        out = bytearray(w * 4)
        out[0::4] = row[r::4]
        out[1::4] = row[g::4]
        out[2::4] = row[b::4]
        out[3::4] = row[a::4]
        alphas = out[3::4]
        if alphas.count(255) != w:
            for i, al in enumerate(alphas):
                if al == 255:
                    continue
                p = i * 4
                if al == 0:
                    out[p:p + 3] = b"\0\0\0"
                else:
                    for c in range(3):
                        out[p + c] = min(255, (out[p + c] * 255 + al // 2) // al)
        rows.append(bytes(out))
    return w, h, rows


def bytewise_sub(a, b, nbytes, high, low, full):
    """(a - b) mod 256 in every byte of two equal-length byte strings held as
    integers, without borrows between bytes."""
    return (((a | high) - (b & low)) ^ ((a ^ (~b & full)) & high))


def filtered_rows(w, rows):
    n = w * 4
    high = int.from_bytes(b"\x80" * n, "big")
    low = int.from_bytes(b"\x7f" * n, "big")
    full = (1 << (8 * n)) - 1
    prev = 0
    out = []
    for row in rows:
        cur = int.from_bytes(row, "big")
        left = int.from_bytes(b"\0\0\0\0" + row[:-4], "big")
        avg = (left & prev) + (((left ^ prev) >> 1) & low)
        candidates = [
            (0, row),
            (1, bytewise_sub(cur, left, n, high, low, full).to_bytes(n, "big")),
            (2, bytewise_sub(cur, prev, n, high, low, full).to_bytes(n, "big")),
            (3, bytewise_sub(cur, avg, n, high, low, full).to_bytes(n, "big")),
        ]
        kind, data = min(candidates, key=lambda c: len(zlib.compress(c[1], 6)))
        out.append(bytes([kind]) + data)
        prev = cur
    return b"".join(out)


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_bytes(surface):
    w, h, rows = straight_rgba(surface)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    idat = zlib.compress(filtered_rows(w, rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat)
            + png_chunk(b"IEND", b""))


class WriteError(Exception):
    pass


def new_file_mode(target):
    """The mode a picture gets: the one of the file it replaces, else that of
    a new file (0666 less the umask)."""
    if os.path.exists(target):
        return stat.S_IMODE(os.stat(target).st_mode)
    umask = os.umask(0)
    os.umask(umask)
    return 0o666 & ~umask


def write_files(files):
    """Writes each (path, data) pair, all or, as far as one rename after
    another allows, none: every path is checked first (a folder, or a file the
    user may not write, is refused, as cp refuses it), then every picture is
    written to a temporary file beside the file it goes to (a link's target,
    the link staying) and put on disk, and only then is each renamed over its
    file. A failure, or a stop, before the renames leaves every file as it
    was; no temporary file stays in any case."""
    targets = []
    for path, _ in files:
        if os.path.isdir(path):
            raise WriteError(f"{path}: is a folder")
        if os.path.exists(path) and not os.access(path, os.W_OK):
            raise WriteError(f"{path}: permission denied (the file is read-only)")
        targets.append(os.path.realpath(path))
    temporaries = []
    renamed = 0
    try:
        for (path, data), target in zip(files, targets):
            try:
                fd, temporary = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".",
                                                 dir=os.path.dirname(target))
            except OSError as err:
                raise WriteError(f"{path}: {err.strerror}") from None
            temporaries.append(temporary)
            try:
                with os.fdopen(fd, "wb") as f:
                    f.write(data)
                    f.flush()
                    os.fsync(f.fileno())
                os.chmod(temporary, new_file_mode(target))
            except OSError as err:
                raise WriteError(f"{path}: {err.strerror}") from None
        for (path, _), target, temporary in zip(files, targets, temporaries):
            try:
                os.replace(temporary, target)
            except OSError as err:
                raise WriteError(f"{path}: {err.strerror}") from None
            renamed += 1
    finally:
        for temporary in temporaries[renamed:]:
            try:
                os.unlink(temporary)
            except OSError:
                pass


def png_header(path):
    with open(path, "rb") as f:
        head = f.read(33)
    if len(head) < 33 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">IIBBBBB", head[16:29])


def self_check():
    """Every picture must exist at its exact size as 8-bit RGBA, not
    interlaced, and all of them together must stay small."""
    problems = []
    total = 0
    for name, sizes in sorted(IMAGE_SIZES.items()):
        for suffix, (w, h) in (("", sizes[0]), ("@2x", sizes[1])):
            path = os.path.join(IMAGE_DIR, name + suffix + ".png")
            if not os.path.exists(path):
                problems.append(f"{path}: missing")
                continue
            total += os.path.getsize(path)
            try:
                pw, ph, depth, colour, _, _, interlace = png_header(path)
            except ValueError as err:
                problems.append(f"{path}: {err}")
                continue
            if (pw, ph) != (w, h):
                problems.append(f"{path}: {pw} x {ph}, expected {w} x {h}")
            if depth != 8 or colour != 6:
                problems.append(f"{path}: bit depth {depth}, colour type {colour}; "
                                "expected 8-bit RGBA (type 6)")
            if interlace != 0:
                problems.append(f"{path}: interlaced")
            try:
                decoded = cairo.ImageSurface.create_from_png(path)
                if (decoded.get_width(), decoded.get_height()) != (w, h):
                    problems.append(f"{path}: decodes to a wrong size")
            except (cairo.Error, MemoryError) as err:
                problems.append(f"{path}: does not decode: {err}")
    if total > MAX_TOTAL_BYTES:
        problems.append(f"pictures take {total} bytes, more than {MAX_TOTAL_BYTES}")
    extra = sorted(set(os.listdir(IMAGE_DIR)) - {
        n + s + ".png" for n in IMAGE_SIZES for s in ("", "@2x")})
    if extra:
        problems.append("unexpected files: " + ", ".join(extra))
    return problems, total


def picture_paths(name):
    return [(suffix, os.path.join(IMAGE_DIR, name + suffix + ".png")) for suffix in ("", "@2x")]


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n")[0],
        epilog="Without options every picture is drawn into resources/images/ and checked.")
    parser.add_argument("--check", action="store_true",
                        help="redraw in memory and fail when a picture differs from the committed one; "
                             "write nothing")
    parser.add_argument("--only", nargs="+", metavar="NAME",
                        help="draw (or check) only these pictures: " + ", ".join(sorted(IMAGE_SIZES)))
    args = parser.parse_args()
    if args.only:
        unknown = [n for n in args.only if n not in IMAGE_SIZES]
        if unknown:
            parser.error("no picture called " + ", ".join(unknown)
                         + " (the pictures: " + ", ".join(sorted(IMAGE_SIZES)) + ")")
    # A stop by SIGTERM unwinds like Ctrl-C, so that no temporary file stays.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))

    table = drawers()
    missing = set(IMAGE_SIZES) - set(table)
    if missing:
        raise SystemExit("draw_panel_images: no drawing for: " + ", ".join(sorted(missing)))
    names = sorted(args.only or IMAGE_SIZES)
    drawn = []
    for name in names:
        base, double = IMAGE_SIZES[name]
        is_panel = name in LAYOUTS
        for (_, path), size in zip(picture_paths(name), (base, double)):
            drawn.append((path, png_bytes(render(table[name], base, size, is_panel))))
    problems = []
    if args.check:
        for path, data in drawn:
            try:
                with open(path, "rb") as f:
                    committed = f.read()
            except OSError as err:
                problems.append(f"{path}: {err.strerror}")
                continue
            if committed != data:
                problems.append(f"{path}: differs from the redraw")
    else:
        try:
            write_files(drawn)
        except WriteError as err:
            print(f"draw_panel_images: cannot write {err}", file=sys.stderr)
            raise SystemExit(1)

    more, total = self_check()
    problems += more
    if problems:
        for p in problems:
            print("FAIL:", p, file=sys.stderr)
        raise SystemExit(1)
    what = "checked" if args.check else "drew"
    print(f"ok: {what} {len(names) * 2} pictures; {len(IMAGE_SIZES) * 2} pictures, {total} bytes in all")


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        raise SystemExit(128 + signal.SIGINT)
