#!/usr/bin/python3
"""Generates Brisella's whole asset pack from the descriptions in gen/.

The pack is a flat folder: the game looks files up by bare name. The only folders are the
other languages' voices ("fr/AMAZING .mp3"), which the audio layer finds before the English
ones. The output depends only on
these sources, the installed tools and the installed fonts, so two builds give the same bytes.
"""
import argparse
import json
import multiprocessing
import os
import shutil
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen import common, data, fonts, language_voices, preview, room, skeletons, sounds, things, ui  # noqa: E402,E501


class Pictures(list):
    """The names a picture group wrote, with the sides each may bleed on and what is clipped."""

    def __init__(self):
        super().__init__()
        self.bleed = {}
        self.problems = []


def save_pictures(out, pictures):
    names = Pictures()
    for p in pictures:
        p.surface.flush()
        p.surface.write_to_png(os.path.join(out, p.name))
        names.append(p.name)
        if p.bleed:
            names.bleed[p.name] = p.bleed
        for problem in common.edge_problems(p):
            names.problems.append("%s: the drawing touches the %s" % (p.name, problem))
    return names


# Each group runs in a worker of its own; a group returns the names of the files it wrote.
def group_room(out, opts):
    return save_pictures(out, room.all_pictures())


def group_things(out, opts):
    return save_pictures(out, things.all_pictures())


def group_ui(out, opts):
    return save_pictures(out, ui.all_pictures())


def group_skeletons(out, opts):
    return skeletons.build(out)


def group_data(out, opts):
    return data.build(out)


def group_fonts(out, opts):
    shutil.copyfile(opts.font_decorative, os.path.join(out, "decorative-demibold.ttf"))
    shutil.copyfile(opts.font_bubble, os.path.join(out, "bubble_sharp.ttf"))
    return ["decorative-demibold.ttf", "bubble_sharp.ttf"] + fonts.build(out)


def sound_job(args):
    out, tools, spec = args
    if spec[0] in language_voices.LINES:
        return language_voices.make(out, tools, spec)
    return sounds.make(out, tools, spec)


GROUPS = [
    ("room pieces and their variants", group_room),
    ("props, hidden objects, rubbish, balloons, dirt and dustbin", group_things),
    ("panels, buttons, tools, popups, splash and loading screens", group_ui),
    ("skeletons with their atlases", group_skeletons),
    ("particles and the strings table", group_data),
    ("fonts, with trimmed Noto faces for the other scripts", group_fonts),
]


def run_group(args):
    index, out, opts = args
    label, fn = GROUPS[index]
    t0 = time.time()
    names = fn(out, opts)
    return index, label, names, time.time() - t0


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])


def room_layout():
    """Where the room puts each picture (design coordinates of its centre), as the pictures
    are drawn for it: the game's room is checked against this by its tests."""
    def at(xy):
        return [xy[0], xy[1]]

    def picture(role):  # a piece with looks shows its first one in every level
        return "Decoration_%s_1.png" % role if role in room.LOOKS else "Decoration_%s.png" % role
    pieces = {picture(role): at(centre) for role, (centre, _) in room.PIECES.items()}
    return {
        "pieces": pieces,
        "props": {"Decoration_obj_%d.png" % k: at(centre) for k, (centre, _, _) in things.PROPS.items()},
        "webs": {"Cleaning_spider_web_%d.png" % k: at(centre) for k, (centre, _) in things.WEBS.items()},
        "balloons": {"Cleaning_Ballon_%d.png" % (i + 1): at(xy) for i, xy in enumerate(things.BALLOON_POS)},
        "rubbish": {"Cleaning_Trash_%d.png" % (i + 1): at(xy) for i, xy in enumerate(things.RUBBISH_POS)},
    }


def write_manifest(out, bleed, voice, language_engines):
    pictures = {}
    for name in sorted(os.listdir(out)):
        if name.endswith(".png"):
            w, h = png_size(os.path.join(out, name))
            pictures[name] = {"width": w, "height": h}
            if name in bleed:
                pictures[name]["bleed"] = bleed[name]
    files = sorted(n for n in os.listdir(out)
                   if n != "manifest.json" and os.path.isfile(os.path.join(out, n)))
    # The words of every voice and the voice that said them, for the pack's check.
    voices = {name: {"words": words, "voice": voice} for name, words in sounds.voices().items()}
    languages = language_voices.manifest(language_engines)
    manifest = {"pictures": pictures, "files": files, "voices": voices,
                "languageVoices": languages, "room": room_layout()}
    with open(os.path.join(out, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, sort_keys=True, ensure_ascii=False)
        f.write("\n")
    return len(pictures)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True)
    ap.add_argument("--stamp")
    ap.add_argument("--contact-sheet")
    ap.add_argument("--room-preview")
    ap.add_argument("--silhouettes")
    ap.add_argument("--font-decorative", required=True)
    ap.add_argument("--font-bubble", required=True)
    ap.add_argument("--espeak", default="espeak-ng")
    ap.add_argument("--sox", default="sox")
    ap.add_argument("--lame", default="lame")
    ap.add_argument("--festival", default="")
    ap.add_argument("--text2wave", default="")
    ap.add_argument("--jobs", type=int, default=2)
    opts = ap.parse_args()

    t0 = time.time()
    out = opts.out
    # Start from an empty folder so that a renamed asset leaves nothing stale behind.
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    tools = {"espeak": opts.espeak, "sox": opts.sox, "lame": opts.lame,
             "festival": opts.festival, "text2wave": opts.text2wave}
    # The natural voice when festival has it; espeak-ng otherwise.
    tools["voice"] = "festival" if opts.text2wave and sounds.festival_ready(tools) else "espeak-ng"
    if tools["voice"] != "festival":
        print("assets: festival or its voice festvox-us-slt-hts is missing; voices from espeak-ng",
              flush=True)

    # The other languages: festival's voice where Debian has one for the language.
    tools["language_voices"] = language_voices.engines(tools)
    for code, v in sorted(language_voices.VOICES.items()):
        if "festival" in v and tools["language_voices"][code] != "festival":
            print("assets: festival's %s is missing; the %s voices from espeak-ng"
                  % (v["festival"], code), flush=True)

    jobs = max(1, opts.jobs)
    ctx = multiprocessing.get_context("fork")
    with ctx.Pool(jobs) as pool:
        sound_specs = sounds.catalogue() + language_voices.catalogue()
        sound_result = pool.imap_unordered(sound_job, [(out, tools, s) for s in sound_specs])
        bleed, problems = {}, []
        for index, label, names, dt in pool.imap_unordered(
                run_group, [(i, out, opts) for i in range(len(GROUPS))]):
            print("assets: %-62s %4d files  %5.1f s" % (label, len(names), dt), flush=True)
            bleed.update(getattr(names, "bleed", {}))
            problems += getattr(names, "problems", [])
        done = 0
        for name in sound_result:
            done += 1
            if done % 10 == 0 or done == len(sound_specs):
                print("assets: voices, effects and music %d/%d" % (done, len(sound_specs)),
                      flush=True)
        print("assets: %-62s %4d files" % ("voices, effects and music", done), flush=True)
    # A picture whose drawing runs into its edge is cut off on screen.
    if problems:
        for problem in sorted(problems):
            print("assets: %s" % problem, file=sys.stderr)
        print("assets: %d picture(s) clipped at their edges" % len(problems), file=sys.stderr)
        sys.exit(1)

    count = write_manifest(out, bleed, tools["voice"], tools["language_voices"])
    print("assets: manifest.json lists %d pictures" % count, flush=True)
    if opts.contact_sheet:
        preview.contact_sheet(out, opts.contact_sheet)
        print("assets: contact sheet %s" % os.path.basename(opts.contact_sheet), flush=True)
    if opts.silhouettes:
        preview.silhouette_sheet(out, opts.silhouettes)
        print("assets: silhouettes %s" % os.path.basename(opts.silhouettes), flush=True)
    if opts.room_preview:
        preview.room_preview(out, opts.room_preview)
        print("assets: room preview %s" % os.path.basename(opts.room_preview), flush=True)
    total = sum(len(files) for _, _, files in os.walk(out))
    print("assets: %d files in %.1f s" % (total, time.time() - t0), flush=True)
    if opts.stamp:
        with open(opts.stamp, "w") as f:
            f.write("%d files\n" % total)


if __name__ == "__main__":
    main()
