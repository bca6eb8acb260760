"""The princess's bedroom: floor, walls, loft bed with its castle and slide, tables, window,
curtains and laptop. Every piece is drawn in design coordinates (1024 x 768, y up) around the
centre where the room places it, so that pieces sharing a centre (slide and pipe, desk and
laptop, curtain and its shadow) line up by construction."""
import math

import cairo

from .common import (Picture, Rand, rgb, mix, lighter, darker, fill, stroke, fill_stroke, rrect,
                     ellipse, poly, star, heart, flower, vgradient, WHITE, INK, GOLD, WOOD, PINK,
                     ROSE, LILAC, MINT, SKY, LEMON, PEACH, RED, BLUE, GREEN, PURPLE, ORANGE, TEAL)

# Where the room puts each piece (centre anchors) and the size of its picture. The floor and
# the wall are the two full-screen pictures; what the wall covers of the floor is left
# transparent in the floor's picture, so that it changes no pixel there.
PIECES = {
    "floor": ((512, 384), (1024, 768)),
    "wall": ((512, 384), (1024, 768)),
    "floor-line": ((547, 203), (1010, 130)),
    "carpet": ((496, 80), (580, 150)),
    "castle": ((602, 394), (380, 400)),
    "bed": ((695, 565), (520, 240)),
    "slide": ((947, 324), (170, 400)),
    "pipe": ((947, 324), (170, 400)),
    "table": ((662, 198), (220, 150)),
    "window": ((95, 501), (160, 310)),
    "curtain_stain": ((60, 512), (220, 370)),
    "curtain": ((60, 512), (220, 370)),
    "computer_table": ((97, 222), (200, 230)),
    "laptop": ((97, 222), (200, 230)),
}

# The pieces with six looks each, "Decoration_ROLE_1.png" to "_6.png".
LOOKS = ("floor", "wall", "carpet", "castle", "bed", "slide", "table", "curtain", "computer_table")

CORNER_X = 170     # where the left wall meets the back wall
FLOOR_Y = 203      # foot of the back wall
LEFT_FOOT_Y = 110  # foot of the left wall at the screen's left edge
FLOOR_SEEN_Y = FLOOR_Y + 5  # the floor's picture ends here, under the wall


def left_wall_foot(x):
    return FLOOR_Y - (CORNER_X - x) * (FLOOR_Y - LEFT_FOOT_Y) / CORNER_X


# Pieces that are meant to meet their picture's edges: the full-screen layers, and pieces that
# run on past the screen's edge (the skirting, the slide, the curtains).
BLEED = {"floor": "lrb", "wall": "lrt", "floor-line": "lbr", "slide": "r", "curtain": "l",
         "curtain_stain": "l"}


def piece(name, role):
    (cx, cy), (w, h) = PIECES[role]
    p = Picture(name, w, h, bleed=BLEED.get(role, ""))
    p.design(cx, cy)
    return p


# ---------------------------------------------------------------- floor

FLOORS = [
    # (base colour, second colour, pattern)
    (rgb("#d9a066"), rgb("#b97d45"), "planks"),
    (rgb("#f6c6da"), rgb("#ffffff"), "checker"),
    (rgb("#a9d6f0"), rgb("#ffffff"), "stars"),
    (rgb("#e4e4e4"), rgb("#9c9c9c"), "tiles"),
    (rgb("#8d5a3b"), rgb("#6b3f26"), "herringbone"),
    (rgb("#bfe6b0"), rgb("#f9fff2"), "dots"),
]


def floor(v):
    base, second, pattern = FLOORS[v - 1]
    p = piece("Decoration_floor_%d.png" % v, "floor")
    cr = p.cr
    cr.rectangle(0, 0, 1024, 768)
    fill(cr, base)
    # Only the lower part is seen below the wall; patterns fade back towards the wall.
    if pattern == "planks":
        for i in range(14):
            y = 8 + i * 16
            cr.rectangle(0, y, 1024, 2)
            fill(cr, second)
            off = (i * 137) % 180
            for x in range(off, 1024, 180):
                cr.rectangle(x, y, 2, 16)
                fill(cr, second)
    elif pattern in ("checker", "tiles"):
        s = 48 if pattern == "checker" else 64
        for j in range(0, 230 // s + 1):
            for i in range(0, 1024 // s + 1):
                if pattern == "checker" and (i + j) % 2 == 0:
                    cr.rectangle(i * s, j * s, s, s)
                    fill(cr, second)
                if pattern == "tiles":
                    cr.rectangle(i * s + 2, j * s + 2, s - 4, s - 4)
                    fill(cr, lighter(base, 0.3))
                    cr.rectangle(i * s, j * s, s, s)
                    stroke(cr, second, 2)
    elif pattern == "stars":
        r = Rand(31)
        for i in range(60):
            star(cr, r.uniform(0, 1024), r.uniform(0, 230), 9, 4, rot=r.uniform(0, 1))
            fill(cr, mix(second, GOLD, 0.3 if i % 3 else 0.8))
    elif pattern == "herringbone":
        for j in range(0, 12):
            for i in range(0, 40):
                x, y = i * 30, j * 20
                if (i + j) % 2:
                    poly(cr, [(x, y), (x + 30, y + 20), (x + 30, y + 24), (x, y + 4)])
                else:
                    poly(cr, [(x, y + 20), (x + 30, y), (x + 30, y + 4), (x, y + 24)])
                fill(cr, second)
    elif pattern == "dots":
        for j in range(0, 10):
            for i in range(0, 36):
                ellipse(cr, i * 30 + (15 if j % 2 else 0), j * 24 + 6, 6, 4)
                fill(cr, second)
    # A soft darkening towards the back gives the floor some depth.
    vgradient(cr, 0, 230, (0, 0, 0, 0.0), (0, 0, 0, 0.18))
    cr.rectangle(0, 0, 1024, 230)
    cr.fill()
    # Above the back wall's foot (five rows spare) the wall hides the floor.
    cr.rectangle(0, FLOOR_SEEN_Y, 1024, 768 - FLOOR_SEEN_Y)
    cr.set_operator(cairo.OPERATOR_CLEAR)
    cr.fill()
    cr.set_operator(cairo.OPERATOR_OVER)
    return p


# ---------------------------------------------------------------- walls

WALLS = [
    (rgb("#ffd6e6"), rgb("#f7b3cf"), "stripes"),
    (rgb("#e3d4f7"), rgb("#c7acec"), "dots"),
    (rgb("#d2f4e4"), rgb("#9fdcbf"), "hearts"),
    (rgb("#fff4c2"), rgb("#f5d66b"), "stars"),
    (rgb("#d4ecfb"), rgb("#a4cdef"), "diamonds"),
    (rgb("#ffe1cc"), rgb("#f7a98b"), "flowers"),
]


def wall_outline(cr):
    """The wall area: back wall and left wall, above the floor."""
    poly(cr, [(0, LEFT_FOOT_Y), (CORNER_X, FLOOR_Y), (1024, FLOOR_Y), (1024, 768), (0, 768)])


def wall(v):
    base, second, pattern = WALLS[v - 1]
    p = piece("Decoration_wall_%d.png" % v, "wall")
    cr = p.cr
    cr.save()
    wall_outline(cr)
    cr.clip()
    cr.rectangle(0, 0, 1024, 768)
    fill(cr, base)
    if pattern == "stripes":
        for x in range(CORNER_X, 1024, 56):
            cr.rectangle(x, FLOOR_Y, 24, 600)
            fill(cr, second)
    elif pattern == "dots":
        for j, y in enumerate(range(FLOOR_Y + 30, 768, 50)):
            for x in range(CORNER_X + (25 if j % 2 else 0), 1024, 50):
                ellipse(cr, x, y, 9, 9)
                fill(cr, second)
    elif pattern == "hearts":
        for j, y in enumerate(range(FLOOR_Y + 40, 768, 70)):
            for x in range(CORNER_X + (35 if j % 2 else 0), 1024, 70):
                heart(cr, x, y, 13)
                fill(cr, second)
    elif pattern == "stars":
        for j, y in enumerate(range(FLOOR_Y + 40, 768, 64)):
            for x in range(CORNER_X + (32 if j % 2 else 0), 1024, 64):
                star(cr, x, y, 14, 6)
                fill(cr, second)
    elif pattern == "diamonds":
        for j, y in enumerate(range(FLOOR_Y, 768, 60)):
            for x in range(CORNER_X + (30 if j % 2 else 0), 1024, 60):
                poly(cr, [(x, y - 22), (x + 16, y), (x, y + 22), (x - 16, y)])
                fill(cr, second)
    elif pattern == "flowers":
        for j, y in enumerate(range(FLOOR_Y + 40, 768, 80)):
            for x in range(CORNER_X + (40 if j % 2 else 0), 1024, 80):
                flower(cr, x, y, 18, second, lighter(GOLD, 0.2))
    # The left wall turns away from the light, so it is a little darker and plain.
    poly(cr, [(0, LEFT_FOOT_Y), (CORNER_X, FLOOR_Y), (CORNER_X, 768), (0, 768)])
    fill(cr, darker(base, 0.12))
    cr.move_to(CORNER_X, FLOOR_Y)
    cr.line_to(CORNER_X, 768)
    stroke(cr, darker(base, 0.25), 3)
    # Crown moulding along the top.
    cr.rectangle(0, 745, 1024, 23)
    fill(cr, WHITE)
    cr.rectangle(0, 742, 1024, 4)
    fill(cr, darker(second, 0.1))
    cr.restore()
    # Skirting board, also drawn by the floor line on top of it.
    skirting(cr, WHITE, darker(second, 0.15))
    return p


def skirting(cr, color, edge):
    poly(cr, [(0, LEFT_FOOT_Y), (CORNER_X, FLOOR_Y), (1024, FLOOR_Y), (1024, FLOOR_Y + 16),
              (CORNER_X, FLOOR_Y + 16), (0, LEFT_FOOT_Y + 16)])
    fill(cr, color)
    cr.move_to(0, LEFT_FOOT_Y + 16)
    cr.line_to(CORNER_X, FLOOR_Y + 16)
    cr.line_to(1024, FLOOR_Y + 16)
    stroke(cr, edge, 2)


def floor_line():
    p = piece("Decoration_floor-line.png", "floor-line")
    skirting(p.cr, WHITE, rgb("#d7b7c4"))
    cr = p.cr
    cr.move_to(0, LEFT_FOOT_Y)
    cr.line_to(CORNER_X, FLOOR_Y)
    cr.line_to(1100, FLOOR_Y)
    stroke(cr, rgb("#b88a9e"), 2)
    return p


# ---------------------------------------------------------------- carpet

CARPETS = [
    (rgb("#ff8fb8"), rgb("#ffd1e3"), "rings"),
    (rgb("#8fc9ff"), rgb("#e0f1ff"), "stars"),
    (rgb("#b48fe8"), rgb("#eadcff"), "zigzag"),
    (rgb("#7fd6a0"), rgb("#fff7b0"), "flowers"),
    (rgb("#ffb36b"), rgb("#fff0d0"), "stripes"),
    (rgb("#f25c6a"), rgb("#ffe066"), "hearts"),
]


def carpet_shape(cr):
    ellipse(cr, 496, 80, 280, 68)


def carpet(v):
    base, second, pattern = CARPETS[v - 1]
    p = piece("Decoration_carpet_%d.png" % v, "carpet")
    cr = p.cr
    carpet_shape(cr)
    fill(cr, base, keep=True)
    stroke(cr, darker(base, 0.25), 4)
    cr.save()
    carpet_shape(cr)
    cr.clip()
    if pattern == "rings":
        for k in (0.78, 0.56, 0.34):
            ellipse(cr, 496, 80, 280 * k, 68 * k)
            stroke(cr, second, 8)
    elif pattern == "stars":
        for i in range(16):
            star(cr, 240 + i * 34, 80 + (22 if i % 2 else -22), 13, 6)
            fill(cr, second)
    elif pattern == "zigzag":
        for row in (50, 80, 110):
            pts = [(216 + i * 20, row + (10 if i % 2 else -10)) for i in range(30)]
            poly(cr, pts, close=False)
            stroke(cr, second, 6)
    elif pattern == "flowers":
        for i in range(9):
            flower(cr, 270 + i * 57, 80 + (20 if i % 2 else -20), 16, second, ORANGE)
    elif pattern == "stripes":
        for x in range(216, 786, 40):
            cr.rectangle(x, 0, 18, 160)
            fill(cr, second)
    elif pattern == "hearts":
        for i in range(11):
            heart(cr, 250 + i * 49, 80 + (22 if i % 2 else -22), 12)
            fill(cr, second)
    cr.restore()
    ellipse(cr, 496, 80, 266, 60)
    cr.set_dash([6, 6])
    stroke(cr, lighter(base, 0.5), 2)
    cr.set_dash([])
    return p


# ---------------------------------------------------------------- loft bed, castle, slide

CASTLES = [
    (rgb("#f3b6d2"), rgb("#b05cc9"), "bricks"),
    (rgb("#bcdcf7"), rgb("#3d7fd6"), "bricks"),
    (rgb("#fff0b3"), rgb("#e0534a"), "stones"),
    (rgb("#c6ecd2"), rgb("#2f9e6a"), "stones"),
    (rgb("#e6d6ff"), rgb("#f2a1c4"), "hearts"),
    (rgb("#ffd7b8"), rgb("#c2572e"), "stars"),
]


def tower(cr, x0, x1, y0, y1, body, roof, flag):
    cr.rectangle(x0, y0, x1 - x0, y1 - y0)
    fill_stroke(cr, body, darker(body, 0.3), 3)
    # battlements of the tower
    w = (x1 - x0) / 5.0
    for i in (0, 2, 4):
        cr.rectangle(x0 + i * w, y1, w, 10)
        fill_stroke(cr, body, darker(body, 0.3), 2)
    poly(cr, [(x0 - 5, y1 + 10), (x1 + 5, y1 + 10), ((x0 + x1) / 2.0, y1 + 70)])
    fill_stroke(cr, roof, darker(roof, 0.3), 3)
    tip = ((x0 + x1) / 2.0, y1 + 70)
    cr.move_to(*tip)
    cr.line_to(tip[0], tip[1] + 22)
    stroke(cr, INK, 2)
    poly(cr, [(tip[0], tip[1] + 22), (tip[0] + 18, tip[1] + 16), (tip[0], tip[1] + 10)])
    fill(cr, flag)
    # window slit
    rrect(cr, (x0 + x1) / 2.0 - 7, y0 + (y1 - y0) * 0.55, 14, 26, 7)
    fill(cr, darker(body, 0.45))


def castle(v):
    body, roof, pattern = CASTLES[v - 1]
    p = piece("Decoration_castle_%d.png" % v, "castle")
    cr = p.cr
    # Main wall under the bed platform, with a door.
    cr.rectangle(470, 198, 264, 262)
    fill_stroke(cr, body, darker(body, 0.3), 3)
    cr.save()
    cr.rectangle(470, 198, 264, 262)
    cr.clip()
    if pattern == "bricks":
        for j, y in enumerate(range(198, 460, 22)):
            for x in range(470 + (0 if j % 2 else 20), 740, 40):
                cr.rectangle(x, y, 40, 22)
                stroke(cr, darker(body, 0.12), 1.5)
    elif pattern == "stones":
        r = Rand(7 + v)
        for i in range(30):
            ellipse(cr, r.uniform(480, 724), r.uniform(210, 450), r.uniform(10, 18), r.uniform(7, 11))
            fill(cr, darker(body, 0.08))
    elif pattern == "hearts":
        for j, y in enumerate(range(225, 460, 50)):
            for x in range(490 + (25 if j % 2 else 0), 740, 50):
                heart(cr, x, y, 9)
                fill(cr, lighter(roof, 0.3))
    elif pattern == "stars":
        for j, y in enumerate(range(225, 460, 50)):
            for x in range(490 + (25 if j % 2 else 0), 740, 50):
                star(cr, x, y, 10, 4)
                fill(cr, lighter(roof, 0.4))
    cr.restore()
    w = 264 / 11.0
    for i in range(0, 11, 2):
        cr.rectangle(470 + i * w, 460, w, 14)
        fill_stroke(cr, body, darker(body, 0.3), 2)
    # Arched door (the dark opening where a spider likes to live).
    cr.move_to(560, 198)
    cr.line_to(560, 300)
    cr.arc_negative(602, 300, 42, math.pi, 0)
    cr.line_to(644, 198)
    cr.close_path()
    fill_stroke(cr, darker(roof, 0.35), darker(roof, 0.5), 3)
    cr.move_to(602, 198)
    cr.line_to(602, 342)
    stroke(cr, darker(roof, 0.55), 2)
    # Towers at both ends.
    tower(cr, 421, 483, 198, 500, lighter(body, 0.15), roof, GOLD)
    tower(cr, 721, 783, 198, 500, lighter(body, 0.15), roof, GOLD)
    return p


BEDS = [
    (rgb("#ff9cc6"), rgb("#ffffff"), "hearts"),
    (rgb("#8ec5ff"), rgb("#ffffff"), "stars"),
    (rgb("#b68ef0"), rgb("#f8e9ff"), "stripes"),
    (rgb("#8ee0b0"), rgb("#fffbd0"), "dots"),
    (rgb("#ffc46b"), rgb("#fff3e0"), "checks"),
    (rgb("#f06b6b"), rgb("#ffe3e3"), "flowers"),
]


def bed(v):
    cover, second, pattern = BEDS[v - 1]
    p = piece("Decoration_bed_%d.png" % v, "bed")
    cr = p.cr
    frame = rgb("#f4f0f6")
    # Headboard with a crown, at the left end of the loft.
    rrect(cr, 442, 460, 60, 190, 24)
    fill_stroke(cr, frame, darker(frame, 0.25), 3)
    star(cr, 472, 628, 14, 6)
    fill(cr, GOLD)
    # Foot board at the right end.
    rrect(cr, 880, 460, 50, 130, 20)
    fill_stroke(cr, frame, darker(frame, 0.25), 3)
    # Platform under the mattress.
    cr.rectangle(440, 455, 500, 24)
    fill_stroke(cr, darker(frame, 0.08), darker(frame, 0.3), 3)
    # Mattress and the blanket.
    rrect(cr, 500, 478, 382, 36, 14)
    fill_stroke(cr, WHITE, darker(frame, 0.2), 2)
    rrect(cr, 560, 486, 330, 54, 20)
    fill_stroke(cr, cover, darker(cover, 0.3), 3)
    cr.save()
    rrect(cr, 560, 486, 330, 54, 20)
    cr.clip()
    if pattern == "hearts":
        for i in range(8):
            heart(cr, 585 + i * 42, 513, 9)
            fill(cr, second)
    elif pattern == "stars":
        for i in range(8):
            star(cr, 585 + i * 42, 513, 11, 5)
            fill(cr, second)
    elif pattern == "stripes":
        for x in range(560, 900, 30):
            cr.rectangle(x, 486, 14, 60)
            fill(cr, second)
    elif pattern == "dots":
        for i in range(16):
            ellipse(cr, 575 + i * 21, 503 + (16 if i % 2 else 0), 5, 5)
            fill(cr, second)
    elif pattern == "checks":
        for i in range(12):
            for j in range(2):
                if (i + j) % 2 == 0:
                    cr.rectangle(560 + i * 28, 486 + j * 28, 28, 28)
                    fill(cr, second)
    elif pattern == "flowers":
        for i in range(7):
            flower(cr, 590 + i * 48, 513, 12, second, GOLD)
    cr.restore()
    # Pillow.
    rrect(cr, 506, 500, 62, 36, 16)
    fill_stroke(cr, lighter(cover, 0.6), darker(cover, 0.2), 2)
    # Safety rail posts along the front of the loft.
    for x in range(520, 880, 60):
        rrect(cr, x, 479, 8, 6, 3)
        fill(cr, darker(frame, 0.2))
    return p


SLIDES = [
    (rgb("#ff7eb3"), None),
    (rgb("#55b5ff"), None),
    (rgb("#ffd23f"), rgb("#ff8c42")),
    (rgb("#6ad68a"), None),
    (rgb("#b07cf0"), rgb("#ffffff")),
    (rgb("#ff5e5e"), rgb("#ffffff")),
]


def slide_path(cr, inset=0.0):
    # From the loft at the top left down to the floor at the bottom right.
    cr.move_to(872 + inset, 470 - inset)
    cr.curve_to(930, 440, 935, 250, 978 - inset, 190)
    cr.curve_to(995, 165, 1010, 150, 1030, 146 + inset)
    cr.line_to(1030, 128)
    cr.curve_to(1000, 128, 970, 140, 948, 180)
    cr.curve_to(905, 250, 900, 400, 872 + inset, 430 + inset)
    cr.close_path()


def slide(v):
    color, stripe = SLIDES[v - 1]
    p = piece("Decoration_slide_%d.png" % v, "slide")
    cr = p.cr
    slide_path(cr)
    fill_stroke(cr, color, darker(color, 0.35), 3)
    cr.save()
    slide_path(cr)
    cr.clip()
    if stripe:
        for y in range(120, 520, 34):
            cr.rectangle(860, y, 180, 14)
            fill(cr, stripe)
    cr.move_to(880, 452)
    cr.curve_to(925, 420, 925, 250, 965, 190)
    cr.curve_to(985, 160, 1005, 143, 1030, 138)
    stroke(cr, lighter(color, 0.5), 5)
    cr.restore()
    return p


def pipe():
    p = piece("Decoration_pipe.png", "pipe")
    cr = p.cr
    metal = rgb("#d8dde6")
    edge = rgb("#8890a0")
    for x in (874, 890):
        cr.move_to(x, 131)
        cr.line_to(x, 505)
        stroke(cr, edge, 9)
        cr.move_to(x, 131)
        cr.line_to(x, 505)
        stroke(cr, metal, 5)
    # Handrail curving onto the slide.
    cr.move_to(882, 505)
    cr.curve_to(905, 520, 925, 500, 930, 470)
    stroke(cr, edge, 9)
    cr.move_to(882, 505)
    cr.curve_to(905, 520, 925, 500, 930, 470)
    stroke(cr, metal, 5)
    # Rungs of the ladder up to the loft.
    for y in range(160, 470, 45):
        cr.move_to(874, y)
        cr.line_to(890, y)
        stroke(cr, edge, 4)
    # Feet.
    for x in (874, 890):
        ellipse(cr, x, 130, 9, 3)
        fill(cr, edge)
    return p


# ---------------------------------------------------------------- tables

TABLES = [
    (rgb("#f7c6dc"), rgb("#ffffff"), "plain"),
    (rgb("#9ed2f7"), rgb("#ffffff"), "dots"),
    (rgb("#c7a4f2"), rgb("#fff3a8"), "stars"),
    (rgb("#a6e3b8"), rgb("#ffffff"), "stripes"),
    (rgb("#d9a066"), rgb("#8d5a3b"), "wood"),
    (rgb("#ff8f8f"), rgb("#ffffff"), "hearts"),
]


def table(v):
    top, second, pattern = TABLES[v - 1]
    p = piece("Decoration_table_%d.png" % v, "table")
    cr = p.cr
    leg = darker(top, 0.25)
    for x0, x1 in ((600, 590), (724, 734)):
        cr.move_to(x0, 238)
        cr.line_to(x1, 130)
        stroke(cr, leg, 8)
    cr.move_to(662, 238)
    cr.line_to(662, 140)
    stroke(cr, darker(leg, 0.1), 7)
    # Table cloth hanging over the edge.
    cr.move_to(562, 250)
    cr.line_to(762, 250)
    cr.line_to(756, 214)
    for i in range(10):
        x = 756 - (i + 0.5) * 19
        cr.arc_negative(x, 214, 9.5, 0, math.pi)
    cr.line_to(568, 214)
    cr.close_path()
    fill_stroke(cr, top, darker(top, 0.3), 2)
    cr.save()
    cr.rectangle(560, 200, 205, 52)
    cr.clip()
    if pattern == "dots":
        for i in range(9):
            ellipse(cr, 578 + i * 21, 232, 4, 4)
            fill(cr, second)
    elif pattern == "stars":
        for i in range(7):
            star(cr, 582 + i * 27, 232, 8, 3.5)
            fill(cr, second)
    elif pattern == "stripes":
        for x in range(565, 765, 20):
            cr.rectangle(x, 200, 9, 52)
            fill(cr, second)
    elif pattern == "wood":
        for y in (222, 236):
            cr.move_to(565, y)
            cr.line_to(760, y)
            stroke(cr, second, 1.5)
    elif pattern == "hearts":
        for i in range(7):
            heart(cr, 582 + i * 27, 232, 7)
            fill(cr, second)
    cr.restore()
    ellipse(cr, 662, 252, 102, 14)
    fill_stroke(cr, lighter(top, 0.3), darker(top, 0.3), 2)
    return p


def window():
    p = piece("Decoration_window.png", "window")
    cr = p.cr
    frame = rgb("#ffffff")
    rrect(cr, 18, 349, 154, 304, 8)
    fill_stroke(cr, frame, rgb("#b9a3b5"), 3)
    # Glass: sky with a sun and a cloud.
    cr.rectangle(29, 360, 132, 282)
    vgradient(cr, 360, 642, rgb("#dff4ff"), rgb("#7cc7f2"))
    cr.fill()
    ellipse(cr, 130, 600, 20, 20)
    fill(cr, rgb("#fff3a0"))
    for dx, r in ((-18, 14), (0, 18), (18, 13)):
        ellipse(cr, 70 + dx, 540, r, r * 0.8)
        fill(cr, WHITE)
    # Hills far away.
    cr.move_to(29, 360)
    cr.curve_to(60, 420, 100, 400, 161, 380)
    cr.line_to(161, 360)
    cr.close_path()
    fill(cr, rgb("#9bd98f"))
    # Cross bars.
    cr.rectangle(92, 360, 7, 282)
    fill(cr, frame)
    cr.rectangle(29, 498, 132, 7)
    fill(cr, frame)
    cr.rectangle(29, 360, 132, 282)
    stroke(cr, rgb("#b9a3b5"), 2)
    # Sill.
    rrect(cr, 18, 349, 154, 14, 5)
    fill_stroke(cr, frame, rgb("#b9a3b5"), 2)
    return p


CURTAINS = [
    (rgb("#ff8cc0"), rgb("#ffd9ea"), "plain"),
    (rgb("#7fb8ff"), rgb("#e3f0ff"), "stars"),
    (rgb("#b48cf0"), rgb("#f1e6ff"), "dots"),
    (rgb("#7ed9a2"), rgb("#ffffff"), "stripes"),
    (rgb("#ffb15c"), rgb("#fff2d6"), "hearts"),
    (rgb("#f25f5c"), rgb("#ffe1e0"), "flowers"),
]


def drape(cr, x0, x1, top, bottom, gather_x):
    cr.move_to(x0, top)
    cr.line_to(x1, top)
    cr.curve_to(x1, top - 120, gather_x + 10, bottom + 90, gather_x, bottom)
    cr.line_to(x0, bottom - 10)
    cr.close_path()


def curtain_stain():
    p = piece("Decoration_curtain_stain.png", "curtain_stain")
    cr = p.cr
    # The curtains' soft shadow on the wall: the drape's shape grown in faint layers, so that
    # its edge fades out instead of ending in a hard grey block.
    for x0, x1, gx in ((-50, 34, 8), (120, 166, 152)):
        for k, grow in enumerate((9, 6, 3, 0)):
            cr.save()
            cr.translate(7, -7)
            drape(cr, x0 - grow, x1 + grow, 680 + grow, 346 - grow, gx)
            fill(cr, (0.35, 0.12, 0.25, 0.05 + 0.02 * k))
            cr.restore()
    # The rod they hang from, with a gold knob at the window's side.
    rrect(cr, -50, 683, 214, 10, 5)
    fill_stroke(cr, rgb("#d6a866"), darker(rgb("#d6a866"), 0.35), 2)
    cr.move_to(-50, 690)
    cr.line_to(160, 690)
    stroke(cr, lighter(rgb("#d6a866"), 0.4), 2)
    ellipse(cr, 158, 688, 6, 6)
    fill_stroke(cr, GOLD, darker(GOLD, 0.4), 2)
    for x in range(-40, 160, 24):
        ellipse(cr, x, 680, 4, 4)
        stroke(cr, darker(GOLD, 0.2), 2)
    return p


def curtain(v):
    color, second, pattern = CURTAINS[v - 1]
    p = piece("Decoration_curtain_%d.png" % v, "curtain")
    cr = p.cr
    for x0, x1, gx in ((-50, 34, 8), (120, 166, 152)):
        drape(cr, x0, x1, 682, 346, gx)
        fill_stroke(cr, color, darker(color, 0.3), 2)
        cr.save()
        drape(cr, x0, x1, 682, 346, gx)
        cr.clip()
        if pattern == "stars":
            for j in range(8):
                for i in range(4):
                    star(cr, x0 + 12 + i * 28, 370 + j * 40, 8, 3.5)
                    fill(cr, second)
        elif pattern == "dots":
            for j in range(12):
                for i in range(5):
                    ellipse(cr, x0 + 8 + i * 22 + (11 if j % 2 else 0), 360 + j * 28, 4, 4)
                    fill(cr, second)
        elif pattern == "stripes":
            for x in range(x0, x1 + 120, 22):
                cr.rectangle(x, 340, 10, 350)
                fill(cr, second)
        elif pattern == "hearts":
            for j in range(8):
                for i in range(4):
                    heart(cr, x0 + 12 + i * 28, 370 + j * 40, 7)
                    fill(cr, second)
        elif pattern == "flowers":
            for j in range(7):
                for i in range(3):
                    flower(cr, x0 + 15 + i * 32, 375 + j * 45, 11, second, GOLD)
        for k in range(1, 4):
            cr.move_to(x0 + (x1 - x0) * k / 4.0, 680)
            cr.line_to(gx + (x1 - gx) * 0.1, 420)
            stroke(cr, darker(color, 0.15), 1.5)
        cr.restore()
        # Tie-back.
        rrect(cr, gx - 14, 420, 28, 10, 5)
        fill(cr, GOLD)
    # Scalloped valance over the top of the window.
    cr.move_to(-50, 692)
    cr.line_to(166, 692)
    cr.line_to(166, 660)
    for i in range(8):
        x = 166 - (i + 0.5) * 27
        cr.arc_negative(x, 660, 13.5, 0, math.pi)
    cr.line_to(-50, 660)
    cr.close_path()
    fill_stroke(cr, lighter(color, 0.15), darker(color, 0.3), 2)
    return p


DESKS = [
    (rgb("#ffffff"), rgb("#f7a8c8"), "desk"),
    (rgb("#c9e7ff"), rgb("#4a90d9"), "desk"),
    (rgb("#e8d9ff"), rgb("#9b59d0"), "desk"),
    (rgb("#fff0f6"), rgb("#e05a8a"), "vanity"),
    (rgb("#d3f5dd"), rgb("#2f9e6a"), "desk"),
    (rgb("#d9a066"), rgb("#6b3f26"), "desk"),
]

DESK_TOP = 258


def computer_table(v):
    body, trim, kind = DESKS[v - 1]
    p = piece("Decoration_computer_table_%d.png" % v, "computer_table")
    cr = p.cr
    # Legs standing on the floor in the corner.
    for x in (16, 178):
        cr.rectangle(x - 6, 120, 12, DESK_TOP - 120)
        fill_stroke(cr, darker(body, 0.1), darker(trim, 0.2), 2)
    # Drawer block.
    rrect(cr, 110, 170, 76, DESK_TOP - 170, 6)
    fill_stroke(cr, body, darker(trim, 0.2), 2)
    for y in (230, 196):
        rrect(cr, 118, y - 12, 60, 24, 4)
        fill_stroke(cr, lighter(trim, 0.6), darker(trim, 0.2), 1.5)
        ellipse(cr, 148, y, 4, 4)
        fill(cr, GOLD)
    # Desk top.
    rrect(cr, 2, DESK_TOP - 4, 190, 18, 6)
    fill_stroke(cr, trim, darker(trim, 0.3), 2)
    if v == 2:
        for x in range(10, 190, 24):
            star(cr, x, DESK_TOP + 5, 5, 2)
            fill(cr, WHITE)
    elif v == 3:
        for x in range(10, 190, 16):
            ellipse(cr, x, DESK_TOP + 5, 3, 3)
            fill(cr, WHITE)
    elif v == 5:
        for x in range(6, 196, 14):
            cr.rectangle(x, DESK_TOP - 2, 6, 14)
            fill(cr, lighter(trim, 0.5))
    elif v == 6:
        cr.move_to(4, DESK_TOP + 5)
        cr.line_to(192, DESK_TOP + 5)
        stroke(cr, lighter(trim, 0.4), 1.5)
    if kind == "vanity":
        # A dressing table with its own round mirror (no room for the laptop here).
        ellipse(cr, 98, DESK_TOP + 38, 36, 28)
        fill_stroke(cr, rgb("#e9f6ff"), trim, 6)
        cr.move_to(80, DESK_TOP + 48)
        cr.line_to(94, DESK_TOP + 58)
        stroke(cr, WHITE, 4)
        for x in (40, 156):
            heart(cr, x, DESK_TOP + 40, 10)
            fill(cr, trim)
    return p


def laptop():
    p = piece("Decoration_laptop.png", "laptop")
    cr = p.cr
    base_y = DESK_TOP + 14
    # Screen.
    poly(cr, [(86, base_y + 4), (166, base_y + 4), (160, base_y + 62), (92, base_y + 62)])
    fill_stroke(cr, rgb("#7d6b91"), rgb("#4a3d5a"), 2)
    poly(cr, [(93, base_y + 9), (159, base_y + 9), (155, base_y + 56), (97, base_y + 56)])
    vgradient(cr, base_y + 9, base_y + 56, rgb("#ffd1ec"), rgb("#9fd8f5"))
    cr.fill()
    heart(cr, 126, base_y + 34, 9)
    fill(cr, ROSE)
    # Keyboard base.
    poly(cr, [(78, base_y), (174, base_y), (168, base_y + 6), (84, base_y + 6)])
    fill_stroke(cr, rgb("#b8a9c9"), rgb("#4a3d5a"), 2)
    return p


def all_pictures():
    out = []
    for v in range(1, 7):
        out += [floor(v), wall(v), carpet(v), castle(v), bed(v), slide(v), table(v),
                curtain(v), computer_table(v)]
    out += [floor_line(), pipe(), window(), curtain_stain(), laptop()]
    return out
