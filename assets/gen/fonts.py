"""The Noto faces that labels fall back on for Arabic, Devanagari, Chinese, Japanese and
Korean, trimmed to the characters the strings table and the language names use, and their
licences. The engine's label looks these files up by name in the pack."""
import os
import shutil

from fontTools import subset
from fontTools.ttLib import TTFont

from . import data

NOTO_TTF = "/usr/share/fonts/truetype/noto/"
NOTO_OTF = "/usr/share/fonts/opentype/noto/"

# Packed name -> (Debian's file, face number in a collection, licence file).
FACES = {
    "NotoSansArabic-Regular.ttf": (NOTO_TTF + "NotoSansArabic-Regular.ttf", 0,
                                   "NotoSans-LICENSE.txt"),
    "NotoSansDevanagari-Regular.ttf": (NOTO_TTF + "NotoSansDevanagari-Regular.ttf", 0,
                                       "NotoSans-LICENSE.txt"),
    # The collection's faces are JP, KR, SC, TC, HK; the simplified Chinese one serves all three.
    "NotoSansCJKsc-Regular.otf": (NOTO_OTF + "NotoSansCJK-Regular.ttc", 2,
                                  "NotoSansCJK-LICENSE.txt"),
}
LICENCES = {
    "NotoSans-LICENSE.txt": "/usr/share/doc/fonts-noto-core/copyright",
    "NotoSansCJK-LICENSE.txt": "/usr/share/doc/fonts-noto-cjk/copyright",
}


def needed_text():
    """Every character a label may show: the strings table and the languages' own names."""
    chars = set()
    for texts in data.STRINGS.values():
        for t in texts.values():
            chars.update(t)
    for name in data.LANGUAGE_NAMES.values():
        chars.update(name)
    chars.update(" !?.,")
    return "".join(sorted(chars))


def trimmed(src, face, text, out_path, keep_bounds=False):
    """keep_bounds: the glyphs' boxes as the font has them (a box recomputed from the points
    may move a glyph by a unit where the font's box is off by one, as in DejaVu's Arabic)."""
    font = TTFont(src, fontNumber=face, lazy=True, recalcTimestamp=False, recalcBBoxes=not keep_bounds)
    opts = subset.Options()
    opts.layout_features = ["*"]   # joining, conjuncts and kerning must survive the trim
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    opts.recalc_timestamp = False  # the same bytes every build
    sub = subset.Subsetter(opts)
    sub.populate(text=text)
    sub.subset(font)
    font.save(out_path)


def build(out):
    text = needed_text()
    names = []
    for name, (src, face, _) in FACES.items():
        if not os.path.exists(src):
            raise RuntimeError("%s not found; install fonts-noto-core and fonts-noto-cjk "
                               "(scripts/install-deps.sh)" % src)
        trimmed(src, face, text, os.path.join(out, name))
        names.append(name)
    for name, src in LICENCES.items():
        shutil.copyfile(src, os.path.join(out, name))
        names.append(name)
    return names
