"""Things that lie in the room: the thirteen props, the seven hidden objects (and their panel
pictures), the sixteen pieces of rubbish, eleven balloons and their bursts, spider webs, dust,
foam and the dustbin. Small things are drawn in a box of -50..50 (y up) and scaled to size."""
import math

import cairo

from .common import (Picture, Rand, rgb, mix, lighter, darker, fill, stroke, fill_stroke, rrect,
                     opaque_over, ellipse, poly, star, heart, flower, vgradient, shadow_ellipse, WHITE, INK,
                     GOLD, WOOD, PINK, ROSE, LILAC, MINT, SKY, LEMON, PEACH, RED, BLUE, GREEN,
                     PURPLE, ORANGE, TEAL, GREY)

OUT = rgb("#4a3040", 0.85)


# Drawings fill their -50..50 box; this much of it keeps them off the picture's edge.
MARGIN = 0.92


def boxed(name, w, h, draw, scale=None):
    p = Picture(name, w, h)
    cr = p.local()
    s = scale if scale is not None else min(w, h) / 100.0 * MARGIN
    cr.scale(s, s)
    draw(cr)
    return p


# ---------------------------------------------------------------- props

def plant(cr):
    for a, l in ((-0.5, 48), (-0.2, 58), (0.15, 55), (0.45, 46), (0.0, 40)):
        cr.save()
        cr.translate(0, -5)
        cr.rotate(a)
        ellipse(cr, 0, l * 0.5, 9, l * 0.45)
        fill_stroke(cr, GREEN, darker(GREEN, 0.35), 1.5)
        cr.restore()
    poly(cr, [(-22, -10), (22, -10), (16, -50), (-16, -50)])
    fill_stroke(cr, ORANGE, darker(ORANGE, 0.3), 2)
    cr.rectangle(-24, -14, 48, 8)
    fill_stroke(cr, lighter(ORANGE, 0.2), darker(ORANGE, 0.3), 2)


def toy_chest(cr):
    rrect(cr, -45, -35, 90, 50, 6)
    fill_stroke(cr, rgb("#b57ad6"), darker(PURPLE, 0.3), 2)
    cr.move_to(-45, 15)
    cr.curve_to(-45, 40, 45, 40, 45, 15)
    cr.close_path()
    fill_stroke(cr, rgb("#c99be3"), darker(PURPLE, 0.3), 2)
    rrect(cr, -8, 2, 16, 16, 3)
    fill(cr, GOLD)
    star(cr, -25, -12, 9, 4)
    fill(cr, LEMON)
    heart(cr, 25, -12, 8)
    fill(cr, PINK)


def vase(cr):
    for x, c in ((-14, RED), (0, PINK), (14, LEMON)):
        cr.move_to(0, 0)
        cr.line_to(x, 28)
        stroke(cr, darker(GREEN, 0.2), 3)
        flower(cr, x, 32, 12, c, ORANGE)
    cr.move_to(-10, 2)
    cr.curve_to(-24, -20, -20, -40, -12, -48)
    cr.line_to(12, -48)
    cr.curve_to(20, -40, 24, -20, 10, 2)
    cr.close_path()
    fill_stroke(cr, SKY, darker(SKY, 0.4), 2)


def picture_frame(cr):
    rrect(cr, -48, -38, 96, 76, 6)
    fill_stroke(cr, GOLD, darker(GOLD, 0.35), 2)
    cr.rectangle(-38, -28, 76, 56)
    fill(cr, rgb("#dff4ff"))
    cr.move_to(-38, -28)
    cr.curve_to(-10, 5, 10, -10, 38, -5)
    cr.line_to(38, -28)
    cr.close_path()
    fill(cr, rgb("#9bd98f"))
    ellipse(cr, 20, 14, 7, 7)
    fill(cr, LEMON)
    # a little crown in the picture
    poly(cr, [(-22, -6), (-22, 12), (-14, 4), (-6, 14), (2, 4), (10, 12), (10, -6)])
    fill_stroke(cr, GOLD, darker(GOLD, 0.4), 1.5)


def teddy(cr):
    brown = rgb("#c08450")
    for x in (-22, 22):
        ellipse(cr, x, 36, 9, 9)
        fill_stroke(cr, brown, darker(brown, 0.35), 2)
    ellipse(cr, 0, -18, 26, 30)
    fill_stroke(cr, brown, darker(brown, 0.35), 2)
    ellipse(cr, 0, -22, 15, 18)
    fill(cr, lighter(brown, 0.4))
    for x in (-30, 30):
        ellipse(cr, x, -12, 9, 16)
        fill_stroke(cr, brown, darker(brown, 0.35), 2)
    for x in (-15, 15):
        ellipse(cr, x, -44, 11, 7)
        fill_stroke(cr, brown, darker(brown, 0.35), 2)
    ellipse(cr, 0, 22, 24, 21)
    fill_stroke(cr, brown, darker(brown, 0.35), 2)
    ellipse(cr, 0, 16, 10, 7)
    fill(cr, lighter(brown, 0.45))
    ellipse(cr, 0, 19, 3.5, 2.5)
    fill(cr, INK)
    for x in (-8, 8):
        ellipse(cr, x, 27, 2.5, 2.5)
        fill(cr, INK)
    poly(cr, [(-10, 2), (10, 2), (0, -6)])
    fill(cr, RED)
    poly(cr, [(-10, -6), (10, -6), (0, 2)])
    fill(cr, RED)


def ball(cr):
    ellipse(cr, 0, 0, 46, 46)
    fill_stroke(cr, RED, darker(RED, 0.35), 2)
    cr.save()
    ellipse(cr, 0, 0, 46, 46)
    cr.clip()
    cr.rectangle(-50, -8, 100, 16)
    fill(cr, WHITE)
    star(cr, 0, 0, 16, 7)
    fill(cr, BLUE)
    cr.restore()
    ellipse(cr, -16, 20, 8, 5)
    fill(cr, (1, 1, 1, 0.6))


def blocks(cr):
    for x, y, c, ch in ((-26, -22, RED, "A"), (24, -22, BLUE, "B"), (0, 22, GREEN, "C")):
        rrect(cr, x - 22, y - 21, 44, 42, 4)
        fill_stroke(cr, c, darker(c, 0.35), 2)
        from .common import text
        text(cr, ch, x, y, 26, WHITE, flip=True)


def rocking_horse(cr):
    cr.move_to(-48, -38)
    cr.curve_to(-20, -52, 20, -52, 48, -38)
    stroke(cr, darker(WOOD, 0.2), 6)
    for x in (-26, 24):
        cr.move_to(x, -44)
        cr.line_to(x * 0.7, -6)
        stroke(cr, WOOD, 7)
    ellipse(cr, 0, 0, 32, 14)
    fill_stroke(cr, rgb("#f7e0c0"), darker(WOOD, 0.3), 2)
    poly(cr, [(22, 6), (30, 34), (46, 34), (48, 22), (34, 10)])
    fill_stroke(cr, rgb("#f7e0c0"), darker(WOOD, 0.3), 2)
    cr.move_to(26, 34)
    cr.curve_to(12, 30, 14, 14, 18, 8)
    stroke(cr, ROSE, 6)
    cr.move_to(-30, 4)
    cr.curve_to(-42, 6, -46, -6, -40, -16)
    stroke(cr, ROSE, 6)
    ellipse(cr, 38, 26, 2.5, 2.5)
    fill(cr, INK)
    rrect(cr, -12, 6, 20, 10, 3)
    fill(cr, BLUE)


def toy_car(cr):
    rrect(cr, -46, -16, 92, 26, 10)
    fill_stroke(cr, BLUE, darker(BLUE, 0.35), 2)
    poly(cr, [(-24, 10), (-14, 30), (16, 30), (28, 10)])
    fill_stroke(cr, lighter(BLUE, 0.2), darker(BLUE, 0.35), 2)
    poly(cr, [(-18, 12), (-11, 26), (0, 26), (0, 12)])
    fill(cr, SKY)
    poly(cr, [(4, 12), (4, 26), (13, 26), (22, 12)])
    fill(cr, SKY)
    for x in (-26, 26):
        ellipse(cr, x, -18, 12, 12)
        fill_stroke(cr, INK, INK, 1)
        ellipse(cr, x, -18, 5, 5)
        fill(cr, GREY)


def pouf(cr):
    ellipse(cr, 0, -8, 46, 30)
    fill_stroke(cr, rgb("#ffb3d1"), darker(ROSE, 0.2), 2)
    ellipse(cr, 0, 6, 44, 16)
    fill_stroke(cr, rgb("#ffc9de"), darker(ROSE, 0.2), 2)
    ellipse(cr, 0, 6, 6, 4)
    fill(cr, ROSE)


def drum(cr):
    cr.rectangle(-36, -30, 72, 50)
    fill_stroke(cr, RED, darker(RED, 0.35), 2)
    for i in range(4):
        x = -36 + i * 18
        cr.move_to(x, 20)
        cr.line_to(x + 18, -30)
        stroke(cr, GOLD, 2.5)
    ellipse(cr, 0, 20, 36, 12)
    fill_stroke(cr, rgb("#fff8ee"), darker(RED, 0.35), 2)
    ellipse(cr, 0, -30, 36, 10)
    stroke(cr, darker(RED, 0.35), 2)
    # Two drumsticks resting crossed on the head, their round tips on the skin.
    for x0, x1 in ((-30, 22), (30, -22)):
        cr.move_to(x0, 44)
        cr.line_to(x1, 22)
        stroke(cr, darker(WOOD, 0.4), 6)
        cr.move_to(x0, 44)
        cr.line_to(x1, 22)
        stroke(cr, lighter(WOOD, 0.2), 3.5)
        ellipse(cr, x1, 22, 5, 5)
        fill_stroke(cr, lighter(WOOD, 0.35), darker(WOOD, 0.4), 1.5)


def slippers(cr):
    for x in (-22, 22):
        cr.save()
        cr.translate(x, 0)
        cr.rotate(0.15 if x < 0 else -0.15)
        ellipse(cr, 0, 0, 18, 40)
        fill_stroke(cr, rgb("#ffc0dc"), darker(ROSE, 0.3), 2)
        ellipse(cr, 0, 14, 15, 18)
        fill(cr, WHITE)
        ellipse(cr, 0, 26, 7, 7)
        fill(cr, ROSE)
        cr.restore()


def lamp(cr):
    rrect(cr, -20, -50, 40, 10, 4)
    fill_stroke(cr, PURPLE, darker(PURPLE, 0.3), 2)
    cr.move_to(0, -42)
    cr.line_to(0, 8)
    stroke(cr, darker(PURPLE, 0.2), 5)
    poly(cr, [(-32, 4), (32, 4), (18, 46), (-18, 46)])
    fill_stroke(cr, LEMON, darker(GOLD, 0.3), 2)
    for x in (-16, 0, 16):
        ellipse(cr, x, 20, 4, 4)
        fill(cr, PINK)


# prop index -> (design centre, picture size, drawing)
PROPS = {
    1: ((4, 150), (80, 140), plant),
    2: ((79, 155), (96, 76), toy_chest),
    3: ((668, 270), (60, 84), vase),
    4: ((230, 346), (110, 88), picture_frame),
    5: ((366, 217), (84, 100), teddy),
    6: ((971, 156), (62, 62), ball),
    7: ((926, 150), (80, 74), blocks),
    8: ((328, 151), (110, 96), rocking_horse),
    9: ((777, 158), (92, 62), toy_car),
    10: ((521, 179), (92, 62), pouf),
    11: ((439, 195), (72, 76), drum),
    12: ((212, 95), (92, 52), slippers),
    13: ((42, 287), (62, 92), lamp),
}


def props():
    out = []
    for k, (_, (w, h), draw) in sorted(PROPS.items()):
        p = Picture("Decoration_obj_%d.png" % k, w, h)
        cr = p.local()
        cr.scale(w / 100.0 * MARGIN, h / 100.0 * MARGIN)
        draw(cr)
        out.append(p)
    return out


# ---------------------------------------------------------------- hidden objects

def crown(cr):
    poly(cr, [(-40, -26), (-44, 24), (-22, 2), (0, 34), (22, 2), (44, 24), (40, -26)])
    fill_stroke(cr, GOLD, darker(GOLD, 0.4), 3)
    cr.rectangle(-40, -34, 80, 12)
    fill_stroke(cr, darker(GOLD, 0.1), darker(GOLD, 0.4), 2)
    for x, c in ((-22, RED), (0, BLUE), (22, GREEN)):
        ellipse(cr, x, -28, 5, 5)
        fill(cr, c)
    for x, y in ((-44, 24), (0, 34), (44, 24)):
        ellipse(cr, x, y + 4, 6, 6)
        fill(cr, ROSE)


def wand(cr):
    cr.move_to(-36, -44)
    cr.line_to(10, 8)
    stroke(cr, darker(PURPLE, 0.2), 9)
    cr.move_to(-36, -44)
    cr.line_to(10, 8)
    stroke(cr, LILAC, 5)
    star(cr, 20, 20, 30, 13, rot=-0.3)
    fill_stroke(cr, GOLD, darker(GOLD, 0.4), 3)
    for x, y in ((-20, 30), (40, -14), (-4, 44)):
        star(cr, x, y, 7, 3)
        fill(cr, PINK)


def mirror_frame(cr, cx, cy, rx, ry, bumps=16, r=5.0):
    """An oval with a scalloped rim: a fancy frame, never a plain balloon."""
    for i in range(bumps):
        a = i * 2 * math.pi / bumps
        ellipse(cr, cx + rx * math.cos(a), cy + ry * math.sin(a), r, r)
        cr.new_sub_path()
    ellipse(cr, cx, cy, rx, ry)


def mirror(cr):
    """A hand mirror: a scalloped frame under a little crown, the glass shining, and a handle
    that ends in a knob."""
    gold = darker(GOLD, 0.05)
    edge = darker(GOLD, 0.45)
    rrect(cr, -6, -44, 12, 30, 5)
    fill_stroke(cr, gold, edge, 2)
    ellipse(cr, 0, -45, 8, 6)
    fill_stroke(cr, gold, edge, 2)
    mirror_frame(cr, 0, 8, 27, 30)
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    fill_stroke(cr, PINK, darker(ROSE, 0.35), 2.5)
    # The crown on top of the frame.
    poly(cr, [(-13, 37), (-15, 48), (-7, 43), (0, 50), (7, 43), (15, 48), (13, 37)])
    fill_stroke(cr, gold, edge, 2)
    mirror_glass(cr, rgb("#dff4ff"), WHITE)


def mirror_glass(cr, glass, shine):
    ellipse(cr, 0, 8, 19, 22)
    fill(cr, glass)
    cr.move_to(-9, 14)
    cr.line_to(1, 25)
    stroke(cr, shine, 4)
    cr.move_to(-10, 3)
    cr.line_to(-6, 7)
    stroke(cr, shine, 3)


def slipper(cr):
    """A princess's high-heeled shoe seen from the side: pointed toe to the left, the opening
    on top, a thin high heel at the back."""
    blue, edge = rgb("#8fd3ff"), darker(SKY, 0.55)
    dark = rgb("#3c6fd0")
    # The heel: a thin spike under the back.
    poly(cr, [(26, -8), (40, -8), (38, -46), (33, -46)])
    fill_stroke(cr, dark, darker(dark, 0.4), 2.5)
    rrect(cr, 30, -50, 11, 5, 2)
    fill_stroke(cr, darker(dark, 0.3), darker(dark, 0.5), 1.5)
    # The shoe's body from the pointed toe up to the back of the heel.
    cr.move_to(-50, -24)
    cr.curve_to(-40, -26, -20, -24, -2, -20)
    cr.curve_to(14, -16, 26, -10, 42, -8)
    cr.line_to(46, 18)
    cr.curve_to(38, 20, 30, 14, 22, 4)
    cr.curve_to(10, -6, -12, -4, -26, -12)
    cr.curve_to(-36, -16, -46, -18, -50, -24)
    cr.close_path()
    fill_stroke(cr, blue, edge, 3)
    # The sole.
    cr.move_to(-48, -25)
    cr.curve_to(-30, -28, 0, -24, 40, -10)
    stroke(cr, dark, 3)
    slipper_opening(cr, darker(blue, 0.35))
    # A shine and a gem on the toe, both inside the shape.
    cr.move_to(-40, -19)
    cr.curve_to(-32, -16, -24, -15, -16, -16)
    stroke(cr, (1, 1, 1, 0.85), 3)
    star(cr, -14, -10, 5, 2.2)
    fill(cr, rgb("#ff6f9c"))


def slipper_opening(cr, colour):
    cr.move_to(-22, -10)
    cr.curve_to(-6, -4, 10, -2, 22, 4)
    cr.curve_to(28, 10, 36, 16, 44, 16)
    stroke(cr, colour, 3.5)


def handbag(cr):
    cr.arc(0, 10, 22, 0, math.pi)
    stroke(cr, darker(ROSE, 0.3), 7)
    rrect(cr, -40, -38, 80, 54, 12)
    fill_stroke(cr, ROSE, darker(ROSE, 0.35), 3)
    handbag_flap(cr, darker(ROSE, 0.2), GOLD)


def handbag_flap(cr, line, clasp):
    cr.move_to(-40, 0)
    cr.line_to(40, 0)
    stroke(cr, line, 2.5)
    heart(cr, 0, -12, 10)
    fill(cr, clasp)


def perfume(cr):
    rrect(cr, -32, -44, 64, 58, 14)
    fill_stroke(cr, rgb("#d9b8ff"), darker(PURPLE, 0.35), 3)
    rrect(cr, -20, -34, 16, 36, 6)
    fill(cr, (1, 1, 1, 0.6))
    cr.rectangle(-9, 14, 18, 12)
    fill_stroke(cr, GOLD, darker(GOLD, 0.4), 2)
    ellipse(cr, 0, 38, 14, 13)
    fill_stroke(cr, PINK, darker(ROSE, 0.35), 2)
    cr.move_to(13, 38)
    cr.curve_to(28, 38, 34, 30, 40, 26)
    stroke(cr, darker(ROSE, 0.35), 3)


def lollipop(cr):
    """A swirl lollipop on a long stick, a ribbon bow tied under the sweet."""
    cr.move_to(0, -46)
    cr.line_to(0, -2)
    stroke(cr, darker(GREY, 0.1), 8)
    cr.move_to(0, -46)
    cr.line_to(0, -2)
    stroke(cr, WHITE, 5)
    ellipse(cr, 0, 22, 29, 29)
    fill_stroke(cr, RED, darker(RED, 0.35), 3)
    lollipop_swirl(cr, WHITE, 5)
    lollipop_bow(cr, rgb("#4fc3f7"), darker(rgb("#4fc3f7"), 0.4))


def lollipop_swirl(cr, colour, width):
    cr.save()
    cr.new_path()
    for i in range(38):
        a = i * 0.45
        r = 1.0 + i * 0.68
        cr.line_to(r * math.cos(a), 22 + r * math.sin(a))
    stroke(cr, colour, width)
    cr.restore()


def lollipop_bow(cr, colour, edge):
    for dx in (-1, 1):
        poly(cr, [(0, -14), (dx * 20, -4), (dx * 22, -24)])
        fill_stroke(cr, colour, edge, 2)
        poly(cr, [(dx * 2, -16), (dx * 12, -34), (dx * 5, -34)])
        fill_stroke(cr, colour, edge, 1.5)
    ellipse(cr, 0, -14, 4.5, 4.5)
    fill_stroke(cr, lighter(colour, 0.3), edge, 1.5)


HIDDEN = {
    1: ((872, 131), crown),
    2: ((47, 201), wand),
    3: ((174, 199), mirror),
    4: ((683, 295), slipper),
    5: ((364, 212), handbag),
    6: ((737, 572), perfume),
    7: ((65, 354), lollipop),
}
HIDDEN_SIZE = 72
SLOT_SIZE = 68

# The lines that let a grey silhouette tell its object from the balloons in the room: the
# mirror's glass in its frame, the lollipop's swirl and bow, the shoe's opening, the bag's
# flap and clasp; drawn light
# on the grey shape.
SILHOUETTE_GREY = (0.45, 0.45, 0.5, 0.85)
SILHOUETTE_LINE = (0.86, 0.86, 0.9, 1.0)
SILHOUETTE_DETAIL = {
    3: lambda cr: mirror_glass(cr, SILHOUETTE_LINE, SILHOUETTE_GREY),
    4: lambda cr: slipper_opening(cr, SILHOUETTE_LINE),
    5: lambda cr: handbag_flap(cr, SILHOUETTE_LINE, SILHOUETTE_LINE),
    7: lambda cr: (lollipop_swirl(cr, SILHOUETTE_LINE, 4),
                   lollipop_bow(cr, SILHOUETTE_GREY, SILHOUETTE_LINE)),
}


def hidden_objects():
    out = []
    for k, (_, draw) in sorted(HIDDEN.items()):
        out.append(boxed("HiddenObject_%d.png" % k, HIDDEN_SIZE, HIDDEN_SIZE, draw))
        colour = boxed("HiddenObject_Panel_%d.png" % k, SLOT_SIZE, SLOT_SIZE, draw, SLOT_SIZE / 108.0)
        out.append(colour)
        # The silhouette is the coloured picture's own shape, filled grey, with its telling
        # lines drawn light on it.
        shadow = Picture("HiddenObject_Panel_shadow_%d.png" % k, SLOT_SIZE, SLOT_SIZE)
        cr = shadow.pixels()
        cr.set_source_rgba(*SILHOUETTE_GREY)
        colour.surface.flush()
        cr.mask_surface(colour.surface, 0, 0)
        if k in SILHOUETTE_DETAIL:
            cr = shadow.local()
            cr.scale(SLOT_SIZE / 108.0, SLOT_SIZE / 108.0)
            SILHOUETTE_DETAIL[k](cr)
        out.append(shadow)
    return out


# ---------------------------------------------------------------- rubbish

def banana(cr):
    """A banana peel lying flat, its three flaps spread out."""
    yellow, edge = LEMON, darker(GOLD, 0.45)
    for ang in (-0.9, 0.0, 0.9):
        cr.save()
        cr.rotate(ang)
        cr.move_to(-9, 0)
        cr.curve_to(-16, 20, -8, 38, 0, 44)
        cr.curve_to(8, 38, 16, 20, 9, 0)
        cr.close_path()
        fill_stroke(cr, yellow, edge, 2.5)
        cr.move_to(0, 6)
        cr.line_to(0, 36)
        stroke(cr, rgb("#fff8d8"), 3)
        cr.restore()
    ellipse(cr, 0, -4, 14, 12)
    fill_stroke(cr, yellow, edge, 2.5)
    rrect(cr, -4, -32, 8, 22, 3)
    fill_stroke(cr, rgb("#8a6a2a"), darker(WOOD, 0.4), 2)


def paper(cr):
    poly(cr, [(-34, -20), (-20, -36), (10, -30), (36, -34), (30, 0), (38, 26), (8, 36), (-24, 30),
              (-38, 8)])
    fill_stroke(cr, rgb("#f4f4f0"), GREY, 2.5)
    for a, b in (((-20, -10), (10, 12)), ((-10, 20), (20, -8)), ((-26, 4), (0, -20))):
        cr.move_to(*a)
        cr.line_to(*b)
        stroke(cr, rgb("#b8b8b0"), 2)


def can(cr):
    cr.save()
    cr.rotate(-0.5)
    rrect(cr, -20, -40, 40, 80, 8)
    fill_stroke(cr, RED, darker(RED, 0.4), 2.5)
    cr.rectangle(-20, -6, 40, 14)
    fill(cr, WHITE)
    ellipse(cr, 0, 38, 18, 5)
    fill(cr, GREY)
    cr.restore()


def apple_core(cr):
    cr.move_to(-20, 36)
    cr.curve_to(-6, 20, -8, 10, -14, 0)
    cr.curve_to(-8, -12, -8, -20, -22, -36)
    cr.line_to(22, -36)
    cr.curve_to(8, -20, 8, -12, 14, 0)
    cr.curve_to(8, 10, 6, 20, 20, 36)
    cr.close_path()
    fill_stroke(cr, rgb("#fff4d6"), darker(RED, 0.2), 2.5)
    cr.arc(0, 38, 20, math.pi, 2 * math.pi)
    fill(cr, RED)
    cr.arc_negative(0, -38, 20, math.pi, 0)
    fill(cr, RED)
    cr.move_to(0, 42)
    cr.line_to(4, 49)
    stroke(cr, WOOD, 4)


def fish_bone(cr):
    """A fish skeleton: head with an eye, spine, ribs and tail, outlined so that it shows on
    the pale floors too."""
    bone, edge = rgb("#fbfaf2"), rgb("#5a5a66")

    def bones(colour, extra):
        cr.move_to(-30, 0)
        cr.line_to(22, 0)
        stroke(cr, colour, 5 + extra)
        for i, x in enumerate(range(-20, 20, 9)):
            h = 17 - abs(i - 2) * 2
            cr.move_to(x + 5, h)
            cr.curve_to(x, h * 0.5, x, -h * 0.5, x + 5, -h)
            stroke(cr, colour, 3.5 + extra)

    bones(edge, 3)
    bones(bone, 0)
    # Tail fin.
    poly(cr, [(-28, 0), (-46, 16), (-40, 0), (-46, -16)])
    fill_stroke(cr, bone, edge, 2.5)
    # Head.
    cr.move_to(20, 14)
    cr.curve_to(40, 16, 48, 4, 48, 0)
    cr.curve_to(48, -4, 40, -16, 20, -14)
    cr.close_path()
    fill_stroke(cr, bone, edge, 2.5)
    cr.move_to(28, 12)
    cr.curve_to(24, 4, 24, -4, 28, -12)
    stroke(cr, edge, 2)
    ellipse(cr, 37, 4, 4, 4)
    fill(cr, INK)
    ellipse(cr, 38, 5, 1.3, 1.3)
    fill(cr, WHITE)


def bottle(cr):
    cr.save()
    cr.rotate(0.9)
    rrect(cr, -16, -40, 32, 56, 10)
    fill_stroke(cr, rgb("#9fe3b8", 0.9), darker(GREEN, 0.4), 2.5)
    cr.rectangle(-7, 16, 14, 18)
    fill_stroke(cr, rgb("#9fe3b8", 0.9), darker(GREEN, 0.4), 2.5)
    cr.rectangle(-9, 34, 18, 8)
    fill(cr, BLUE)
    cr.rectangle(-16, -20, 32, 16)
    fill(cr, WHITE)
    cr.restore()


def paper_bag(cr):
    poly(cr, [(-30, -38), (30, -38), (26, 30), (-26, 30)])
    fill_stroke(cr, rgb("#d8b07a"), darker(WOOD, 0.3), 2.5)
    poly(cr, [(-26, 30), (-16, 40), (0, 30), (16, 40), (26, 30)], close=False)
    stroke(cr, darker(WOOD, 0.3), 2.5)
    cr.move_to(-22, 20)
    cr.line_to(22, 22)
    stroke(cr, darker(WOOD, 0.1), 2)


def wrapper(cr):
    poly(cr, [(-44, 12), (-26, 0), (-44, -12)])
    fill_stroke(cr, PINK, darker(ROSE, 0.3), 2)
    poly(cr, [(44, 12), (26, 0), (44, -12)])
    fill_stroke(cr, PINK, darker(ROSE, 0.3), 2)
    ellipse(cr, 0, 0, 28, 18)
    fill_stroke(cr, ROSE, darker(ROSE, 0.35), 2.5)
    for x in (-10, 4, 16):
        cr.move_to(x, -12)
        cr.line_to(x - 6, 12)
        stroke(cr, WHITE, 3)


def pizza_box(cr):
    poly(cr, [(-40, -28), (40, -28), (44, 20), (-44, 20)])
    fill_stroke(cr, rgb("#e6c08a"), darker(WOOD, 0.3), 2.5)
    poly(cr, [(-12, -10), (26, 4), (-12, 14)])
    fill_stroke(cr, rgb("#ffd36b"), darker(ORANGE, 0.3), 2)
    for x, y in ((0, 4), (10, 5), (-4, 10)):
        ellipse(cr, x, y, 3, 3)
        fill(cr, RED)


def juice_box(cr):
    poly(cr, [(-24, -38), (18, -38), (24, 24), (-18, 24)])
    fill_stroke(cr, ORANGE, darker(ORANGE, 0.35), 2.5)
    ellipse(cr, 0, -6, 12, 12)
    fill(cr, LEMON)
    cr.move_to(10, 24)
    cr.line_to(20, 46)
    stroke(cr, WHITE, 4)


def sock(cr):
    cr.move_to(-10, 40)
    cr.line_to(14, 40)
    cr.line_to(14, -10)
    cr.curve_to(14, -30, -10, -40, -34, -30)
    cr.curve_to(-44, -24, -40, -10, -26, -8)
    cr.line_to(-10, -4)
    cr.close_path()
    fill_stroke(cr, rgb("#e8e0ff"), darker(PURPLE, 0.3), 2.5)
    for y in (28, 16):
        cr.rectangle(-10, y, 24, 6)
        fill(cr, PURPLE)


def tin(cr):
    """An empty food tin on its side: a ribbed body with a label, the open end showing its
    hollow and the lid bent back."""
    metal, edge = rgb("#c8ccd6"), darker(GREY, 0.45)
    # Body from the closed end (left) to the open end (right).
    cr.move_to(-30, 22)
    cr.line_to(20, 22)
    cr.line_to(20, -22)
    cr.line_to(-30, -22)
    cr.close_path()
    fill_stroke(cr, metal, edge, 2.5)
    cr.rectangle(-26, -14, 42, 28)
    fill(cr, rgb("#ff8a3a"))
    ellipse(cr, -5, 0, 9, 9)
    fill(cr, rgb("#fff3a0"))
    for x in (-30, -22, 12, 20):
        cr.move_to(x, 22)
        cr.line_to(x, -22)
        stroke(cr, darker(metal, 0.2), 1.5)
    ellipse(cr, -30, 0, 6, 22)
    fill_stroke(cr, lighter(metal, 0.2), edge, 2)
    # The open end and its dark hollow.
    ellipse(cr, 20, 0, 7, 22)
    fill_stroke(cr, lighter(metal, 0.3), edge, 2.5)
    ellipse(cr, 20, 0, 4.5, 18)
    fill(cr, rgb("#4a4452"))
    # The lid, still hinged at the rim, bent back.
    cr.save()
    cr.translate(22, 18)
    cr.rotate(-0.5)
    ellipse(cr, 10, 6, 13, 5)
    fill_stroke(cr, lighter(metal, 0.35), edge, 2)
    cr.restore()


def eggshell(cr):
    for x, flipped in ((-18, False), (20, True)):
        cr.save()
        cr.translate(x, 0)
        cr.rotate(0.4 if flipped else -0.3)
        cr.move_to(-18, 0)
        cr.curve_to(-18, -28, 18, -28, 18, 0)
        for i in range(6):
            cr.line_to(18 - (i + 1) * 6, 8 if i % 2 == 0 else 0)
        cr.close_path()
        fill_stroke(cr, rgb("#fff7ec"), rgb("#c8a080"), 2.5)
        cr.restore()


def milk(cr):
    poly(cr, [(-22, -40), (22, -40), (22, 16), (0, 32), (-22, 16)])
    fill_stroke(cr, WHITE, BLUE, 2.5)
    cr.rectangle(-4, 28, 8, 10)
    fill(cr, BLUE)
    cr.rectangle(-22, -20, 44, 14)
    fill(cr, SKY)


def chips(cr):
    poly(cr, [(-30, -40), (30, -40), (26, 34), (32, 40), (-32, 40), (-26, 34)])
    fill_stroke(cr, GREEN, darker(GREEN, 0.35), 2.5)
    ellipse(cr, 0, 0, 16, 12)
    fill(cr, LEMON)
    for y in (40, -40):
        cr.move_to(-32, y)
        cr.line_to(32, y)
        stroke(cr, darker(GREEN, 0.2), 4)


def cup(cr):
    poly(cr, [(-26, 30), (26, 30), (18, -30), (-18, -30)])
    fill_stroke(cr, SKY, darker(BLUE, 0.3), 2.5)
    poly(cr, [(-4, 30), (6, 10), (-2, -4), (8, -30)], close=False)
    stroke(cr, darker(BLUE, 0.4), 2)
    cr.arc(30, 4, 12, -1.2, 1.2)
    stroke(cr, darker(BLUE, 0.3), 5)


RUBBISH = [banana, paper, can, apple_core, fish_bone, bottle, paper_bag, wrapper, pizza_box,
           juice_box, sock, tin, eggshell, milk, chips, cup]
RUBBISH_POS = [(298, 107), (541, 561), (631, 85), (952, 50), (951, 179), (158, 295), (613, 266),
               (415, 123), (659, 144), (810, 57), (501, 97), (274, 159), (95, 109), (568, 140),
               (779, 96), (713, 89)]
RUBBISH_SIZE = 64


def rubbish():
    return [boxed("Cleaning_Trash_%d.png" % (i + 1), RUBBISH_SIZE, RUBBISH_SIZE, d)
            for i, d in enumerate(RUBBISH)]


# ---------------------------------------------------------------- balloons

BALLOON_COLOURS = ["#ff4f6d", "#3da5ff", "#ffd23f", "#5cd67a", "#b06cf0", "#ff8c3a", "#ff7ed4",
                   "#2ec4b6", "#6c7bff", "#c7e83a", "#f25c9c"]
BALLOON_POS = [(888, 579), (902, 133), (757, 591), (973, 563), (648, 567), (326, 456), (705, 268),
               (660, 268), (578, 565), (110, 301), (310, 304)]
BALLOON_SIZE = (70, 112)
POP_SIZE = 116


def balloon(k):
    c = rgb(BALLOON_COLOURS[k - 1])
    w, h = BALLOON_SIZE
    p = Picture("Cleaning_Ballon_%d.png" % k, w, h)
    cr = p.local()
    # string
    cr.move_to(0, -16)
    cr.curve_to(-8, -30, 8, -42, 0, -52)
    stroke(cr, rgb("#8a7080"), 1.5)
    cr.move_to(0, -12)
    cr.curve_to(-36, 6, -32, 54, 0, 54)
    cr.curve_to(32, 54, 36, 6, 0, -12)
    fill_stroke(cr, c, darker(c, 0.3), 2)
    poly(cr, [(0, -12), (-6, -20), (6, -20)])
    fill(cr, darker(c, 0.2))
    ellipse(cr, -12, 32, 6, 11)
    fill(cr, (1, 1, 1, 0.55))
    return p


def balloon_pop(k):
    c = rgb(BALLOON_COLOURS[k - 1])
    p = Picture("Cleaning_BallonPop_%d.png" % k, POP_SIZE, POP_SIZE)
    cr = p.local()
    star(cr, 0, 0, 56, 30, n=10)
    fill(cr, lighter(c, 0.55))
    star(cr, 0, 0, 40, 20, n=8, rot=0.2)
    fill_stroke(cr, c, darker(c, 0.3), 2)
    r = Rand(k)
    for i in range(8):
        a = i * math.pi / 4 + 0.3
        x, y = 44 * math.cos(a), 44 * math.sin(a)
        poly(cr, [(x, y), (x + r.uniform(-8, 8), y + 9), (x + 9, y + r.uniform(-6, 6))])
        fill(cr, c)
    from .common import text
    text(cr, "POP!", 0, 0, 20, WHITE, outline=darker(c, 0.5), outline_w=3, flip=True)
    return p


# ---------------------------------------------------------------- dirt

WALL_PINK = rgb("#ffd6e6")  # wall 1, behind the webs in the cleaning level
WEBS = {1: ((675, 361), 150), 2: ((375, 432), 140)}


def spider_web(k):
    (cx, cy), size = WEBS[k]
    p = Picture("Cleaning_spider_web_%d.png" % k, size, size)
    cr = p.local()
    r = size / 2.0 - 4
    # Opaque silk, with the grey edge it had at 80 % over the pink wall.
    silk = (0.95, 0.95, 1.0, 1.0)
    edge = mix((0.35, 0.35, 0.45, 1.0), WALL_PINK, 0.2)
    n = 9
    spokes = [(r * math.cos(i * 2 * math.pi / n + k), r * math.sin(i * 2 * math.pi / n + k))
              for i in range(n)]

    def strands(c):
        for x, y in spokes:
            c.move_to(0, 0)
            c.line_to(x, y)
        for ring in range(1, 6):
            t = ring / 5.5
            pts = [(x * t, y * t) for x, y in spokes]
            c.move_to(*pts[0])
            for i in range(1, n + 1):
                a = pts[(i - 1) % n]
                b = pts[i % n]
                mx, my = (a[0] + b[0]) * 0.43, (a[1] + b[1]) * 0.43
                c.curve_to(mx, my, mx, my, *b)

    sx, sy = size * 0.1, -size * 0.12

    def thread(c):
        c.move_to(0, r * 0.9)
        c.line_to(size * 0.1, -size * 0.05)

    def legs(c):
        for i in range(4):
            for side in (-1, 1):
                c.move_to(sx, sy)
                c.line_to(sx + side * 14, sy + 8 - i * 5)
                c.line_to(sx + side * 18, sy - 2 - i * 5)

    for width, col in ((3.2, edge), (1.6, silk)):
        strands(cr)
        stroke(cr, col, width)
    thread(cr)
    stroke(cr, edge, 2)
    legs(cr)
    stroke(cr, INK, 2)
    ellipse(cr, sx, sy, 9, 11)
    fill(cr, INK)
    for side in (-1, 1):
        ellipse(cr, sx + side * 3.5, sy + 4, 2.5, 2.5)
        fill(cr, WHITE)

    def footprint(c):
        c.translate(cx, cy)  # the web's own centre
        for draw, width in ((strands, 3.2), (thread, 2), (legs, 2)):
            draw(c)
            c.set_line_width(width)
            c.stroke()
        ellipse(c, sx, sy, 9, 11)
        c.fill()
    # Over the wall's pink, so that the antialiased rim keeps the colour it showed there.
    wall = Picture("wall", size, size)
    wall.cr.set_source_rgba(*WALL_PINK)
    wall.cr.paint()
    return opaque_over(p, cx, cy, [(wall, (cx, cy))], footprint)


# The dust and the foam are baked over what they lie on in the cleaning level (carpet 1, the
# window, wall 1): they look as a half-transparent layer would, but every pixel is opaque.

def carpet_dust():
    from . import room
    centre, (w, h) = room.PIECES["carpet"]
    p = Picture("Cleaning_carpet_Dust.png", w, h)
    cr = p.design(*centre)
    cr.save()
    ellipse(cr, 496, 80, 278, 66)
    cr.clip()
    ellipse(cr, 496, 80, 278, 66)
    fill(cr, (0.45, 0.36, 0.28, 0.45))
    r = Rand(5)
    for i in range(70):
        x, y = r.uniform(220, 772), r.uniform(14, 146)
        ellipse(cr, x, y, r.uniform(10, 30), r.uniform(5, 14))
        fill(cr, (0.38, 0.3, 0.22, r.uniform(0.25, 0.55)))
    for i in range(40):
        x, y = r.uniform(220, 772), r.uniform(14, 146)
        cr.move_to(x, y)
        cr.curve_to(x + 8, y + 6, x + 14, y - 4, x + 22, y + 2)
        stroke(cr, (0.3, 0.24, 0.18, 0.7), 1.5)
    cr.restore()
    return opaque_over(p, *centre, [(room.carpet(1), centre)],
                       lambda c: (ellipse(c, 496, 80, 278, 66), c.fill()))


# The glass the dust lies on.
GLASS = (29, 360, 132, 282)


def window_dust(baked=True):
    from . import room
    (wx, wy), (w, h) = room.PIECES["window"]
    p = Picture("Cleaning_window_dust_1.png", w, h)
    # The dust picture sits 10 units left of the window, so draw it 10 units to the right.
    cr = p.design(wx - 10, wy)
    cr.save()
    cr.rectangle(*GLASS)
    cr.clip()
    cr.rectangle(*GLASS)
    fill(cr, (0.55, 0.45, 0.32, 0.55))
    r = Rand(9)
    for i in range(45):
        ellipse(cr, r.uniform(29, 161), r.uniform(360, 642), r.uniform(8, 26), r.uniform(6, 18))
        fill(cr, (0.42, 0.33, 0.22, r.uniform(0.2, 0.5)))
    for i in range(12):
        x = r.uniform(35, 155)
        cr.move_to(x, 642)
        cr.curve_to(x + 4, 560, x - 4, 480, x + 2, r.uniform(380, 560))
        stroke(cr, (0.35, 0.28, 0.2, 0.35), 3)
    cr.restore()
    if not baked:
        return p
    return opaque_over(p, wx - 10, wy, [(room.window(), (wx, wy))], lambda c: (c.rectangle(*GLASS), c.fill()))


def foam():
    from . import room
    (wx, wy), (w, h) = room.PIECES["window"]
    p = Picture("FoamDirt.png", w, h)
    cr = p.design(wx, wy)
    r = Rand(13)
    bubbles = [(r.uniform(34, 156), r.uniform(366, 636), r.uniform(6, 17)) for i in range(70)]
    for x, y, s in bubbles:
        ellipse(cr, x, y, s, s)
        fill_stroke(cr, (1, 1, 1, 0.8), (0.6, 0.8, 0.95, 0.9), 1.5)
        ellipse(cr, x - s * 0.35, y + s * 0.35, s * 0.25, s * 0.25)
        fill(cr, (1, 1, 1, 1))

    def footprint(c):
        for x, y, s in bubbles:
            ellipse(c, x, y, s + 0.75, s + 0.75)
        c.fill()
    # The foam lies on the dusty window (and a bubble may reach over the frame onto the wall).
    under = [(room.wall(1), room.PIECES["wall"][0]), (room.window(), (wx, wy)),
             (window_dust(baked=False), (wx - 10, wy))]
    return opaque_over(p, wx, wy, under, footprint)


# ---------------------------------------------------------------- dustbin

BIN = rgb("#4cb8a0")


# The bin is drawn a tenth smaller than its pictures, about their centre, lid included.
BIN_SCALE = 0.9


def bin_space(p):
    cr = p.design(130, -30)
    cr.translate(130, -30)
    cr.scale(BIN_SCALE, BIN_SCALE)
    cr.translate(-130, 30)
    return cr


def dustbin():
    out = []
    # Back and front share a picture centred at (130, -30); the opening is an ellipse at y = 62.
    back = Picture("Cleaning_Dustbin_Back.png", 170, 200)
    cr = bin_space(back)
    ellipse(cr, 130, 62, 74, 14)
    fill(cr, darker(BIN, 0.55))
    # The inside of the back wall, up to the far half of the rim.
    cr.move_to(56, 62)
    cr.line_to(68, -130)
    cr.line_to(192, -130)
    cr.line_to(204, 62)
    cr.save()
    cr.translate(130, 62)
    cr.scale(1, 14 / 74.0)
    cr.arc(0, 0, 74, 0, math.pi)
    cr.restore()
    cr.close_path()
    fill(cr, darker(BIN, 0.45))
    out.append(back)

    front = Picture("Cleaning_Dustbin_Front.png", 170, 200)
    cr = bin_space(front)
    # front wall: from the rim's front edge down
    cr.move_to(56, 62)
    cr.curve_to(56, 48, 204, 48, 204, 62)
    cr.line_to(192, -130)
    cr.line_to(68, -130)
    cr.close_path()
    fill_stroke(cr, BIN, darker(BIN, 0.4), 3)
    for x in (90, 130, 170):
        cr.move_to(x, 40)
        cr.line_to(x + (x - 130) * 0.06, -120)
        stroke(cr, darker(BIN, 0.15), 6)
    # a friendly badge on the bin
    ellipse(cr, 130, 22, 20, 20)
    fill(cr, WHITE)
    heart(cr, 130, 23, 11)
    fill(cr, rgb("#ff6f9c"))
    ellipse(cr, 130, 60, 76, 9)
    stroke(cr, darker(BIN, 0.45), 5)
    out.append(front)

    cover = Picture("Cleaning_Dustbin_Cover.png", 170, 44)
    cr = cover.local()
    cr.scale(BIN_SCALE, BIN_SCALE)
    ellipse(cr, 0, -6, 80, 13)
    fill_stroke(cr, lighter(BIN, 0.15), darker(BIN, 0.4), 3)
    cr.move_to(-80, -6)
    cr.curve_to(-70, 10, 70, 10, 80, -6)
    fill_stroke(cr, lighter(BIN, 0.25), darker(BIN, 0.4), 3)
    rrect(cr, -16, 4, 32, 12, 6)
    fill_stroke(cr, darker(BIN, 0.2), darker(BIN, 0.5), 2)
    out.append(cover)

    ind = Picture("Cleaning_Dustbin_Indication.png", 130, 64)
    cr = ind.local()
    ellipse(cr, 0, 0, 60, 26)
    fill(cr, (1.0, 1.0, 0.6, 0.28))
    cr.set_dash([8, 6])
    ellipse(cr, 0, 0, 60, 26)
    stroke(cr, (1.0, 0.9, 0.2, 0.9), 3)
    cr.set_dash([])
    poly(cr, [(-10, 18), (10, 18), (10, 6), (18, 6), (0, -10), (-18, 6), (-10, 6)])
    fill(cr, (1.0, 0.85, 0.2, 0.9))
    out.append(ind)
    return out


def all_pictures():
    out = props() + hidden_objects() + rubbish()
    for k in range(1, 12):
        out += [balloon(k), balloon_pop(k)]
    out += [spider_web(1), spider_web(2), carpet_dust(), window_dust(), foam()]
    out += dustbin()
    return out
