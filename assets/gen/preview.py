"""Review pictures: a contact sheet of every picture with its name, the hidden objects'
silhouettes at the size of their slots, and the untidy room composed at the layout's positions
and z-orders."""
import math
import os

import cairo

from . import room, things

CELL = 150
LABEL = 26


def load(path):
    return cairo.ImageSurface.create_from_png(path)


def contact_sheet(pack, out_path):
    names = sorted(n for n in os.listdir(pack) if n.endswith(".png"))
    cols = 12
    rows = int(math.ceil(len(names) / float(cols)))
    w, h = cols * CELL, rows * (CELL + LABEL)
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    cr = cairo.Context(sheet)
    cr.set_source_rgb(0.93, 0.93, 0.93)
    cr.paint()
    for i, name in enumerate(names):
        x0, y0 = (i % cols) * CELL, (i // cols) * (CELL + LABEL)
        # a checkerboard shows transparency
        for j in range(0, CELL, 15):
            for k in range(0, CELL, 15):
                cr.rectangle(x0 + k, y0 + j, 15, 15)
                c = 0.82 if (j + k) // 15 % 2 else 0.97
                cr.set_source_rgb(c, c, c)
                cr.fill()
        img = load(os.path.join(pack, name))
        iw, ih = img.get_width(), img.get_height()
        s = min((CELL - 8) / float(iw), (CELL - 8) / float(ih), 1.0)
        cr.save()
        cr.translate(x0 + (CELL - iw * s) / 2.0, y0 + (CELL - ih * s) / 2.0)
        cr.scale(s, s)
        cr.set_source_surface(img, 0, 0)
        cr.paint()
        cr.restore()
        cr.set_source_rgb(0.1, 0.1, 0.1)
        cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        size = 10.0
        cr.set_font_size(size)
        label = "%s %dx%d" % (name[:-4], iw, ih)
        ext = cr.text_extents(label)
        if ext.width > CELL - 4:
            cr.set_font_size(size * (CELL - 4) / ext.width)
        cr.move_to(x0 + 2, y0 + CELL + 16)
        cr.show_text(label)
    sheet.write_to_png(out_path)


def silhouette_sheet(pack, out_path):
    """The seven slots as the panel shows them (grey, then in colour once found), at their own
    size and three times enlarged, beside a balloon of the room for comparison."""
    slots = [load(os.path.join(pack, "HiddenObject_Panel_shadow_%d.png" % k)) for k in range(1, 8)]
    found = [load(os.path.join(pack, "HiddenObject_Panel_%d.png" % k)) for k in range(1, 8)]
    balloon = load(os.path.join(pack, "Cleaning_Ballon_1.png"))
    size, gap = slots[0].get_width(), 12
    w = 7 * (size + gap) + gap + balloon.get_width() + gap
    h = 2 * (size + gap) + gap + 3 * (size + gap) + LABEL
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, max(w, 7 * (3 * size + gap) + gap), h)
    cr = cairo.Context(sheet)
    cr.set_source_rgb(1.0, 0.95, 0.97)  # the hidden-object panel's colour
    cr.paint()
    for row, pictures in enumerate((slots, found)):
        for i, img in enumerate(pictures):
            cr.set_source_surface(img, gap + i * (size + gap), gap + row * (size + gap))
            cr.paint()
    cr.set_source_surface(balloon, gap + 7 * (size + gap), gap)
    cr.paint()
    top = 2 * (size + gap) + gap
    for i, img in enumerate(slots):
        cr.save()
        cr.translate(gap + i * (3 * size + gap), top)
        cr.scale(3, 3)
        cr.set_source_surface(img, 0, 0)
        cr.paint()
        cr.restore()
    cr.set_source_rgb(0.1, 0.1, 0.1)
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(12)
    for i, word in enumerate(("crown", "wand", "mirror", "shoe", "handbag", "perfume", "lollipop")):
        cr.move_to(gap + i * (3 * size + gap), h - 8)
        cr.show_text(word)
    sheet.write_to_png(out_path)


def room_sprites():
    """The untidy room as the cleaning level builds it: (file, design centre, z), in order."""
    P = room.PIECES
    seq = [
        ("Decoration_floor_1.png", P["floor"][0], 1),
        ("Decoration_wall_1.png", P["wall"][0], 1),
        ("Decoration_floor-line.png", P["floor-line"][0], 1),
        ("Decoration_carpet_1.png", P["carpet"][0], 3),
        ("Cleaning_carpet_Dust.png", P["carpet"][0], 3),
        ("Decoration_castle_1.png", P["castle"][0], 4),
        ("Decoration_bed_1.png", P["bed"][0], 3),
        ("Decoration_slide_1.png", P["slide"][0], 9),
        ("Decoration_pipe.png", P["pipe"][0], 9),
        ("Decoration_table_1.png", P["table"][0], 9),
        ("Decoration_window.png", P["window"][0], 3),
        ("Cleaning_window_dust_1.png", (85, 501), 3),
        ("Decoration_curtain_stain.png", P["curtain_stain"][0], 9),
        ("Decoration_curtain_1.png", P["curtain"][0], 9),
        ("Decoration_computer_table_1.png", P["computer_table"][0], 9),
        ("Decoration_laptop.png", P["laptop"][0], 9),
    ]
    for k in range(1, 14):
        if k == 3:
            continue  # invisible in the untidy room
        seq.append(("Decoration_obj_%d.png" % k, things.PROPS[k][0], 2 if k == 4 else 10))
    for k, (pos, _) in things.WEBS.items():
        seq.append(("Cleaning_spider_web_%d.png" % k, pos, 5))
    for k, pos in enumerate(things.BALLOON_POS, start=1):
        seq.append(("Cleaning_Ballon_%d.png" % k, pos, 12))
    for k, pos in enumerate(things.RUBBISH_POS, start=1):
        seq.append(("Cleaning_Trash_%d.png" % k, pos, 12))
    for k, (pos, _) in things.HIDDEN.items():
        seq.append(("HiddenObject_%d.png" % k, pos, 15))
    seq += [
        ("Cleaning_Dustbin_Back.png", (130, -30), 20),
        ("Cleaning_Dustbin_Front.png", (130, -30), 20),
        ("Cleaning_Dustbin_Cover.png", (123, 72), 20),
        ("Cleaning_Dustbin_Indication.png", (127, 72), 20),
        ("Cleaning_Hint_panel.png", (296, 70), 20),
        ("Cleaning_Hint_Hand.png", (296, 70), 20),
        ("Cleaning_Text_panel.png", (658, 75), 20),
        ("setting_menu.png", (50, 720), 20),
    ]
    return seq


def room_preview(pack, out_path):
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, 1024, 768)
    cr = cairo.Context(surf)
    cr.set_source_rgb(0, 0, 0)
    cr.paint()
    seq = room_sprites()
    order = sorted(range(len(seq)), key=lambda i: (seq[i][2], i))
    for i in order:
        name, (x, y), _ = seq[i]
        img = load(os.path.join(pack, name))
        cr.set_source_surface(img, x - img.get_width() / 2.0, 768 - y - img.get_height() / 2.0)
        cr.paint()
    # The text panel's words, drawn where the level puts its labels and pictures.
    panel_x0, panel_y0 = 658 - 300, 75 - 55
    for name, (lx, ly) in (("Cleaning_Text_hand.png", (133, 51)),
                           ("Cleaning_Text_rubbish.png", (281, 57)),
                           ("Cleaning_Text_Dustbin.png", (507, 57))):
        img = load(os.path.join(pack, name))
        cr.set_source_surface(img, panel_x0 + lx - img.get_width() / 2.0,
                              768 - (panel_y0 + ly) - img.get_height() / 2.0)
        cr.paint()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_source_rgb(0.85, 0.1, 0.1)
    for label, lx, size in (("Take the", 63, 20), ("to collect", 205, 20),
                            ("and put them into the", 395, 15)):
        cr.set_font_size(size)
        ext = cr.text_extents(label)
        cr.move_to(panel_x0 + lx - ext.width / 2.0, 768 - (panel_y0 + 57) + ext.height / 2.0)
        cr.show_text(label)
    surf.write_to_png(out_path)
