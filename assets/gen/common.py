"""Drawing helpers shared by every picture description: surfaces, colours, shapes, text."""
import math

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

# Text goes through Pango, so every script is shaped and a glyph DejaVu lacks comes from the
# Noto fonts that fontconfig knows.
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
    """An ARGB picture with a cairo context in pixel space (y down).

    bleed names the sides ("l", "r", "t", "b") where the drawing is meant to meet the canvas
    edge: full-screen layers, and room pieces that run on past the screen's edge. On every
    other side the drawing must stay inside (edge_problems)."""

    def __init__(self, name, w, h, bleed=""):
        self.name = name
        self.bleed = bleed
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


# Outlines without hinting, so that a picture comes out the same at any scale and every build.
_FONT_OPTIONS = cairo.FontOptions()
_FONT_OPTIONS.set_hint_style(cairo.HINT_STYLE_NONE)
_FONT_OPTIONS.set_hint_metrics(cairo.HINT_METRICS_OFF)
_FONT_OPTIONS.set_antialias(cairo.ANTIALIAS_GRAY)


def text_layout(cr, s, size, bold=True):
    """A Pango layout of s at size pixels (the height of the font's em square)."""
    layout = PangoCairo.create_layout(cr)
    PangoCairo.context_set_font_options(layout.get_context(), _FONT_OPTIONS)
    desc = Pango.FontDescription.from_string(FONT)
    desc.set_weight(Pango.Weight.BOLD if bold else Pango.Weight.NORMAL)
    desc.set_absolute_size(size * Pango.SCALE)
    layout.set_font_description(desc)
    layout.set_text(s, -1)
    return layout


def ink_extents(layout):
    """(x, y, width, height) of the layout's ink, in pixels, y down."""
    ink, _ = layout.get_extents()
    k = float(Pango.SCALE)
    return ink.x / k, ink.y / k, ink.width / k, ink.height / k


def text(cr, s, x, y, size, color, outline=None, outline_w=0.0, bold=True, flip=False, anchor="c",
         max_w=None):
    """Draw s with its ink centred on (x, y) (left edge at x for anchor "l"). flip=True when
    the context is y-up. max_w shrinks the text to fit that width, outline included."""
    cr.save()
    cr.translate(x, y)
    if flip:
        cr.scale(1, -1)
    layout = text_layout(cr, s, size, bold)
    ix, iy, iw, ih = ink_extents(layout)
    width = iw + (outline_w if outline else 0.0)
    if max_w and width > max_w:
        k = max_w / width
        size *= k
        if outline:
            outline_w *= k
        layout = text_layout(cr, s, size, bold)
        ix, iy, iw, ih = ink_extents(layout)
    dx = -ix - iw / 2.0 if anchor == "c" else -ix
    dy = -iy - ih / 2.0
    cr.move_to(dx, dy)
    PangoCairo.layout_path(cr, layout)
    if outline:
        stroke(cr, outline, outline_w, keep=True)
    fill(cr, color)
    cr.restore()


def fit_into(p, draw, margin=6.0, max_scale=1.0):
    """Draw draw(cr) (y-up coordinates around the centre) scaled down and centred so that its
    ink keeps margin pixels from every edge of picture p."""
    rec = cairo.RecordingSurface(cairo.CONTENT_COLOR_ALPHA, None)
    rcr = cairo.Context(rec)
    rcr.set_line_join(cairo.LINE_JOIN_ROUND)
    rcr.set_line_cap(cairo.LINE_CAP_ROUND)
    rcr.scale(1, -1)
    draw(rcr)
    x0, y0, w, h = rec.ink_extents()
    if w <= 0 or h <= 0:
        return
    k = min(max_scale, (p.w - 2 * margin) / w, (p.h - 2 * margin) / h)
    cr = p.pixels()
    cr.save()
    cr.translate(p.w / 2.0, p.h / 2.0)
    cr.scale(k, k)
    cr.translate(-(x0 + w / 2.0), -(y0 + h / 2.0))
    cr.set_source_surface(rec, 0, 0)
    cr.paint()
    cr.restore()


def edge_problems(p, threshold=128):
    """The sides where a drawn pixel (alpha >= threshold) touches the canvas edge, unless the
    picture bleeds there."""
    p.surface.flush()
    w, h, stride = p.surface.get_width(), p.surface.get_height(), p.surface.get_stride()
    data = p.surface.get_data()
    sides = {
        "t": [(x, 0) for x in range(w)], "b": [(x, h - 1) for x in range(w)],
        "l": [(0, y) for y in range(h)], "r": [(w - 1, y) for y in range(h)],
    }
    names = {"t": "top", "b": "bottom", "l": "left", "r": "right"}
    out = []
    for side, pts in sides.items():
        if side in p.bleed:
            continue
        touching = sum(1 for x, y in pts if data[y * stride + x * 4 + 3] >= threshold)
        if touching:
            out.append("%s edge (%d pixels)" % (names[side], touching))
    return out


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


def opaque_over(p, cx, cy, under, footprint):
    """Picture p (drawn around design centre (cx, cy)) made opaque: what it showed over the
    pictures under it (each (picture, (x, y)) with its design centre, bottom first), kept only
    where footprint(cr) draws (any colour; design coordinates). The game erases dirt by
    scaling each pixel by one minus its alpha, which takes an opaque pixel to nothing at once
    but only fades a half-transparent one; so the dirt keeps its look and loses its
    transparency, and only the footprint's antialiased rim is partly covered."""
    p.surface.flush()
    look = cairo.ImageSurface(cairo.FORMAT_ARGB32, p.w, p.h)
    lcr = cairo.Context(look)
    for q, (qx, qy) in under:
        q.surface.flush()
        lcr.set_source_surface(q.surface, (p.w - q.w) / 2.0 - cx + qx, (p.h - q.h) / 2.0 + cy - qy)
        lcr.paint()
    lcr.set_source_surface(p.surface, 0, 0)
    lcr.paint()
    look.flush()
    # One path per footprint part, so that overlapping shapes leave no partly covered seams.
    mask = cairo.ImageSurface(cairo.FORMAT_A8, p.w, p.h)
    mcr = cairo.Context(mask)
    mcr.set_line_join(cairo.LINE_JOIN_ROUND)
    mcr.set_line_cap(cairo.LINE_CAP_ROUND)
    mcr.translate(p.w / 2.0 - cx, p.h / 2.0 + cy)
    mcr.scale(1, -1)
    mcr.set_source_rgba(0, 0, 0, 1)
    footprint(mcr)
    mask.flush()
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, p.w, p.h)
    cr = cairo.Context(out)
    cr.set_source_surface(look, 0, 0)
    cr.mask_surface(mask, 0, 0)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    p.surface, p.cr = out, cr
    return p
