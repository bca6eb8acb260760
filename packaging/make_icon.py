"""The desktop icon: the pink castle of the asset pack on a rounded sky-blue tile."""
import argparse
import math

import cairo


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--picture", required=True, help="the asset pack's castle picture")
    ap.add_argument("--size", type=int, default=256)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    s = a.size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, s, s)
    cr = cairo.Context(surface)
    r, m = s * 0.18, s * 0.03
    cr.new_sub_path()
    cr.arc(s - m - r, m + r, r, -math.pi / 2, 0)
    cr.arc(s - m - r, s - m - r, r, 0, math.pi / 2)
    cr.arc(m + r, s - m - r, r, math.pi / 2, math.pi)
    cr.arc(m + r, m + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()
    sky = cairo.LinearGradient(0, 0, 0, s)
    sky.add_color_stop_rgb(0, 0.62, 0.84, 0.98)
    sky.add_color_stop_rgb(1, 0.98, 0.80, 0.90)
    cr.set_source(sky)
    cr.fill()

    castle = cairo.ImageSurface.create_from_png(a.picture)
    w, h = castle.get_width(), castle.get_height()
    k = min(s * 0.78 / w, s * 0.78 / h)
    cr.translate((s - w * k) / 2, (s - h * k) / 2 + s * 0.03)
    cr.scale(k, k)
    cr.set_source_surface(castle, 0, 0)
    cr.get_source().set_filter(cairo.FILTER_BEST)
    cr.paint()
    surface.write_to_png(a.out)


if __name__ == "__main__":
    main()
