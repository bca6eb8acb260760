"""Drawing helpers shared by every picture description: surfaces, colours, shapes, text."""
import math

import cairo

FONT = "DejaVu Sans"


def rgb(hexstr, a=1.0):
    """'#rrggbb' -> (r, g, b, a) floats."""
    h = hexstr.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def lighter(c, t=0.35):
    return mix(c, (1, 1, 1, c[3]), t)


def darker(c, t=0.3):
    return mix(c, (0, 0, 0, c[3]), t)


class Picture:
    """An ARGB picture with a cairo context in pixel space (y down)."""

    def __init__(self, name, w, h):
        self.name = name
        self.w, self.h = int(w), int(h)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w, self.h)
        self.cr = cairo.Context(self.surface)
        self.cr.set_line_join(cairo.LINE_JOIN_ROUND)
        self.cr.set_line_cap(cairo.LINE_CAP_ROUND)

    def design(self, cx, cy):
        """Switch to design coordinates (y up) for a picture whose centre sits at (cx, cy)."""
        self.cr.identity_matrix()
        self.cr.translate(self.w / 2.0 - cx, self.h / 2.0 + cy)
        self.cr.scale(1, -1)
        return self.cr

    def local(self):
        """Pixel space with the origin at the picture's centre, y up."""
        self.cr.identity_matrix()
        self.cr.translate(self.w / 2.0, self.h / 2.0)
        self.cr.scale(1, -1)
        return self.cr

    def pixels(self):
        self.cr.identity_matrix()
        return self.cr


def fill(cr, color, keep=False):
    cr.set_source_rgba(*color)
    cr.fill_preserve() if keep else cr.fill()


def stroke(cr, color, width, keep=False):
    cr.set_source_rgba(*color)
    cr.set_line_width(width)
    cr.stroke_preserve() if keep else cr.stroke()


def fill_stroke(cr, color, outline, width):
    fill(cr, color, keep=True)
    stroke(cr, outline, width)


def rrect(cr, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def ellipse(cr, cx, cy, rx, ry):
    cr.save()
    cr.translate(cx, cy)
    cr.scale(max(rx, 0.01), max(ry, 0.01))
    cr.new_sub_path()
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()


def poly(cr, pts, close=True):
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    if close:
        cr.close_path()


def star(cr, cx, cy, r_out, r_in, n=5, rot=0.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi / 2 + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    poly(cr, pts)


def heart(cr, cx, cy, s):
    """A heart of width about 2s, point downwards in y-up space."""
    cr.move_to(cx, cy - s)
    cr.curve_to(cx - 1.6 * s, cy + 0.1 * s, cx - 0.9 * s, cy + 1.2 * s, cx, cy + 0.5 * s)
    cr.curve_to(cx + 0.9 * s, cy + 1.2 * s, cx + 1.6 * s, cy + 0.1 * s, cx, cy - s)
    cr.close_path()


def flower(cr, cx, cy, r, petal, centre, n=5):
    for i in range(n):
        a = i * 2 * math.pi / n
        ellipse(cr, cx + r * 0.6 * math.cos(a), cy + r * 0.6 * math.sin(a), r * 0.45, r * 0.45)
        fill(cr, petal)
    ellipse(cr, cx, cy, r * 0.35, r * 0.35)
    fill(cr, centre)


def vgradient(cr, y0, y1, c0, c1):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *c0)
    g.add_color_stop_rgba(1, *c1)
    cr.set_source(g)


def text(cr, s, x, y, size, color, outline=None, outline_w=0.0, bold=True, flip=False, anchor="c",
         max_w=None):
    """Draw s centred on (x, y). flip=True when the context is y-up."""
    cr.save()
    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    ext = cr.text_extents(s)
    if max_w and ext.width > max_w:
        cr.set_font_size(size * max_w / ext.width)
        ext = cr.text_extents(s)
    cr.translate(x, y)
    if flip:
        cr.scale(1, -1)
    dx = -ext.x_bearing - ext.width / 2.0 if anchor == "c" else -ext.x_bearing
    dy = -ext.y_bearing - ext.height / 2.0
    cr.move_to(dx, dy)
    cr.text_path(s)
    if outline:
        stroke(cr, outline, outline_w, keep=True)
    fill(cr, color)
    cr.restore()


def shadow_ellipse(cr, cx, cy, rx, ry, alpha=0.3):
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    g.add_color_stop_rgba(0, 0, 0, 0, alpha)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    cr.save()
    cr.translate(cx, cy)
    cr.scale(rx, ry)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.set_source(g)
    cr.fill()
    cr.restore()


class Rand:
    """A small fixed-seed generator so that scattered details come out the same every build."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        x = self.s
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.s = x & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()


# The palette of the room, shared so that pieces match.
PINK = rgb("#f7a8c8")
ROSE = rgb("#e05a8a")
LILAC = rgb("#c9a7e8")
MINT = rgb("#a8e6cf")
SKY = rgb("#9fd8f5")
LEMON = rgb("#fff1a0")
PEACH = rgb("#ffcfa8")
WOOD = rgb("#c98a4b")
WHITE = (1, 1, 1, 1)
INK = rgb("#4a3040")
GOLD = rgb("#f5c542")
RED = rgb("#e8413c")
BLUE = rgb("#3c8de8")
GREEN = rgb("#4cc25a")
PURPLE = rgb("#9b59d0")
ORANGE = rgb("#f59a2e")
TEAL = rgb("#2ec4b6")
GREY = rgb("#8a8a8a")
