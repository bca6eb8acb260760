"""Everything that is not part of the room: tools and hint icons, instruction panels and their
word pictures, the level panels and buttons, the main screen, popups, splash and loading screens,
the language buttons, the transition picture and the particle textures."""
import math

import cairo

from . import data, room
from .common import (Picture, Rand, rgb, mix, lighter, darker, fill, stroke, fill_stroke, rrect,
                     ellipse, poly, star, heart, flower, vgradient, text, fit_into, shadow_ellipse,
                     WHITE,
                     INK, GOLD, WOOD, PINK, ROSE, LILAC, MINT, SKY, LEMON, PEACH, RED, BLUE,
                     GREEN, PURPLE, ORANGE, TEAL, GREY)

# ---------------------------------------------------------------- tools (y up, picture centre 0,0)


def glove(cr):
    """Rubber glove, fingers pointing down to the left where it grabs."""
    yellow = rgb("#ffd23f")
    edge = darker(yellow, 0.45)
    cr.save()
    cr.rotate(math.radians(145))
    rrect(cr, -26, -48, 52, 20, 8)
    fill_stroke(cr, rgb("#ff8fb8"), darker(ROSE, 0.3), 2.5)
    rrect(cr, -28, -32, 56, 48, 18)
    fill_stroke(cr, yellow, edge, 2.5)
    for i, (x, l) in enumerate(((-19, 34), (-6, 42), (7, 40), (19, 32))):
        rrect(cr, x - 6, 6, 12, l, 6)
        fill_stroke(cr, yellow, edge, 2.5)
    cr.save()
    cr.translate(-28, -8)
    cr.rotate(0.7)
    rrect(cr, -6, 0, 12, 28, 6)
    fill_stroke(cr, yellow, edge, 2.5)
    cr.restore()
    cr.restore()


def broom(cr):
    cr.move_to(0, 135)
    cr.line_to(0, -62)
    stroke(cr, darker(WOOD, 0.35), 11)
    cr.move_to(0, 135)
    cr.line_to(0, -62)
    stroke(cr, WOOD, 7)
    rrect(cr, -22, -74, 44, 16, 5)
    fill_stroke(cr, RED, darker(RED, 0.35), 2)
    poly(cr, [(-22, -70), (22, -70), (48, -136), (-48, -136)])
    fill_stroke(cr, rgb("#f2cf6b"), rgb("#a07a20"), 2.5)
    for x in range(-40, 44, 8):
        cr.move_to(x * 0.45, -74)
        cr.line_to(x, -134)
        stroke(cr, rgb("#c99b30"), 1.5)


def spray_bottle(cr):
    blue = rgb("#5ab8f0")
    rrect(cr, -30, -78, 60, 82, 14)
    fill_stroke(cr, (0.6, 0.85, 1.0, 0.95), darker(blue, 0.35), 2.5)
    rrect(cr, -30, -78, 60, 40, 14)
    fill(cr, (0.35, 0.7, 0.95, 0.8))
    rrect(cr, -18, -58, 36, 30, 5)
    fill(cr, WHITE)
    star(cr, 0, -43, 10, 4)
    fill(cr, blue)
    cr.rectangle(-10, 4, 20, 12)
    fill_stroke(cr, WHITE, darker(blue, 0.35), 2)
    # trigger head with the nozzle pointing left
    poly(cr, [(-46, 30), (-46, 16), (-10, 16), (20, 14), (26, 36), (-10, 40)])
    fill_stroke(cr, RED, darker(RED, 0.35), 2.5)
    poly(cr, [(6, 14), (16, -12), (24, -10), (18, 16)])
    fill_stroke(cr, RED, darker(RED, 0.35), 2.5)
    rrect(cr, -56, 18, 12, 10, 3)
    fill_stroke(cr, darker(RED, 0.2), darker(RED, 0.45), 2)


def wiper(cr):
    # rubber blade at the bottom, handle upwards
    rrect(cr, -74, -58, 148, 12, 5)
    fill_stroke(cr, INK, INK, 1)
    rrect(cr, -70, -48, 140, 16, 5)
    fill_stroke(cr, BLUE, darker(BLUE, 0.35), 2.5)
    cr.move_to(0, -32)
    cr.line_to(0, 66)
    stroke(cr, darker(ORANGE, 0.35), 12)
    cr.move_to(0, -32)
    cr.line_to(0, 66)
    stroke(cr, ORANGE, 8)


def duster(cr):
    cr.move_to(0, -120)
    cr.line_to(40, 62)
    stroke(cr, darker(PURPLE, 0.3), 11)
    cr.move_to(0, -120)
    cr.line_to(40, 62)
    stroke(cr, LILAC, 7)
    r = Rand(3)
    for i in range(16):
        a = -0.2 + i * 0.42
        x, y = 52 + 30 * math.cos(a), 100 + 24 * math.sin(a)
        cr.save()
        cr.translate(x, y)
        cr.rotate(a)
        ellipse(cr, 0, 0, 24, 10)
        c = [PINK, LILAC, SKY, LEMON][i % 4]
        fill_stroke(cr, c, darker(c, 0.25), 1.5)
        cr.restore()
    ellipse(cr, 52, 100, 20, 18)
    fill(cr, lighter(PINK, 0.3))


def tap_hand(cr):
    """A pointing hand, for the balloon task."""
    skin = rgb("#ffd7b8")
    edge = darker(skin, 0.45)
    rrect(cr, -24, -40, 48, 44, 16)
    fill_stroke(cr, skin, edge, 2.5)
    rrect(cr, -8, -4, 16, 46, 8)
    fill_stroke(cr, skin, edge, 2.5)
    for x in (-20, 16):
        ellipse(cr, x, 0, 8, 8)
        fill_stroke(cr, skin, edge, 2)
    for a in (0.4, 1.2, 2.0):
        cr.move_to(14 * math.cos(a), 48 + 14 * math.sin(a))
        cr.line_to(24 * math.cos(a), 48 + 24 * math.sin(a))
        stroke(cr, ORANGE, 3)


TOOLS = {
    # name: (Use_ picture size, drawing)
    "hand": ((120, 130), glove),
    "broom": ((120, 280), broom),
    "spray": ((120, 160), spray_bottle),
    "wiper": ((160, 140), wiper),
    "dusting": ((200, 260), duster),
}


# The tools are drawn a little smaller than their pictures so that nothing reaches the edge.
USE_SCALE = {"dusting": 0.82}


def draw_fitted(cr, draw, size, box, rotate=0.0):
    """Draw a tool (designed at its Use_ size) scaled into a square box."""
    w, h = size
    s = box / float(max(w, h))
    cr.save()
    cr.rotate(rotate)
    cr.scale(s, s)
    draw(cr)
    cr.restore()


def tools():
    out = []
    for name, (size, draw) in TOOLS.items():
        p = Picture("Cleaning_Use_%s.png" % name, *size)
        cr = p.local()
        cr.scale(USE_SCALE.get(name, 0.9), USE_SCALE.get(name, 0.9))
        draw(cr)
        out.append(p)
    icons = {"Hand": "hand", "Broom": "broom", "Spray": "spray", "wiper": "wiper",
             "dusting": "dusting"}
    for icon, name in icons.items():
        size, draw = TOOLS[name]
        p = Picture("Cleaning_Hint_%s.png" % icon, 100, 100)
        cr = p.local()
        ellipse(cr, 0, 0, 47, 47)
        fill_stroke(cr, lighter(LEMON, 0.5), GOLD, 3)
        draw_fitted(cr, draw, size, 84 if name in ("broom", "dusting") else 80,
                    -0.5 if name == "broom" else 0.0)
        out.append(p)
    p = Picture("Cleaning_Hint_panel.png", 130, 130)
    cr = p.local()
    star(cr, 0, 0, 62, 50, n=12)
    fill_stroke(cr, rgb("#ff9cc6"), darker(ROSE, 0.3), 3)
    ellipse(cr, 0, 0, 52, 52)
    fill_stroke(cr, WHITE, darker(ROSE, 0.2), 2)
    out.append(p)
    return out


# ---------------------------------------------------------------- instruction panels and words

def panel_shape(cr, w, h, color, edge):
    rrect(cr, 4, 4, w - 8, h - 8, 26)
    fill_stroke(cr, color, edge, 4)
    rrect(cr, 12, 12, w - 24, h - 24, 20)
    cr.set_dash([10, 7])
    stroke(cr, lighter(edge, 0.4), 2)
    cr.set_dash([])


def text_panels():
    p = Picture("Cleaning_Text_panel.png", 600, 110)
    panel_shape(p.pixels(), 600, 110, rgb("#fff8e8"), rgb("#e58bb0"))
    # The well-done message stands 335 in from the panel's left edge, at the panel's centre:
    # a ribbon drawn close around it, its ends folded back, keeps low on the stage in front
    # of the girls' feet, clear of their faces.
    q = Picture("Decoration_Text_panel.png", 670, 110)
    cr = q.local()
    ribbon, fold, edge = rgb("#ff6f9c"), rgb("#d9437a"), rgb("#9b2c5c")
    for side in (-1, 1):
        x = side * 150
        poly(cr, [(x, 14), (x + side * 44, 14), (x + side * 30, -8), (x + side * 44, -30), (x, -30)])
        fill_stroke(cr, fold, edge, 2.5)
    rrect(cr, -150, -25, 300, 50, 12)
    fill_stroke(cr, ribbon, edge, 3)
    rrect(cr, -140, -17, 280, 34, 9)
    fill_stroke(cr, rgb("#fff8e8"), lighter(edge, 0.3), 1.5)
    return [p, q]


def word_picture(name, w, h, word, draw_icon, icon_size=None, icon_rot=0.0):
    """A small picture of the thing with its word underneath (or beside it when wide)."""
    p = Picture(name, w, h)
    cr = p.local()
    rrect(cr, -w / 2.0 + 2, -h / 2.0 + 2, w - 4, h - 4, 10)
    fill_stroke(cr, rgb("#ffffff"), rgb("#f2a7c5"), 2)
    wide = w > 100
    if wide:
        cr.save()
        cr.translate(-w / 2.0 + 28, 0)
        draw_icon(cr, 44)
        cr.restore()
        text(cr, word, 22, 0, 19, ROSE, flip=True, max_w=w - 62)
    else:
        cr.save()
        cr.translate(0, 7)
        draw_icon(cr, 30)
        cr.restore()
        text(cr, word, 0, -h / 2.0 + 9, 12, ROSE, flip=True, max_w=w - 6)
    return p


def tool_icon(name, rot=0.0):
    size, draw = TOOLS[name]

    def icon(cr, box):
        draw_fitted(cr, draw, size, box * (1.25 if name in ("broom", "dusting") else 1.0), rot)
    return icon


def box_icon(draw, extent=100.0):
    def icon(cr, box):
        cr.save()
        cr.scale(box / extent, box / extent)
        draw(cr)
        cr.restore()
    return icon


def room_icon(picture, crop):
    """An icon cut from a room picture (crop in the picture's pixels)."""
    def icon(cr, box):
        x, y, w, h = crop
        s = box / float(max(w, h))
        cr.save()
        cr.scale(s, -s)
        cr.set_source_surface(picture.surface, -x - w / 2.0, -y - h / 2.0)
        cr.rectangle(-w / 2.0, -h / 2.0, w, h)
        cr.fill()
        cr.restore()
    return icon


def word_pictures():
    from . import things
    w_dirty = things.window_dust()
    win = room.window()
    # The dusty window and the foamy window as small pictures.
    dusty = Picture("dusty", 160, 310)
    dusty.cr.set_source_surface(win.surface, 0, 0)
    dusty.cr.paint()
    dusty.cr.set_source_surface(w_dirty.surface, -10, 0)
    dusty.cr.paint()
    foamy = Picture("foamy", 160, 310)
    foamy.cr.set_source_surface(dusty.surface, 0, 0)
    foamy.cr.paint()
    foamy.cr.set_source_surface(things.foam().surface, 0, 0)
    foamy.cr.paint()
    carpet = room.carpet(1)
    web = things.spider_web(1)
    rubbish = things.rubbish()[1]
    balloon = things.balloon(1)
    # Each picture sits between two words at fixed places; these widths leave room for the
    # words in the decorative face and in the system font alike.
    small = (40, 56)
    first = (68, 56)
    second = (140, 56)
    entries = [
        ("Cleaning_Text_hand.png", small, "gloves", tool_icon("hand")),
        ("Cleaning_Text_rubbish.png", small, "rubbish", room_icon(rubbish, (0, 0, 64, 64))),
        ("Cleaning_Text_Dustbin.png", small, "dustbin", dustbin_icon),
        ("Cleaning_Text_Broom.png", first, "broom", tool_icon("broom", -0.6)),
        ("Cleaning_Text_spray.png", first, "spray", tool_icon("spray")),
        ("Cleaning_Text_wiper.png", first, "squeegee", tool_icon("wiper")),
        ("Cleaning_Text_dusting.png", first, "duster", tool_icon("dusting", -0.4)),
        ("Cleaning_Text_pop_hand.png", first, "finger", box_icon(tap_hand, 115.0)),
        ("Cleaning_Text_carpet.png", second, "carpet", room_icon(carpet, (10, 5, 560, 140))),
        ("Cleaning_Text_window-dust.png", second, "window", room_icon(dusty, (0, 0, 160, 310))),
        ("Cleaning_Text_window-spray.png", second, "window", room_icon(foamy, (0, 0, 160, 310))),
        ("Cleaning_Text_spider_web.png", second, "webs", room_icon(web, (0, 0, 150, 150))),
        ("Cleaning_Text_Baloon.png", second, "balloons", room_icon(balloon, (0, 0, 70, 112))),
    ]
    return [word_picture(n, s[0], s[1], wd, ic) for n, s, wd, ic in entries]


def dustbin_icon(cr, box):
    s = box / 100.0
    cr.save()
    cr.scale(s, s)
    poly(cr, [(-34, 34), (34, 34), (26, -46), (-26, -46)])
    fill_stroke(cr, rgb("#4cb8a0"), darker(rgb("#4cb8a0"), 0.4), 4)
    rrect(cr, -40, 34, 80, 12, 5)
    fill_stroke(cr, lighter(rgb("#4cb8a0"), 0.2), darker(rgb("#4cb8a0"), 0.4), 3)
    for x in (-14, 0, 14):
        cr.move_to(x, 24)
        cr.line_to(x * 0.8, -36)
        stroke(cr, WHITE, 4)
    cr.restore()


# ---------------------------------------------------------------- buttons and level panels

def round_button(name, size, color, draw_symbol):
    p = Picture(name, size, size)
    cr = p.local()
    r = size / 2.0 - 3
    ellipse(cr, 0, -2, r, r)
    fill(cr, darker(color, 0.35))
    ellipse(cr, 0, 2, r, r - 2)
    fill_stroke(cr, color, darker(color, 0.4), 2.5)
    ellipse(cr, 0, r * 0.35, r * 0.7, r * 0.45)
    fill(cr, (1, 1, 1, 0.25))
    cr.save()
    cr.scale(size / 100.0, size / 100.0)
    draw_symbol(cr)
    cr.restore()
    return p


def sym_menu(cr):
    poly(cr, [(0, 30), (-30, 4), (-20, 4), (-20, -26), (20, -26), (20, 4), (30, 4)])
    fill(cr, WHITE)
    cr.rectangle(-6, -26, 12, 18)
    fill(cr, rgb("#f07aa8"))


def sym_next(cr):
    poly(cr, [(-24, 14), (4, 14), (4, 32), (32, 2), (4, -28), (4, -10), (-24, -10)])
    fill(cr, WHITE)


def sym_replay(cr):
    cr.arc(0, 0, 22, 0.6, 2 * math.pi - 0.2)
    stroke(cr, WHITE, 10)
    poly(cr, [(22, 16), (36, -8), (8, -4)])
    fill(cr, WHITE)


def sym_play(cr):
    poly(cr, [(-16, 28), (-16, -28), (30, 0)])
    fill(cr, WHITE)


def sym_note(on):
    def draw(cr):
        cr.move_to(-10, -20)
        cr.line_to(-10, 26)
        cr.line_to(18, 32)
        cr.line_to(18, -14)
        stroke(cr, WHITE, 6)
        ellipse(cr, -18, -22, 10, 8)
        fill(cr, WHITE)
        ellipse(cr, 10, -16, 10, 8)
        fill(cr, WHITE)
        if not on:
            cr.move_to(-32, 32)
            cr.line_to(32, -32)
            stroke(cr, RED, 8)
    return draw


def sym_voice(on):
    def draw(cr):
        poly(cr, [(-30, 10), (-16, 10), (2, 26), (2, -26), (-16, -10), (-30, -10)])
        fill(cr, WHITE)
        if on:
            for r in (14, 26):
                cr.arc(4, 0, r, -0.8, 0.8)
                stroke(cr, WHITE, 5)
        else:
            cr.move_to(-32, 32)
            cr.line_to(32, -32)
            stroke(cr, RED, 8)
    return draw


def sym_share(cr):
    pts = [(-18, 0), (18, 20), (18, -20)]
    cr.move_to(*pts[1])
    cr.line_to(*pts[0])
    cr.line_to(*pts[2])
    stroke(cr, WHITE, 6)
    for x, y in pts:
        ellipse(cr, x, y, 10, 10)
        fill(cr, WHITE)


def sym_gear(cr):
    for i in range(8):
        cr.save()
        cr.rotate(i * math.pi / 4)
        cr.rectangle(-7, 18, 14, 16)
        fill(cr, WHITE)
        cr.restore()
    ellipse(cr, 0, 0, 24, 24)
    fill(cr, WHITE)
    ellipse(cr, 0, 0, 10, 10)
    fill(cr, rgb("#7d5ad0"))


def sym_close(cr):
    for a in (1, -1):
        cr.move_to(-18, -18 * a)
        cr.line_to(18, 18 * a)
        stroke(cr, WHITE, 9)


def buttons():
    out = [
        round_button("setting_menu.png", 84, rgb("#f07aa8"), sym_menu),
        round_button("setting_next.png", 84, rgb("#5cc96a"), sym_next),
        round_button("setting_replay.png", 84, rgb("#3da5ff"), sym_replay),
        round_button("setting_sound_on.png", 90, rgb("#ffb13d"), sym_note(True)),
        round_button("setting_sound_of.png", 90, rgb("#b0a6b4"), sym_note(False)),
        round_button("MS_vocal-on.png", 90, rgb("#3dc5d8"), sym_voice(True)),
        round_button("MS_vocal-off.png", 90, rgb("#b0a6b4"), sym_voice(False)),
        round_button("MS_share.png", 90, rgb("#5cc96a"), sym_share),
        round_button("MS_setting.png", 90, rgb("#7d5ad0"), sym_gear),
        round_button("MS_play.png", 200, rgb("#ff5e8e"), sym_play),
        round_button("play_portrait.png", 220, rgb("#ff5e8e"), sym_play),
        round_button("PopUp_Close.png", 80, rgb("#e8413c"), sym_close),
    ]
    p = Picture("MS_play_shadow.png", 200, 50)
    shadow_ellipse(p.local(), 0, 0, 96, 22, 0.45)
    out.append(p)
    p = Picture("common_shadow.png", 100, 30)
    shadow_ellipse(p.local(), 0, 0, 48, 13, 0.4)
    out.append(p)
    p = Picture("CloseNormal.png", 40, 40)
    cr = p.local()
    ellipse(cr, 0, 0, 18, 18)
    fill_stroke(cr, rgb("#c8c8d0"), GREY, 2)
    cr.scale(0.5, 0.5)
    sym_close(cr)
    out.append(p)
    p = Picture("White_Dot.png", 32, 32)
    cr = p.local()
    ellipse(cr, 0, 0, 15.5, 15.5)
    fill(cr, WHITE)
    out.append(p)
    # The parent gate's corner ring; a disc grows inside it while the corner is held.
    p = Picture("Gate_Ring.png", 112, 112)
    cr = p.local()
    ellipse(cr, 0, 0, 50, 50)
    stroke(cr, WHITE, 7)
    out.append(p)
    return out


def drawn_bounds(picture):
    """The picture with the box (in its pixels) around everything drawn in it."""
    surface = picture.surface
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = surface.get_data()
    rows = [y for y in range(h) if any(data[y * stride + x * 4 + 3] for x in range(w))]
    cols = [x for x in range(w) if any(data[y * stride + x * 4 + 3] for y in rows)]
    if not rows:
        return picture, (0, 0, w, h)
    return picture, (cols[0], rows[0], cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1)


def wall_icon(cr, box):
    """A wall: striped paper under its white moulding, with a picture hung on it; the floor
    is only a strip at its foot."""
    base, second, _ = room.WALLS[0]
    h = box / 2.0
    cr.save()
    cr.rectangle(-h, -h, box, box)
    fill(cr, base)
    for i in range(-4, 5):
        cr.rectangle(i * 12 - 3, -h, 6, box)
        fill(cr, darker(second, 0.08))
    cr.rectangle(-h, h - 9, box, 9)
    fill(cr, WHITE)
    cr.rectangle(-h, h - 11, box, 2.5)
    fill(cr, darker(second, 0.25))
    # A framed picture makes it read as a wall, not as cloth.
    rrect(cr, -15, -4, 30, 24, 2)
    fill_stroke(cr, rgb("#9ee0ff"), GOLD, 4)
    poly(cr, [(-13, -2), (-3, 10), (5, 2), (9, 6), (13, -2)])
    fill(cr, rgb("#7fd67a"))
    cr.rectangle(-h, -h, box, 14)
    fill(cr, room.FLOORS[0][0])
    cr.rectangle(-h, -h + 14, box, 5)
    fill_stroke(cr, WHITE, darker(second, 0.3), 1.5)
    cr.restore()


def floor_icon(cr, box):
    """A wooden floor going back to the foot of a thin strip of wall."""
    base, second, _ = room.FLOORS[0]
    h = box / 2.0
    top = h - 16
    cr.save()
    cr.rectangle(-h, top, box, 16)
    fill(cr, room.WALLS[1][0])
    cr.rectangle(-h, top, box, 4)
    fill_stroke(cr, WHITE, darker(room.WALLS[1][1], 0.3), 1.5)
    cr.rectangle(-h, -h, box, top + h)
    fill(cr, base)
    # Rows of planks, wider as they come nearer, their joints staggered as in the room.
    y, row, i = top, 4.0, 0
    while y > -h:
        bottom = max(-h, y - row)
        cr.move_to(-h, bottom)
        cr.line_to(h, bottom)
        stroke(cr, darker(second, 0.1), 1.5 + row / 12.0)
        for x in range(-90 + (i * 37) % 62, 90, 62):
            cr.move_to(x * (0.6 + row / 25.0), y)
            cr.line_to(x * (0.6 + row / 25.0), bottom)
            stroke(cr, darker(second, 0.1), 1.5)
        y, row, i = bottom, row * 1.3, i + 1
    vgradient(cr, top, -h, (0, 0, 0, 0.12), (0, 0, 0, 0.0))
    cr.rectangle(-h, -h, box, top + h)
    cr.fill()
    cr.restore()


def level_panels():
    out = []
    p = Picture("HiddenObject_Panel.png", 1000, 120)
    cr = p.pixels()
    panel_shape(cr, 1000, 120, rgb("#fff2f8"), rgb("#c46fa0"))
    out.append(p)
    p = Picture("Decoration_panel.png", 1020, 130)
    panel_shape(p.pixels(), 1020, 130, rgb("#f3ecff"), rgb("#8a63c9"))
    out.append(p)
    # The nine decoration buttons show their piece: the wall and the floor drawn as a corner
    # of the room with that piece in front, the others cut whole from their pictures.
    pieces = [
        wall_icon,
        room_icon(*drawn_bounds(room.castle(1))),
        floor_icon,
        room_icon(*drawn_bounds(room.bed(1))),
        room_icon(*drawn_bounds(room.carpet(1))),
        room_icon(*drawn_bounds(room.table(1))),
        room_icon(*drawn_bounds(room.slide(1))),
        room_icon(*drawn_bounds(room.curtain(1))),
        room_icon(*drawn_bounds(room.computer_table(1))),
    ]
    for k, icon in enumerate(pieces, start=1):
        b = Picture("Decoration_Panel_%d.png" % k, 100, 100)
        cr = b.local()
        rrect(cr, -46, -46, 92, 92, 18)
        fill_stroke(cr, WHITE, rgb("#8a63c9"), 3)
        cr.save()
        rrect(cr, -42, -42, 84, 84, 14)
        cr.clip()
        icon(cr, 80)
        cr.restore()
        ellipse(cr, 34, 34, 12, 12)
        fill_stroke(cr, GOLD, darker(GOLD, 0.4), 2)
        star(cr, 34, 34, 8, 3.5)
        fill(cr, WHITE)
        out.append(b)
    return out


# ---------------------------------------------------------------- screens

def title_art(cr, x, y, size, sub=None):
    """The game's name under a crown, with a line under it when sub is given."""
    w = size * 0.55
    poly(cr, [(x - w, y + size * 0.55), (x - w * 1.1, y + size * 0.95), (x - w * 0.5, y + size * 0.72),
              (x, y + size * 1.05), (x + w * 0.5, y + size * 0.72), (x + w * 1.1, y + size * 0.95),
              (x + w, y + size * 0.55)])
    fill_stroke(cr, GOLD, darker(GOLD, 0.4), 3)
    for cx, cy in ((x - w * 1.1, y + size * 0.95), (x, y + size * 1.05), (x + w * 1.1, y + size * 0.95)):
        ellipse(cr, cx, cy, size * 0.05, size * 0.05)
        fill_stroke(cr, rgb("#ff5e9a"), darker(GOLD, 0.4), 2)
    text(cr, "Brisella", x, y, size, rgb("#ff5e9a"), outline=WHITE, outline_w=size * 0.16,
         flip=True)
    text(cr, "Brisella", x, y, size, rgb("#ff5e9a"), outline=rgb("#9b2c5c"), outline_w=2,
         flip=True)
    if sub:
        text(cr, sub, x, y - size * 0.85, size * 0.4, rgb("#7d4ab0"), outline=WHITE,
             outline_w=5, flip=True)


def title_picture(name, w, h, size, sub=None):
    p = Picture(name, w, h)
    fit_into(p, lambda cr: title_art(cr, 0, 0, size, sub), margin=6)
    return p


def splash_castle(cr, cx, base, s):
    """A fairy-tale castle: a keep with a gate, four towers with pointed roofs and flags."""
    wall, shade, roof = rgb("#f7c6e0"), rgb("#e6a5c8"), rgb("#b77fe0")
    edge = darker(wall, 0.35)

    def tower(x, tw, th, flag):
        cr.rectangle(x - tw / 2, base, tw, th)
        fill_stroke(cr, wall, edge, 2.5)
        cr.rectangle(x + tw * 0.18, base, tw * 0.32, th)
        fill(cr, (shade[0], shade[1], shade[2], 0.5))
        for i in range(3):
            cr.rectangle(x - tw / 2 + i * tw * 0.4, base + th, tw * 0.2, 10 * s)
            fill_stroke(cr, wall, edge, 2)
        poly(cr, [(x - tw / 2 - 10 * s, base + th + 4 * s), (x + tw / 2 + 10 * s, base + th + 4 * s),
                  (x, base + th + tw * 1.25)])
        fill_stroke(cr, roof, darker(roof, 0.35), 2.5)
        tip = base + th + tw * 1.25
        cr.move_to(x, tip)
        cr.line_to(x, tip + 26 * s)
        stroke(cr, INK, 2)
        poly(cr, [(x, tip + 26 * s), (x + 22 * s, tip + 19 * s), (x, tip + 12 * s)])
        fill(cr, flag)
        rrect(cr, x - 8 * s, base + th * 0.55, 16 * s, 28 * s, 8 * s)
        fill_stroke(cr, rgb("#fff3a0"), edge, 2)

    # Back towers, then the keep, then the front towers.
    tower(cx - 120 * s, 64 * s, 225 * s, rgb("#ff5e9a"))
    tower(cx + 120 * s, 64 * s, 225 * s, rgb("#3da5ff"))
    kw, kh = 200 * s, 190 * s
    cr.rectangle(cx - kw / 2, base, kw, kh)
    fill_stroke(cr, lighter(wall, 0.2), edge, 2.5)
    for i in range(7):
        if i % 2 == 0:
            cr.rectangle(cx - kw / 2 + i * kw / 7, base + kh, kw / 7, 14 * s)
            fill_stroke(cr, lighter(wall, 0.2), edge, 2)
    heart(cr, cx, base + kh * 0.72, 16 * s)
    fill(cr, rgb("#ff5e9a"))
    # The gate: an arch with planks.
    cr.move_to(cx - 38 * s, base)
    cr.line_to(cx - 38 * s, base + 70 * s)
    cr.arc_negative(cx, base + 70 * s, 38 * s, math.pi, 0)
    cr.line_to(cx + 38 * s, base)
    cr.close_path()
    fill_stroke(cr, rgb("#9a5ab8"), darker(rgb("#9a5ab8"), 0.4), 2.5)
    for dx in (-13, 13):
        cr.move_to(cx + dx * s, base)
        cr.line_to(cx + dx * s, base + 100 * s)
        stroke(cr, darker(rgb("#9a5ab8"), 0.3), 2)
    tower(cx - 190 * s, 80 * s, 200 * s, GOLD)
    tower(cx + 190 * s, 80 * s, 200 * s, GOLD)


def dreamy_background(name, w, h, seed, with_castle=True):
    p = Picture(name, w, h, bleed="lrtb")
    cr = p.pixels()
    vgradient(cr, 0, h, rgb("#ffd9ec"), rgb("#c9e9ff"))
    cr.rectangle(0, 0, w, h)
    cr.fill()
    cr = p.local()
    cr.save()
    for i in range(16):
        a0 = i * math.pi / 8
        cr.move_to(0, h * 0.2)
        cr.arc(0, h * 0.2, max(w, h), a0, a0 + math.pi / 16)
        cr.close_path()
        fill(cr, (1, 1, 1, 0.18))
    cr.restore()
    r = Rand(seed)
    for i in range(40):
        star(cr, r.uniform(-w / 2, w / 2), r.uniform(-h / 2, h / 2), r.uniform(4, 10), 2,
             rot=r.uniform(0, 1))
        fill(cr, (1, 1, 1, 0.8))
    if with_castle:
        splash_castle(cr, 0, -h / 2.0 + h * 0.2, min(w, h) / 768.0 * 1.05)
    cr.move_to(-w / 2, -h / 2)
    cr.line_to(-w / 2, -h / 2 + h * 0.2)
    cr.curve_to(-w * 0.2, -h / 2 + h * 0.3, w * 0.2, -h / 2 + h * 0.12, w / 2, -h / 2 + h * 0.24)
    cr.line_to(w / 2, -h / 2)
    cr.close_path()
    fill(cr, rgb("#a8e6a0"))
    for i in range(14):
        flower(cr, r.uniform(-w / 2, w / 2), r.uniform(-h / 2 + 10, -h / 2 + h * 0.15), 12,
               [PINK, LEMON, LILAC, WHITE][i % 4], ORANGE)
    return p


# The chooser's buttons in order: the code written large, the language's own name under it.
LANGUAGES = [("ZH", data.ZH), ("FR", data.FR), ("DE", data.DE), ("ES", data.ES), ("RU", data.RU),
             ("KO", data.KO), ("JA", data.JA), ("NL", data.NL), ("AR", data.AR), ("HI", data.HI),
             ("EN", data.ENGLISH)]

# The title pictures by the names the chooser loads ("Engilsi" is the game's own spelling).
TITLES = [("Chinese(Simplified)", data.ZH), ("Engilsi", data.ENGLISH), ("French", data.FR),
          ("German", data.DE), ("Spanish", data.ES), ("Dutch", data.NL), ("Russian", data.RU),
          ("Korean", data.KO), ("Japanese", data.JA), ("Arabic", data.AR), ("Hindi", data.HI)]


def screens():
    out = []
    p = dreamy_background("MS_bg.png", 1024, 768, 1)
    out.append(p)
    out.append(title_picture("MS_Title13.png", 560, 230, 120))
    p = dreamy_background("splash_abc_landscape.png", 1024, 768, 2)
    title_art(p.local(), 0, 250, 110, "Tidy up the princess's room!")
    out.append(p)
    p = dreamy_background("splash_abc_portarit.png", 768, 1024, 3)
    title_art(p.local(), 0, 330, 100, "Tidy up the princess's room!")
    out.append(p)
    p = dreamy_background("Loading_Bgipad.png", 1024, 768, 4, with_castle=False)
    out.append(p)
    p = Picture("Loading_Loading.png", 100, 100)
    cr = p.local()
    for i in range(12):
        a = i * math.pi / 6
        ellipse(cr, 36 * math.cos(a), 36 * math.sin(a), 4 + i * 0.6, 4 + i * 0.6)
        fill(cr, mix(rgb("#ffd0e4"), rgb("#e0407a"), i / 11.0))
    out.append(p)
    for file_part, language in TITLES:
        out.append(title_picture("Title_%s.png" % file_part, 600, 200, 110,
                                 data.LANGUAGE_NAMES[language]))

    # Popups.
    out.append(well_done_popup())
    p = Picture("PopUp_Box.png", 540, 640)
    cr = p.pixels()
    rrect(cr, 10, 10, 520, 620, 30)
    fill_stroke(cr, (1, 1, 1, 0.55), rgb("#b48fe8"), 6)
    out.append(p)
    p = Picture("EP_Transparent_Bg.png", 1024, 768, bleed="lrtb")
    cr = p.pixels()
    cr.rectangle(0, 0, 1024, 768)
    fill(cr, (0.1, 0.02, 0.08, 0.6))
    out.append(p)
    p = Picture("EP_TextBack.png", 700, 300)
    panel_shape(p.pixels(), 700, 300, rgb("#fff8e8"), rgb("#e58bb0"))
    out.append(p)
    for name, word, color in (("EP_NO.png", "NO", rgb("#e8413c")),
                              ("EP_YES.png", "YES", rgb("#4cc25a"))):
        p = Picture(name, 170, 90)
        cr = p.pixels()
        rrect(cr, 4, 8, 162, 78, 30)
        fill(cr, darker(color, 0.35))
        rrect(cr, 4, 4, 162, 76, 30)
        fill_stroke(cr, color, darker(color, 0.4), 3)
        text(cr, word, 85, 42, 40, WHITE, outline=darker(color, 0.45), outline_w=3)
        out.append(p)
    palette = [RED, BLUE, ORANGE, GOLD, rgb("#3c6fd0"), TEAL, ROSE, ORANGE, GREEN,
               rgb("#ff9933"), PURPLE]
    for k, (code, language) in enumerate(LANGUAGES):
        name = data.LANGUAGE_NAMES[language]
        p = Picture("Language_%d.png" % k, 240, 240)
        cr = p.local()
        c = palette[k]
        ellipse(cr, 0, -4, 112, 112)
        fill(cr, darker(c, 0.35))
        ellipse(cr, 0, 2, 110, 110)
        fill_stroke(cr, c, darker(c, 0.4), 4)
        ellipse(cr, 0, 2, 92, 92)
        fill(cr, (1, 1, 1, 0.2))
        text(cr, code, 0, 24, 76, WHITE, outline=darker(c, 0.5), outline_w=4, flip=True)
        text(cr, name, 0, -48, 30, WHITE, outline=darker(c, 0.5), outline_w=3, flip=True,
             max_w=170)
        out.append(p)

    # The round-fade transition: black with a small soft hole that opens to the whole window.
    p = Picture("FxTransitionRoundFade.png", 1100, 840, bleed="lrtb")
    cr = p.pixels()
    g = cairo.RadialGradient(550, 420, 34, 550, 420, 44)
    g.add_color_stop_rgba(0, 0, 0, 0, 0)
    g.add_color_stop_rgba(1, 0, 0, 0, 1)
    cr.set_source(g)
    cr.paint()
    out.append(p)
    return out

# The well-done popup lies at the screen's centre with the three girls standing at its foot and
# the level's button right of them (the level frame places them), so the picture is drawn in
# screen coordinates: a stage runs along its foot for the girls to stand on, a pedestal holds
# the button, and curtains, bunting and a rainbow fill the space over their heads. The
# language chooser stretches the same picture behind its box of buttons.
POPUP_W, POPUP_H = 740, 768
POPUP_LEFT, POPUP_RIGHT, POPUP_TOP = 512 - 362, 512 + 362, 744
BUTTON_SPOT = (835, 150)  # where the levels put their button (84 across)


def well_done_popup():
    p = Picture("Complete_PopupBg.png", POPUP_W, POPUP_H, bleed="b")
    cr = p.design(512, 384)
    left, right, top = POPUP_LEFT, POPUP_RIGHT, POPUP_TOP
    # The frame, open at the foot where the stage runs out of the screen.
    rrect(cr, left, -60, right - left, top + 60, 48)
    vgradient(cr, top, 0, rgb("#fff4fa"), rgb("#ffd6ea"))
    cr.fill_preserve()
    stroke(cr, rgb("#e05a8a"), 8)
    rrect(cr, left + 16, -60, right - left - 32, top + 44, 36)
    cr.set_dash([14, 10])
    stroke(cr, rgb("#f7a8c8"), 4)
    cr.set_dash([])
    cr.save()
    rrect(cr, left + 4, -60, right - left - 8, top + 56, 44)
    cr.clip()
    # A rainbow over the girls' heads.
    for i, c in enumerate(("#ff9aa2", "#ffc48a", "#fff09a", "#b5eaa0", "#a0d8f0", "#c9b0f0")):
        cr.arc(512, 300, 300 - i * 16, 0, math.pi)
        stroke(cr, rgb(c, 0.75), 16)
    for cx in (512 - 260, 512 + 260):
        for dx, dy, rr in ((-34, 0, 26), (0, 12, 34), (34, 0, 26), (0, -8, 30)):
            ellipse(cr, cx + dx, 300 + dy, rr, rr * 0.8)
            fill(cr, WHITE)
    # Twinkles and hearts in the sky around it.
    r = Rand(27)
    for i in range(22):
        x, y = r.uniform(left + 40, right - 40), r.uniform(420, 640)
        if abs(x - 512) < 80 and y > 560:
            continue
        if i % 3:
            star(cr, x, y, r.uniform(7, 13), 3.5, rot=r.uniform(0, 1))
            fill(cr, rgb("#ffd23f", 0.9) if i % 2 else rgb("#ffffff", 0.95))
        else:
            heart(cr, x, y, r.uniform(7, 10))
            fill(cr, rgb("#ff8fb8", 0.85))
    # The stage: boards going back from the screen's foot, a lip at the front.
    poly(cr, [(left, 0), (right, 0), (right - 60, 104), (left + 60, 104)])
    fill_stroke(cr, rgb("#f4b8d2"), rgb("#c86a98"), 3)
    for i in range(1, 12):
        t = i / 12.0
        xf, xb = left + (right - left) * t, left + 60 + (right - left - 120) * t
        cr.move_to(xf, 0)
        cr.line_to(xb, 104)
        stroke(cr, rgb("#e59abd"), 2)
    for y in (36, 74):
        inset = 60 * y / 104.0
        cr.move_to(left + inset, y)
        cr.line_to(right - inset, y)
        stroke(cr, rgb("#e59abd"), 1.5)
    cr.rectangle(left, 0, right - left, 10)
    fill(cr, rgb("#d97aa6"))
    # Curtains drawn back to the sides, tied up high so that the stage stays clear.
    for side in (-1, 1):
        edge_x = left if side < 0 else right
        inner = edge_x - side * 120
        cr.move_to(edge_x, top)
        cr.line_to(inner, top)
        cr.curve_to(inner - side * 10, 560, edge_x - side * 40, 470, edge_x - side * 36, 400)
        cr.curve_to(edge_x - side * 46, 340, edge_x - side * 30, 280, edge_x - side * 16, 230)
        cr.line_to(edge_x, 230)
        cr.close_path()
        fill_stroke(cr, rgb("#e8548a"), darker(rgb("#e8548a"), 0.35), 3)
        for k in range(1, 4):
            cr.move_to(edge_x - side * 28 * k, top - 10)
            cr.curve_to(edge_x - side * 30 * k, 560, edge_x - side * 10 * k, 470, edge_x - side * 12 * k, 400)
            stroke(cr, darker(rgb("#e8548a"), 0.2), 2)
        ellipse(cr, edge_x - side * 38, 400, 16, 9)
        fill_stroke(cr, GOLD, darker(GOLD, 0.4), 2)
    # The valance along the top, and bunting under it.
    cr.rectangle(left, top - 40, right - left, 60)
    fill(cr, rgb("#d9437a"))
    for i in range(13):
        x = left + (i + 0.5) * (right - left) / 13.0
        cr.arc(x, top - 40, (right - left) / 26.0, math.pi, 2 * math.pi)
        fill(cr, rgb("#d9437a"))
    flags = ["#ff5e8e", "#ffd23f", "#5cc96a", "#3da5ff", "#b06cf0"]
    cr.move_to(left + 120, top - 70)
    cr.curve_to(400, top - 130, 624, top - 130, right - 120, top - 70)
    stroke(cr, rgb("#9b2c5c"), 2)
    for i in range(11):
        t = (i + 0.5) / 11.0
        x = left + 120 + (right - left - 240) * t
        y = top - 70 - 45 * math.sin(math.pi * t)
        poly(cr, [(x - 14, y + 2), (x + 14, y + 2), (x, y - 26)])
        fill_stroke(cr, rgb(flags[i % len(flags)]), WHITE, 1.5)
    # The button's own place: a round pedestal on the stage, under where it stands.
    bx, by = BUTTON_SPOT
    cr.rectangle(bx - 38, by - 86, 76, 44)
    fill(cr, rgb("#b48fe8"))
    ellipse(cr, bx, by - 86, 38, 10)
    fill(cr, rgb("#9a72d6"))
    ellipse(cr, bx, by - 42, 38, 10)
    fill_stroke(cr, rgb("#d9c6ff"), rgb("#7d5ad0"), 2.5)
    cr.move_to(bx - 38, by - 86)
    cr.line_to(bx - 38, by - 42)
    cr.move_to(bx + 38, by - 86)
    cr.line_to(bx + 38, by - 42)
    stroke(cr, rgb("#7d5ad0"), 2.5)
    star(cr, bx, by - 66, 9, 4)
    fill(cr, GOLD)
    cr.restore()
    # Two stars at the top corners, clear of everything placed on the popup.
    for x in (left + 34, right - 34):
        star(cr, x, top - 34 - 40, 20, 9)
        fill_stroke(cr, GOLD, darker(GOLD, 0.4), 2)
    return p


def particle_textures():
    out = []
    p = Picture("Particle_Star.png", 32, 32)
    cr = p.local()
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 16)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    star(cr, 0, 0, 15, 5, n=4)
    cr.set_source(g)
    cr.fill()
    out.append(p)
    p = Picture("Particle_Confetti.png", 32, 32)
    cr = p.local()
    star(cr, 0, 0, 15, 6.5)
    fill(cr, WHITE)
    out.append(p)
    p = Picture("Particle_Mist.png", 32, 32)
    cr = p.local()
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 16)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    cr.arc(0, 0, 16, 0, 2 * math.pi)
    cr.set_source(g)
    cr.fill()
    out.append(p)
    return out


def all_pictures():
    return (tools() + text_panels() + word_pictures() + buttons() + level_panels() + screens()
            + particle_textures())
