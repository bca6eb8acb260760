"""The five girls as skeletons: a JSON skeleton, a text atlas and its page picture each, in the
format of docs/skeleton-format.md. The root bone is at the feet; parts hang on bones."""
import json
import os

from .common import (Picture, rgb, lighter, darker, fill, stroke, fill_stroke, rrect, ellipse,
                     poly, star, heart, WHITE, INK, GOLD, ROSE)

GIRLS = {
    # name: scale (1.0 is about 400 units tall), hair, hair style, dress, accessory colour
    "Girl_1": dict(k=1.0, hair="#f5cf5a", style="long", dress="#ff7eb3", acc="#f5c542"),
    "Girl_2": dict(k=1.0, hair="#8a5a34", style="pigtails", dress="#55a8f0", acc="#ff5e8e"),
    "Girl_3": dict(k=1.02, hair="#2e2430", style="bob", dress="#a56ee8", acc="#ffd23f"),
    "C1": dict(k=0.82, hair="#e8743b", style="ponytail", dress="#5cc97a", acc="#ffffff"),
    "C2": dict(k=0.82, hair="#5a3422", style="curly", dress="#ffb13d", acc="#e8413c"),
}
SKIN = rgb("#ffdcc4")


# ---------------------------------------------------------------- part pictures (y up, centre 0)

def part(name, w, h, k):
    p = Picture(name, max(1, round(w * k)), max(1, round(h * k)))
    cr = p.local()
    cr.scale(k, k)
    return p, cr


def draw_parts(g):
    k = g["k"]
    hair, dress, acc = rgb(g["hair"]), rgb(g["dress"]), rgb(g["acc"])
    hair_edge, dress_edge, skin_edge = darker(hair, 0.35), darker(dress, 0.35), darker(SKIN, 0.35)
    parts = {}

    p, cr = part("hair_back", 190, 210, k)
    style = g["style"]
    if style == "long":
        rrect(cr, -82, -100, 164, 190, 70)
        fill_stroke(cr, hair, hair_edge, 3)
    elif style == "pigtails":
        ellipse(cr, 0, 40, 78, 62)
        fill_stroke(cr, hair, hair_edge, 3)
        for x in (-70, 70):
            ellipse(cr, x, -40, 24, 56)
            fill_stroke(cr, hair, hair_edge, 3)
    elif style == "bob":
        rrect(cr, -84, -30, 168, 130, 60)
        fill_stroke(cr, hair, hair_edge, 3)
    elif style == "ponytail":
        ellipse(cr, 0, 40, 78, 62)
        fill_stroke(cr, hair, hair_edge, 3)
        ellipse(cr, 70, -30, 22, 64)
        fill_stroke(cr, hair, hair_edge, 3)
    else:  # curly
        for x, y in ((-66, 40), (-60, -10), (-40, -50), (0, -62), (40, -50), (60, -10), (66, 40),
                     (40, 80), (0, 90), (-40, 80)):
            ellipse(cr, x, y, 34, 34)
            fill_stroke(cr, hair, hair_edge, 2.5)
        ellipse(cr, 0, 20, 70, 70)
        fill(cr, hair)
    parts["hair_back"] = p

    p, cr = part("leg", 36, 126, k)
    rrect(cr, -11, -40, 22, 100, 10)
    fill_stroke(cr, SKIN, skin_edge, 2)
    rrect(cr, -16, -62, 34, 26, 12)
    fill_stroke(cr, darker(dress, 0.15), darker(dress, 0.5), 2.5)
    parts["leg"] = p

    p, cr = part("body", 140, 160, k)
    cr.move_to(-30, 75)
    cr.line_to(30, 75)
    cr.curve_to(40, 30, 50, -30, 66, -72)
    cr.curve_to(20, -80, -20, -80, -66, -72)
    cr.curve_to(-50, -30, -40, 30, -30, 75)
    cr.close_path()
    fill_stroke(cr, dress, dress_edge, 3)
    cr.rectangle(-36, 0, 72, 12)
    fill(cr, lighter(dress, 0.5))
    heart(cr, 0, 40, 10)
    fill(cr, lighter(dress, 0.6))
    for x in range(-56, 60, 16):
        ellipse(cr, x, -70, 8, 5)
        fill(cr, WHITE)
    parts["body"] = p

    p, cr = part("arm", 32, 104, k)
    rrect(cr, -10, -44, 20, 92, 10)
    fill_stroke(cr, SKIN, skin_edge, 2)
    rrect(cr, -13, 14, 26, 36, 10)
    fill_stroke(cr, dress, dress_edge, 2)
    ellipse(cr, 0, -44, 12, 11)
    fill_stroke(cr, SKIN, skin_edge, 2)
    parts["arm"] = p

    p, cr = part("head", 156, 156, k)
    for x in (-70, 70):
        ellipse(cr, x, -4, 12, 16)
        fill_stroke(cr, SKIN, skin_edge, 2)
    ellipse(cr, 0, 0, 72, 70)
    fill_stroke(cr, SKIN, skin_edge, 2.5)
    for x in (-44, 44):
        ellipse(cr, x, -24, 13, 8)
        fill(cr, (1.0, 0.55, 0.6, 0.45))
    ellipse(cr, 0, -14, 4, 3)
    fill(cr, darker(SKIN, 0.2))
    parts["head"] = p

    p, cr = part("hair_front", 176, 96, k)
    cr.move_to(-80, -28)
    cr.curve_to(-86, 50, 86, 50, 80, -28)
    cr.curve_to(60, 0, 30, -4, 10, 8)
    cr.curve_to(-10, -10, -50, -6, -80, -28)
    cr.close_path()
    fill_stroke(cr, hair, hair_edge, 3)
    if style in ("long", "bob"):
        poly(cr, [(-34, 22), (-38, 46), (-18, 34), (0, 52), (18, 34), (38, 46), (34, 22)])
        fill_stroke(cr, acc, darker(acc, 0.4), 2)
    else:
        for sx in (-1, 1):
            poly(cr, [(44, 30), (44 + sx * 0 + 26, 44), (44 + 26, 16)] if sx > 0 else
                 [(44, 30), (18, 44), (18, 16)])
            fill_stroke(cr, acc, darker(acc, 0.4), 2)
        ellipse(cr, 44, 30, 7, 7)
        fill(cr, darker(acc, 0.2))
    parts["hair_front"] = p

    p, cr = part("eye", 28, 34, k)
    ellipse(cr, 0, 0, 12, 15)
    fill(cr, INK)
    ellipse(cr, -4, 5, 4.5, 5)
    fill(cr, WHITE)
    ellipse(cr, 3, -5, 2, 2)
    fill(cr, WHITE)
    parts["eye"] = p

    p, cr = part("eye_closed", 28, 34, k)
    cr.arc(0, -4, 11, 0.3, 2.84)
    stroke(cr, INK, 3.5)
    parts["eye_closed"] = p

    p, cr = part("mouth", 42, 24, k)
    cr.arc_negative(0, 6, 13, -0.4, -2.74)
    stroke(cr, rgb("#c0395a"), 3.5)
    parts["mouth"] = p

    p, cr = part("mouth_open", 42, 24, k)
    cr.move_to(-13, 4)
    cr.curve_to(-10, -14, 10, -14, 13, 4)
    cr.close_path()
    fill_stroke(cr, rgb("#b02a4a"), rgb("#8a1c38"), 2)
    ellipse(cr, 0, -5, 6, 3.5)
    fill(cr, rgb("#ff8fa6"))
    parts["mouth_open"] = p
    return parts


# ---------------------------------------------------------------- rig

def rig(k):
    """Bones, slots and attachments (units scaled by k)."""
    def s(v):
        return round(v * k, 2)
    bones = [
        {"name": "root"},
        {"name": "hip", "parent": "root", "x": 0, "y": s(120), "length": s(20)},
        {"name": "leg_l", "parent": "hip", "x": s(-18), "y": 0, "length": s(120)},
        {"name": "leg_r", "parent": "hip", "x": s(18), "y": 0, "length": s(120)},
        {"name": "body", "parent": "hip", "x": 0, "y": 0, "length": s(125)},
        {"name": "arm_l", "parent": "body", "x": s(-38), "y": s(108), "length": s(90)},
        {"name": "arm_r", "parent": "body", "x": s(38), "y": s(108), "length": s(90)},
        {"name": "head", "parent": "body", "x": 0, "y": s(122), "length": s(150)},
    ]
    # slot: (bone, attachment name, region, x, y, w, h)
    attach = [
        ("hair_back", "head", "hair_back", "hair_back", 0, 40, 190, 210),
        ("leg_l", "leg_l", "leg", "leg", 0, -60, 36, 126),
        ("leg_r", "leg_r", "leg", "leg", 0, -60, 36, 126),
        ("body", "body", "body", "body", 0, 50, 140, 160),
        ("arm_l", "arm_l", "arm", "arm", 0, -40, 32, 104),
        ("arm_r", "arm_r", "arm", "arm", 0, -40, 32, 104),
        ("head", "head", "head", "head", 0, 72, 156, 156),
        ("LeftEye", "head", "eye", "eye", -28, 74, 28, 34),
        ("RightEye", "head", "eye", "eye", 28, 74, 28, 34),
        ("Mouth", "head", "mouth", "mouth", 0, 40, 42, 24),
        ("hair_front", "head", "hair_front", "hair_front", 0, 122, 176, 96),
    ]
    slots, skin = [], {}
    for slot, bone, att, region, x, y, w, h in attach:
        slots.append({"name": slot, "bone": bone, "color": "ffffffff", "attachment": att})
        entry = {"name": region, "x": s(x), "y": s(y), "rotation": 0, "scaleX": 1, "scaleY": 1,
                 "width": s(w), "height": s(h)}
        skin[slot] = {att: entry}
    for eye, x in (("LeftEye", -28), ("RightEye", 28)):
        skin[eye]["eye_closed"] = {"name": "eye_closed", "x": s(x), "y": s(74), "rotation": 0,
                                   "scaleX": 1, "scaleY": 1, "width": s(28), "height": s(34)}
    skin["Mouth"]["mouth_open"] = {"name": "mouth_open", "x": 0, "y": s(40), "rotation": 0,
                                   "scaleX": 1, "scaleY": 1, "width": s(42), "height": s(24)}
    return bones, slots, skin


def rot(*keys):
    return [{"time": t, "angle": a} for t, a in keys]


def move(*keys):
    return [{"time": t, "x": x, "y": y} for t, x, y in keys]


def scl(*keys):
    return [{"time": t, "x": x, "y": y} for t, x, y in keys]


def attach(*keys):
    return [{"time": t, "name": n} for t, n in keys]


def blink(times, length=0.12):
    keys = [(0, "eye")]
    for t in times:
        keys += [(t, "eye_closed"), (round(t + length, 3), "eye")]
    return {"LeftEye": {"attachment": attach(*keys)}, "RightEye": {"attachment": attach(*keys)}}


def animations(k):
    def s(v):
        return round(v * k, 2)
    idle = {
        "bones": {
            "body": {"rotate": rot((0, 0), (0.5, 2), (1, 0), (1.5, -2), (2, 0)),
                     "scale": scl((0, 1, 1), (1, 1, 1.02), (2, 1, 1))},
            "head": {"rotate": rot((0, 0), (0.5, -4), (1, 0), (1.5, 4), (2, 0))},
            "hip": {"translate": move((0, 0, 0), (1, 0, s(-3)), (2, 0, 0))},
            "arm_l": {"rotate": rot((0, 0), (1, -6), (2, 0))},
            "arm_r": {"rotate": rot((0, 0), (1, 6), (2, 0))},
        },
    }
    idle_eb = json.loads(json.dumps(idle))
    idle_eb["slots"] = blink([0.9, 1.7])

    tap = {
        "bones": {
            "hip": {"translate": move((0, 0, 0), (0.2, 0, s(40)), (0.45, 0, 0), (0.65, 0, s(16)),
                                      (0.85, 0, 0), (1.2, 0, 0))},
            "arm_l": {"rotate": rot((0, 0), (0.2, -150), (0.6, -130), (0.9, -40), (1.2, 0))},
            "arm_r": {"rotate": rot((0, 0), (0.2, 150), (0.6, 130), (0.9, 40), (1.2, 0))},
            "head": {"rotate": rot((0, 0), (0.3, 8), (0.7, -6), (1.2, 0))},
            "leg_l": {"rotate": rot((0, 0), (0.2, -10), (0.45, 0), (1.2, 0))},
            "leg_r": {"rotate": rot((0, 0), (0.2, 10), (0.45, 0), (1.2, 0))},
        },
        "slots": {
            "LeftEye": {"attachment": attach((0, "eye"), (0.15, "eye_closed"), (0.7, "eye"))},
            "RightEye": {"attachment": attach((0, "eye"), (0.15, "eye_closed"), (0.7, "eye"))},
            "Mouth": {"attachment": attach((0, "mouth"), (0.15, "mouth_open"), (0.9, "mouth"))},
        },
    }

    happy = {
        "bones": {
            "hip": {"translate": move((0, 0, 0), (0.2, 0, s(24)), (0.4, 0, 0), (0.6, 0, s(24)),
                                      (0.8, 0, 0), (1.0, 0, s(24)), (1.2, 0, 0), (1.6, 0, 0))},
            "arm_l": {"rotate": rot((0, 0), (0.2, -160), (0.4, -120), (0.6, -160), (0.8, -120),
                                    (1.0, -160), (1.3, -60), (1.6, 0))},
            "arm_r": {"rotate": rot((0, 0), (0.2, 120), (0.4, 160), (0.6, 120), (0.8, 160),
                                    (1.0, 120), (1.3, 60), (1.6, 0))},
            "body": {"rotate": rot((0, 0), (0.4, 5), (0.8, -5), (1.2, 5), (1.6, 0))},
            "head": {"rotate": rot((0, 0), (0.4, -8), (0.8, 8), (1.2, -8), (1.6, 0))},
        },
        "slots": {"Mouth": {"attachment": attach((0, "mouth_open"), (1.4, "mouth"))}},
    }
    happy_eb = json.loads(json.dumps(happy))
    happy_eb["slots"].update({
        "LeftEye": {"attachment": attach((0, "eye_closed"), (0.6, "eye"), (1.0, "eye_closed"),
                                         (1.4, "eye"))},
        "RightEye": {"attachment": attach((0, "eye_closed"), (0.6, "eye"), (1.0, "eye_closed"),
                                          (1.4, "eye"))},
    })

    mouth = [(round(i * 0.125, 3), "mouth_open" if i % 2 == 0 else "mouth") for i in range(8)]
    mouth.append((1.0, "mouth"))
    speech = {
        "bones": {
            "head": {"rotate": rot((0, 0), (0.25, 5), (0.5, -4), (0.75, 3), (1.0, 0))},
            "arm_r": {"rotate": rot((0, 0), (0.25, 55), (0.5, 35), (0.75, 55), (1.0, 0))},
            "body": {"rotate": rot((0, 0), (0.5, 2), (1.0, 0))},
        },
        "slots": {"Mouth": {"attachment": attach(*mouth)}},
    }
    return {"Idle": idle, "Idle_EB": idle_eb, "idle": idle, "idle_EB": idle_eb, "Tap": tap,
            "Happy": happy, "Happy_EB": happy_eb, "Speech": speech}


# ---------------------------------------------------------------- atlas packing

def pack(parts, page_w, pad=2):
    """Shelf packing, tallest first; returns {name: (x, y)} and the page height used."""
    order = sorted(parts.values(), key=lambda p: (-p.h, p.name))
    x = y = pad
    shelf = 0
    pos = {}
    for p in order:
        if x + p.w + pad > page_w:
            x, y, shelf = pad, y + shelf + pad, 0
        pos[p.name] = (x, y)
        x += p.w + pad
        shelf = max(shelf, p.h)
    return pos, y + shelf + pad


def build_girl(out, name, g):
    parts = draw_parts(g)
    page_w = 512
    pos, used = pack(parts, page_w)
    page_h = 256
    while page_h < used:
        page_h *= 2
    page = Picture(name + ".png", page_w, page_h)
    cr = page.pixels()
    lines = [name + ".png", "size: %d,%d" % (page_w, page_h), "format: RGBA8888",
             "filter: Linear,Linear", "repeat: none"]
    for region in sorted(parts):
        p = parts[region]
        x, y = pos[region]
        p.surface.flush()
        cr.set_source_surface(p.surface, x, y)
        cr.rectangle(x, y, p.w, p.h)
        cr.fill()
        lines += [region, "  rotate: false", "  xy: %d, %d" % (x, y),
                  "  size: %d, %d" % (p.w, p.h), "  orig: %d, %d" % (p.w, p.h),
                  "  offset: 0, 0", "  index: -1"]
    page.surface.write_to_png(os.path.join(out, name + ".png"))
    with open(os.path.join(out, name + ".atlas"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n\n")

    k = g["k"]
    bones, slots, skin = rig(k)
    doc = {
        "skeleton": {"name": name, "width": round(200 * k), "height": round(410 * k)},
        "bones": bones,
        "slots": slots,
        "skins": {"default": skin},
        "animations": animations(k),
    }
    with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    return [name + ".json", name + ".atlas", name + ".png"]


def build(out):
    names = []
    for name, g in GIRLS.items():
        names += build_girl(out, name, g)
    return names
