#!/usr/bin/python3
"""Checks the generated asset pack against the names the game asks for.

Every asset name written in the game's sources (string literals ending in .png, .mp3, .plist,
.json, .atlas or .ttf) must exist in the pack; a literal with %d is a pattern and needs every
expansion over its range when the range is known, else at least one match. The pack's own
references (particle textures, atlas pages, atlas regions used by skeletons) must resolve, and
manifest.json must list every picture with its true pixel size.

The other checks, one per --check: no picture's drawing runs into its canvas edge unless the
manifest says it bleeds there (edges); every text of the strings table can be drawn from the
pack's own fonts, and every packed Noto face has its licence (glyphs); every voice is heard,
at the pack's loudness, for as long as its words need, saying its file name's words with the
name's typing errors corrected, every class of effect at its loudness at least 3 LU under the
voices, and the music under them too (voices); the dirt the cleaning level erases is opaque
but for its antialiased rim (dirt); every other language of the chooser has every voice file
of the English set, each decoding, heard and not clipped, and each language's set as loud as
the English set within 1 LU (languages); every button and slot picture shows a drawing, not
an empty tile (buttons).
"""
import argparse
import json
import math
import os
import plistlib
import re
import struct
import sys
import tempfile

import cairo

# The generator's loudness measure (a sibling of this folder's parent: assets/gen).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
from gen import loudness, sounds  # noqa: E402

EXTENSIONS = (".png", ".mp3", ".plist", ".json", ".atlas", ".ttf")

# Ranges of the numbered names the game forms with %d.
RANGES = {
    "Decoration_obj_%d.png": range(1, 14),
    "Cleaning_Ballon_%d.png": range(1, 12),
    "Cleaning_BallonPop_%d.png": range(1, 12),
    "Cleaning_Trash_%d.png": range(1, 17),
    "Cleaning_spider_web_%d.png": range(1, 3),
    "HiddenObject_%d.png": range(1, 8),
    "HiddenObject_Panel_%d.png": range(1, 8),
    "HiddenObject_Panel_shadow_%d.png": range(1, 8),
    "Decoration_Panel_%d.png": range(1, 10),
    "Language_%d.png": range(0, 11),
    "MS_Title%d.png": range(13, 14),
    "sparkle %d.mp3": range(1, 4),
    "Sparkle %d.mp3": range(2, 6),
}
for _piece in ("wall", "castle", "floor", "bed", "carpet", "table", "slide", "curtain",
               "computer_table"):
    RANGES["Decoration_%s_%%d.png" % _piece] = range(1, 7)

# Files the game's screens load, so that the pack is checked before all of the game exists.
REQUIRED = """
MultiLanguage.plist eventPartical1.plist PhaseCompleteParticle.plist spray.plist
decorative-demibold.ttf bubble_sharp.ttf
Girl_1.json Girl_1.atlas Girl_2.json Girl_2.atlas Girl_3.json Girl_3.atlas C1.json C1.atlas
C2.json C2.atlas
Decoration_floor-line.png Decoration_pipe.png Decoration_window.png Decoration_curtain_stain.png
Decoration_laptop.png Decoration_panel.png Decoration_Text_panel.png
Cleaning_carpet_Dust.png Cleaning_window_dust_1.png FoamDirt.png
Cleaning_Dustbin_Back.png Cleaning_Dustbin_Front.png Cleaning_Dustbin_Cover.png
Cleaning_Dustbin_Indication.png Cleaning_Hint_panel.png Cleaning_Text_panel.png
Cleaning_Hint_Hand.png Cleaning_Hint_Broom.png Cleaning_Hint_Spray.png Cleaning_Hint_wiper.png
Cleaning_Hint_dusting.png Cleaning_Use_hand.png Cleaning_Use_broom.png Cleaning_Use_spray.png
Cleaning_Use_wiper.png Cleaning_Use_dusting.png Cleaning_Text_hand.png Cleaning_Text_rubbish.png
Cleaning_Text_Dustbin.png Cleaning_Text_Broom.png Cleaning_Text_carpet.png Cleaning_Text_spray.png
Cleaning_Text_window-dust.png Cleaning_Text_wiper.png Cleaning_Text_window-spray.png
Cleaning_Text_dusting.png Cleaning_Text_spider_web.png Cleaning_Text_pop_hand.png
Cleaning_Text_Baloon.png White_Dot.png CloseNormal.png common_shadow.png Complete_PopupBg.png
setting_menu.png setting_next.png setting_replay.png setting_sound_on.png setting_sound_of.png
HiddenObject_Panel.png FxTransitionRoundFade.png
MS_bg.png MS_play.png MS_play_shadow.png MS_vocal-on.png MS_vocal-off.png MS_share.png
MS_setting.png Loading_Bgipad.png Loading_Loading.png
Title_Chinese(Simplified).png Title_Engilsi.png Title_French.png Title_German.png
Title_Spanish.png Title_Dutch.png Title_Russian.png Title_Korean.png Title_Japanese.png
Title_Arabic.png Title_Hindi.png
splash_abc_landscape.png splash_abc_portarit.png play_portrait.png
PopUp_Box.png PopUp_Close.png EP_Transparent_Bg.png EP_TextBack.png EP_NO.png EP_YES.png
""".split() + [
    "Other button.mp3", "otherbutton.mp3", "Tap button.mp3", "window pop up open.mp3",
    "window pop up close.mp3", "put sound.mp3", "tool entry.mp3", "entry effect in.mp3",
    "sparkle.mp3", "PARTICLE.mp3", "PARTICLE 1.mp3", "balloon pop.mp3", "broom.mp3",
    "spray bottle.mp3", "wiper.mp3", "web duster.mp3", "garbage tap.mp3", "Girl_1_Tap.mp3",
    "Girl_2_Tap.mp3", "MAIN SCREEN.mp3", "LEVEL SCREEN.mp3", "BRISELLA .mp3", "AMAZING .mp3",
    "AWESOME .mp3", "FANTASTIC .mp3", "IMPRESSIVE .mp3", "LOVELY .mp3", "MARVELOUS .mp3",
    "WONDERFUL .mp3", "FIND THE HIDDEN OBJECTS .mp3",
    "FIND THE OBJETS SHOWN BELOW IN THE PANEL.mp3", "WOOHOO IT'S TIME TO DECORATE THE ROOM.mp3",
    "DECORATE THE ROOM AS PER YOUR WISH .mp3", "YOU CAN DECORATE THE ROOM AS PER YOUR WISH .mp3",
    "YOU DID A WONDERFUL JOB .mp3",
    "PICK THE GLOVES TO COLLECT THE GARBAGE AND THROW THEM INTO THE DUSTBIN .mp3",
    "NOW USE THE BROOM AND CLEAN THE FLOOR .mp3",
    "PICK THE GLASS CLEANER AND CLEAN THE WINDOW .mp3",
    "USE THE QUEEGEE AND MAKE THE GLASS SHINY.mp3",
    "PICK THE WEB DUSTER AND REMOVE THE SPIDER WEBS .mp3", "TAP ON THE BALLOONS TO POP THEM .mp3",
] + list(RANGES)

STRING_KEYS = ["Take the", "to collect", "and put them into the", "and clean the",
               "You did a wonderful job!!", "Are you sure you want to quit?",
               "Are you sure to start over? All changes will be Lost"]
ANIMATIONS = ["Idle", "Idle_EB", "idle", "idle_EB", "Tap", "Happy", "Happy_EB", "Speech"]

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
FORMAT = re.compile(r"%([-+ 0#]*)(\d*)(?:\.\d+)?([ds])")

# Files the game writes rather than reads.
WRITTEN = {"Image_Save.png"}


def literals(sources):
    """(file, line, text) of every asset-like string literal in the game's sources."""
    found = []
    if not os.path.isdir(sources):
        return found
    for root, _, files in os.walk(sources):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h", ".hpp", ".cc")):
                continue
            path = os.path.join(root, f)
            with open(path, encoding="utf-8", errors="replace") as fh:
                for n, line in enumerate(fh, 1):
                    for m in LITERAL.finditer(line):
                        s = bytes(m.group(1), "utf-8").decode("unicode_escape")
                        if s.endswith(EXTENSIONS) and s not in WRITTEN:
                            found.append((os.path.relpath(path, sources), n, s))
    return sorted(set(found))


def expand(name, files):
    """Names a literal needs: itself, every expansion of a known range, or a regex to match."""
    if not FORMAT.search(name):
        return [name], None
    if name in RANGES:
        return [name.replace("%d", str(i)) for i in RANGES[name]], None
    pattern, last = "", 0
    for m in FORMAT.finditer(name):
        pattern += re.escape(name[last:m.start()])
        flags, width, kind = m.groups()
        if kind == "s":
            pattern += ".+"
        elif "0" in flags and width:
            pattern += r"\d{%d,}" % int(width)
        else:
            pattern += r"(?:0|-?[1-9]\d*)" if not width else r" *-?\d+"
        last = m.end()
    pattern += re.escape(name[last:])
    return [], re.compile("^" + pattern + "$")


def missing_names(names, files):
    problems = []
    for where, name in names:
        need, regex = expand(name, files)
        for n in need:
            if n not in files:
                problems.append("%s: %s is not in the pack" % (where, n))
        if regex and not any(regex.match(f) for f in files):
            problems.append("%s: nothing in the pack matches %s" % (where, name))
    return problems


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def check_pack_files(pack, files):
    problems = []
    # Particles name their textures.
    for f in sorted(files):
        if f.endswith(".plist") and f != "MultiLanguage.plist":
            with open(os.path.join(pack, f), "rb") as fh:
                d = plistlib.load(fh)
            tex = d.get("textureFileName")
            if not tex or tex not in files:
                problems.append("%s: texture %r is not in the pack" % (f, tex))
    # Atlases name their pages; skeletons use regions of their atlas.
    for f in sorted(files):
        if not f.endswith(".atlas"):
            continue
        regions, pages, page = set(), [], None
        with open(os.path.join(pack, f), encoding="utf-8") as fh:
            for line in fh:
                line = line.rstrip("\n")
                if not line.strip():
                    page = None
                elif page is None:
                    page = line.strip()
                    pages.append(page)
                elif not line.startswith(" ") and ":" not in line:
                    regions.add(line.strip())
        for p in pages:
            if p not in files:
                problems.append("%s: page %s is not in the pack" % (f, p))
        skel = f[:-len(".atlas")] + ".json"
        if skel not in files:
            problems.append("%s: no skeleton %s next to it" % (f, skel))
            continue
        with open(os.path.join(pack, skel), encoding="utf-8") as fh:
            doc = json.load(fh)
        for slot, atts in doc["skins"]["default"].items():
            for att, a in atts.items():
                if a.get("name", att) not in regions:
                    problems.append("%s: attachment %s/%s uses region %s missing from %s"
                                    % (skel, slot, att, a.get("name", att), f))
        for anim in ANIMATIONS:
            if anim not in doc.get("animations", {}):
                problems.append("%s: animation %s is missing" % (skel, anim))
        slots = [s["name"] for s in doc["slots"]]
        if sum("Eye" in s for s in slots) < 2 or "Mouth" not in slots:
            problems.append("%s: needs two Eye slots and a Mouth slot" % skel)
    # The strings table has every key the game looks up, with English at index 13.
    if "MultiLanguage.plist" in files:
        with open(os.path.join(pack, "MultiLanguage.plist"), "rb") as fh:
            table = plistlib.load(fh)
        for key in STRING_KEYS:
            texts = table.get(key)
            if not isinstance(texts, list) or len(texts) != 55 or texts[13] != key:
                problems.append("MultiLanguage.plist: key %r needs 55 texts with English at 13"
                                % key)
    # The manifest lists every picture with its true size, and nothing else.
    try:
        with open(os.path.join(pack, "manifest.json"), encoding="utf-8") as fh:
            pictures = json.load(fh)["pictures"]
    except (OSError, ValueError, KeyError) as e:
        return problems + ["manifest.json: cannot be read (%s)" % e]
    pngs = {f for f in files if f.endswith(".png")}
    for f in sorted(pngs):
        size = png_size(os.path.join(pack, f))
        if size is None:
            problems.append("%s: not a PNG file" % f)
        elif f not in pictures:
            problems.append("manifest.json: %s is not listed" % f)
        elif (pictures[f]["width"], pictures[f]["height"]) != size:
            problems.append("manifest.json: %s is listed as %dx%d but is %dx%d" % (
                f, pictures[f]["width"], pictures[f]["height"], size[0], size[1]))
    for f in sorted(set(pictures) - pngs):
        problems.append("manifest.json: lists %s, which is not in the pack" % f)
    return problems


# ---------------------------------------------------------------- pictures stay inside

def edge_touches(path, bleed, threshold=128):
    """The sides (not in bleed) where a drawn pixel touches the picture's edge."""
    surface = cairo.ImageSurface.create_from_png(path)
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = surface.get_data()
    sides = {"t": [(x, 0) for x in range(w)], "b": [(x, h - 1) for x in range(w)],
             "l": [(0, y) for y in range(h)], "r": [(w - 1, y) for y in range(h)]}
    return [side for side, pts in sides.items() if side not in bleed
            and any(data[y * stride + x * 4 + 3] >= threshold for x, y in pts)]


def check_edges(pack):
    with open(os.path.join(pack, "manifest.json"), encoding="utf-8") as fh:
        pictures = json.load(fh)["pictures"]
    names = {"t": "top", "b": "bottom", "l": "left", "r": "right"}
    problems = []
    for name, info in sorted(pictures.items()):
        for side in edge_touches(os.path.join(pack, name), info.get("bleed", "")):
            problems.append("%s: the drawing runs into the %s edge" % (name, names[side]))
    return problems


# ---------------------------------------------------------------- every language's glyphs

# The faces a label can draw from, all in the pack: the two game fonts and the Noto faces
# the engine falls back on, each with the licence that must travel with it.
PACK_FONTS = ["decorative-demibold.ttf", "bubble_sharp.ttf"]
NOTO_FONTS = {"NotoSansArabic-Regular.ttf": "NotoSans-LICENSE.txt",
              "NotoSansDevanagari-Regular.ttf": "NotoSans-LICENSE.txt",
              "NotoSansCJKsc-Regular.otf": "NotoSansCJK-LICENSE.txt"}
# The chooser's languages by index: zh, fr, de, es, ru, ko, ja, nl, ar, hi, en.
LANGUAGES = [54, 19, 10, 15, 41, 29, 26, 34, 2, 21, 13]


def check_glyphs(pack):
    from fontTools.ttLib import TTFont
    problems, cmaps = [], []
    for name in PACK_FONTS + list(NOTO_FONTS):
        path = os.path.join(pack, name)
        if not os.path.exists(path):
            problems.append("%s is not in the pack" % name)
            continue
        cmaps.append(set(TTFont(path, lazy=True).getBestCmap()))
    for name, licence in sorted(NOTO_FONTS.items()):
        path = os.path.join(pack, licence)
        text = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        if "SIL OPEN FONT LICENSE" not in text.upper():
            problems.append("%s: its licence %s is missing or is not the font licence"
                            % (name, licence))
    with open(os.path.join(pack, "MultiLanguage.plist"), "rb") as fh:
        table = plistlib.load(fh)
    for key in STRING_KEYS:
        for lang in LANGUAGES:
            text = table.get(key, [])[lang] if len(table.get(key, [])) > lang else ""
            if lang != 13 and text == key:
                problems.append("MultiLanguage.plist: %r has no translation for language %d"
                                % (key, lang))
            for ch in sorted(set(text)):
                if not any(ord(ch) in c for c in cmaps):
                    problems.append("MultiLanguage.plist: %r in language %d needs U+%04X, which no"
                                    " font of the pack has" % (key, lang, ord(ch)))
    return problems


# ---------------------------------------------------------------- voices

VOICE_LUFS = -16.0
# The typing errors of the voice files' names and what their voices say instead.
NAME_FIXES = {"OBJETS": "OBJECTS", "QUEEGEE": "SQUEEGEE", "WOOHOO": "WOO HOO"}
# Speech takes between these many seconds a word, plus the pauses around it.
WORD_SECONDS = (0.18, 0.7)
PAUSES = 0.4
MUSIC = ["MAIN SCREEN.mp3", "LEVEL SCREEN.mp3"]


def words_of(text):
    return re.sub(r"[^A-Z' ]", " ", text.upper()).split()


def check_voices(pack, sox="sox"):
    with open(os.path.join(pack, "manifest.json"), encoding="utf-8") as fh:
        voices = json.load(fh).get("voices", {})
    problems = []
    if len(voices) < 20:
        problems.append("manifest.json lists %d voices; the game has 22" % len(voices))
    for name, info in sorted(voices.items()):
        path = os.path.join(pack, name)
        said = words_of(info["words"])
        if not name.startswith("Girl_"):
            expected = words_of(" ".join(NAME_FIXES.get(w, w) for w in words_of(name[:-4])))
            if said != expected:
                problems.append("%s: says %r, its name says %r" % (name, " ".join(said),
                                                                   " ".join(expected)))
        if loudness.peak(sox, path) < 0.05:
            problems.append("%s: silent" % name)
            continue
        level = loudness.lufs(sox, path)
        if abs(level - VOICE_LUFS) > 2.0:
            problems.append("%s: %.1f LUFS, more than 2 LU from %.0f" % (name, level, VOICE_LUFS))
        seconds, n = loudness.duration(sox, path), len(said)
        low, high = n * WORD_SECONDS[0], n * WORD_SECONDS[1] + PAUSES
        if not low <= seconds <= high:
            problems.append("%s: lasts %.2f s; %d words need %.2f to %.2f s"
                            % (name, seconds, n, low, high))
    # Each class of effect at its own loudness, and every effect clearly under the voices, so
    # that a praise is heard over the tap and sparkle that come with it.
    for cls, (target, names) in sorted(sounds.EFFECT_CLASSES.items()):
        for name in names:
            level = loudness.lufs(sox, os.path.join(pack, name))
            if level > VOICE_LUFS - 3.0 or abs(level - target) > 2.0:
                problems.append("%s: %.1f LUFS; a %s sound stands at %.0f, at least 3 LU under the "
                                "voices (%.0f)" % (name, level, cls, target, VOICE_LUFS))
    for name in MUSIC:
        level = loudness.lufs(sox, os.path.join(pack, name))
        if level > VOICE_LUFS - 4.0:
            problems.append("%s: %.1f LUFS is not well under the voices (%.0f)"
                            % (name, level, VOICE_LUFS))
    return problems


# ---------------------------------------------------------------- the other languages' voices

# The chooser's languages besides English; each has a folder of the same voice files.
VOICE_LANGUAGES = ["ar", "de", "es", "fr", "hi", "ja", "ko", "nl", "ru", "zh"]
# A language's voices, on the whole, as loud as the English ones.
LANGUAGE_LU = 1.0
CLIPPED = 0.999


def check_languages(pack, sox="sox"):
    """Every language has every voice file of the English set; each decodes, is heard and is
    not clipped; each language's set is within 1 LU of the English set's loudness."""
    with open(os.path.join(pack, "manifest.json"), encoding="utf-8") as fh:
        manifest = json.load(fh)
    english = sorted(manifest.get("voices", {}))
    listed = manifest.get("languageVoices", {})
    problems = []
    if not english:
        return ["manifest.json lists no English voices"]

    def level_of(path, name):
        try:
            return loudness.lufs(sox, path)
        except RuntimeError as e:
            problems.append("%s: does not decode (%s)" % (name, str(e).splitlines()[0]))
            return None

    english_levels = [level_of(os.path.join(pack, n), n) for n in english]
    english_levels = [x for x in english_levels if x is not None and math.isfinite(x)]
    if not english_levels:
        return problems + ["the English voices cannot be measured"]
    english_level = sum(english_levels) / len(english_levels)
    for code in VOICE_LANGUAGES:
        folder = os.path.join(pack, code)
        if code not in listed:
            problems.append("manifest.json lists no voices for %s" % code)
        levels = []
        for name in english:
            shown = "%s/%s" % (code, name)
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                problems.append("%s: missing" % shown)
                continue
            if name not in listed.get(code, {}):
                problems.append("%s: not in manifest.json" % shown)
            level = level_of(path, shown)
            if level is None:
                continue
            peak = loudness.peak(sox, path)
            if peak < 0.05 or not math.isfinite(level):
                problems.append("%s: silent" % shown)
                continue
            if peak >= CLIPPED:
                problems.append("%s: clipped (peak %.3f)" % (shown, peak))
            seconds = loudness.duration(sox, path)
            if seconds < 0.3:
                problems.append("%s: lasts only %.2f s" % (shown, seconds))
            levels.append(level)
        if levels:
            mean = sum(levels) / len(levels)
            if abs(mean - english_level) > LANGUAGE_LU:
                problems.append("%s: its voices are %.1f LUFS, the English ones %.1f: more than %.0f LU"
                                " apart" % (code, mean, english_level, LANGUAGE_LU))
    return problems


# ---------------------------------------------------------------- dirt the eraser takes

# Every picture the cleaning level draws into its canvas. The eraser leaves a pixel times one
# minus its alpha: an opaque pixel goes at once, a half-transparent one only fades.
DIRT = ["Cleaning_carpet_Dust.png", "Cleaning_window_dust_1.png", "FoamDirt.png",
        "Cleaning_spider_web_1.png", "Cleaning_spider_web_2.png", "Decoration_window.png"]


def half_transparent(path):
    """How many partly covered pixels lie among partly covered ones only: not on a rim
    between the drawing and the empty picture (or between two shapes of the drawing)."""
    surface = cairo.ImageSurface.create_from_png(path)
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = surface.get_data()

    def alpha(x, y):
        return data[y * stride + x * 4 + 3] if 0 <= x < w and 0 <= y < h else 0
    inside = 0
    for y in range(h):
        for x in range(w):
            if 0 < alpha(x, y) < 255 and not any(
                    alpha(x + i, y + j) in (0, 255) for i in (-1, 0, 1) for j in (-1, 0, 1)
                    if i or j):
                inside += 1
    return inside


def check_dirt(pack):
    problems = []
    for name in DIRT:
        n = half_transparent(os.path.join(pack, name))
        if n:
            problems.append("%s: %d pixels are half-transparent inside the drawing; the "
                            "eraser would leave them faintly there" % (name, n))
    return problems

# ---------------------------------------------------------------- buttons show something

# The pictures a child reads as buttons or slots. A tile (a button on a plain ground) needs a
# drawing over a share of its middle that differs from the ground; a shape (a silhouette, a
# slot's coloured object) needs that share of its middle covered at all.
BUTTONS = {
    "tile": ["Decoration_Panel_%d.png", "Language_%d.png", "Cleaning_Hint_Hand.png",
             "Cleaning_Hint_Broom.png", "Cleaning_Hint_Spray.png", "Cleaning_Hint_wiper.png",
             "Cleaning_Hint_dusting.png", "Cleaning_Text_hand.png", "Cleaning_Text_rubbish.png",
             "Cleaning_Text_Dustbin.png", "Cleaning_Text_Broom.png", "Cleaning_Text_spray.png",
             "Cleaning_Text_wiper.png", "Cleaning_Text_dusting.png", "Cleaning_Text_pop_hand.png",
             "Cleaning_Text_carpet.png", "Cleaning_Text_window-dust.png",
             "Cleaning_Text_window-spray.png", "Cleaning_Text_spider_web.png",
             "Cleaning_Text_Baloon.png", "setting_menu.png", "setting_next.png",
             "setting_replay.png", "setting_sound_on.png", "setting_sound_of.png",
             "MS_vocal-on.png", "MS_vocal-off.png", "MS_share.png", "MS_setting.png", "MS_play.png",
             "PopUp_Close.png", "EP_NO.png", "EP_YES.png"],
    "shape": ["HiddenObject_Panel_%d.png", "HiddenObject_Panel_shadow_%d.png"],
}
# The least share of the middle (the picture less 15 % on each side) that must be drawn.
DRAWN_AT_LEAST = {"tile": 0.10, "shape": 0.20}


def drawn_share(path, kind):
    """The share of the picture's middle that shows a drawing: for a tile, opaque pixels of
    another colour than the tile's own (its commonest colour there); for a shape, opaque
    pixels."""
    surface = cairo.ImageSurface.create_from_png(path)
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = surface.get_data()
    colours = {}
    pixels = []
    for y in range(int(h * 0.15), int(h * 0.85)):
        for x in range(int(w * 0.15), int(w * 0.85)):
            i = y * stride + x * 4
            a = data[i + 3]
            if a < 128:
                pixels.append(None)
                continue
            # Straight colour, in steps of 16: antialiasing and gradients stay one colour.
            c = tuple(data[i + k] * 255 // a // 16 for k in (2, 1, 0))
            colours[c] = colours.get(c, 0) + 1
            pixels.append(c)
    if not pixels:
        return 0.0
    if kind == "shape":
        return sum(c is not None for c in pixels) / len(pixels)
    ground = max(colours, key=colours.get) if colours else None
    return sum(c is not None and max(abs(c[k] - ground[k]) for k in range(3)) > 2
               for c in pixels) / len(pixels)


def check_buttons(pack):
    files = set(os.listdir(pack))
    problems = []
    for kind, names in sorted(BUTTONS.items()):
        for pattern in names:
            for name in expand(pattern, files)[0]:
                if name not in files:
                    problems.append("%s is not in the pack" % name)
                    continue
                share = drawn_share(os.path.join(pack, name), kind)
                if share < DRAWN_AT_LEAST[kind]:
                    problems.append("%s: only %.0f %% of its middle is drawn (at least %.0f %%); "
                                    "a child cannot tell what it stands for"
                                    % (name, 100 * share, 100 * DRAWN_AT_LEAST[kind]))
    return problems


CHECKS = {"edges": check_edges, "glyphs": check_glyphs, "voices": check_voices, "dirt": check_dirt,
          "languages": check_languages, "buttons": check_buttons}


def check(pack, sources):
    if not os.path.isdir(pack):
        return ["the pack %s does not exist; build the 'assets' target first" % pack]
    files = set(os.listdir(pack))
    names = [("required", n) for n in REQUIRED]
    names += [("%s:%d" % (f, n), s) for f, n, s in literals(sources)]
    return missing_names(names, files) + check_pack_files(pack, files)


def self_test(pack):
    """The checker itself: a misspelt name and an incomplete range must be reported."""
    files = set(os.listdir(pack))
    cases = [
        ('"Decoration_flor_1.png"', True),
        ('"Decoration_floor_1.png"', False),
        ('"Cleaning_Trash_%d.png"', False),
        ('"HiddenObject_%02d.png"', True),
        ('"Girl_%d.json"', False),
        ('"Nothing_like_this_%d.png"', True),
        ('"sparkle %d.mp3"', False),
        ('"Sparkle 1.mp3"', True),
        ('"C1.json", "C1.atlas"', False),
    ]
    failures = []
    # The edge check sees a drawing that runs out of its picture, and lets a bleed side be.
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "clipped.png")
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 20, 20)
        cr = cairo.Context(surface)
        cr.arc(10, 2, 5, 0, 6.3)
        cr.fill()
        surface.write_to_png(path)
        if edge_touches(path, "") != ["t"] or edge_touches(path, "t") != []:
            failures.append("edge check missed a drawing cut off at the top")
    # The dirt check sees a half-transparent patch, and lets an opaque disc's rim be.
    with tempfile.TemporaryDirectory() as tmp:
        for name, rgba, should_fail in (("veil.png", (0, 0, 0, 0.5), True),
                                        ("disc.png", (0, 0, 0, 1), False)):
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 20, 20)
            cr = cairo.Context(surface)
            cr.arc(10, 10, 6.3, 0, 6.3)
            cr.set_source_rgba(*rgba)
            cr.fill()
            surface.write_to_png(os.path.join(tmp, name))
            if bool(half_transparent(os.path.join(tmp, name))) != should_fail:
                failures.append("dirt check %s %s" % ("missed" if should_fail else
                                                      "wrongly reported", name))
    # The button check sees an empty tile and a bare outline, and lets a drawn tile be.
    with tempfile.TemporaryDirectory() as tmp:
        for name, kind, icon, should_fail in (("empty.png", "tile", None, True),
                                              ("icon.png", "tile", 14, False),
                                              ("ring.png", "shape", None, True)):
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 40, 40)
            cr = cairo.Context(surface)
            cr.rectangle(2, 2, 36, 36)
            cr.set_source_rgb(1, 1, 1) if kind == "tile" else cr.set_source_rgb(0.5, 0.5, 0.5)
            cr.fill() if kind == "tile" else cr.stroke()
            if icon:
                cr.arc(20, 20, icon / 2.0 + 4, 0, 6.3)
                cr.set_source_rgb(0.9, 0.2, 0.4)
                cr.fill()
            surface.write_to_png(os.path.join(tmp, name))
            share = drawn_share(os.path.join(tmp, name), kind)
            if (share < DRAWN_AT_LEAST[kind]) != should_fail:
                failures.append("button check %s %s (%.2f drawn)" % (
                    "missed" if should_fail else "wrongly reported", name, share))
    for code, should_fail in cases:
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "Scene.cpp"), "w") as f:
                f.write("auto* s = load(%s);\n" % code)
            found = literals(tmp)
            problems = missing_names([("%s:%d" % (a, b), c) for a, b, c in found], files)
            if not found or bool(problems) != should_fail:
                failures.append("checker %s %s" % ("missed" if should_fail else "wrongly reported",
                                                   code))
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--sources", required=True)
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--check", choices=sorted(CHECKS))
    ap.add_argument("--sox", default="sox")
    a = ap.parse_args()
    if not os.path.isdir(a.pack):
        problems = ["the pack %s does not exist; build the 'assets' target first" % a.pack]
    elif a.self_test:
        problems = self_test(a.pack)
    elif a.check in ("voices", "languages"):
        problems = CHECKS[a.check](a.pack, a.sox)
    elif a.check:
        problems = CHECKS[a.check](a.pack)
    else:
        problems = check(a.pack, a.sources)
    for p in problems:
        print(p)
    if problems:
        print("%d problem(s)" % len(problems))
        return 1
    print("asset pack ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
