#!/usr/bin/env python3
"""The game on a damaged asset pack: each file of the pack removed, cut in half and
garbled, one at a time, under every scene and the whole-loop script, through the headless
runner. A case fails when the runner crashes or hangs, when it writes a warning or error
line that does not name the damaged file or more than one such line, or, for the
whole-loop script, when the game no longer goes through the same scenes as on the whole
pack (a level that cannot be finished any more).

    damaged_pack.py --runner build/apps/brisella-headless --assets build/assets       # all
    damaged_pack.py --runner ... --assets ... --short                                  # CI's

The short form takes a few files of every kind (the pieces the levels finish by, a hidden
object, a sound, a skeleton and its atlas, a particle list, the strings table, a font)
under the whole-loop script only. Each case gets a pack of its own: links to every file
of the whole pack but the damaged one.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys

SCENES = ["splash", "main", "hidden", "cleaning", "decoration", "language", "exit"]
MODES = ["removed", "truncated", "garbled"]
SHORT_FILES = ["Decoration_window.png", "Decoration_carpet_1.png", "HiddenObject_3.png", "HiddenObject_Panel_5.png",
               "Cleaning_carpet_Dust.png", "AMAZING .mp3", "Girl_1.json", "C2.atlas", "spray.plist",
               "MultiLanguage.plist", "decorative-demibold.ttf"]
# The warning, error and assertion lines the runner lists at its end.
PROBLEM = re.compile(r"^  [WEA]/")
# The skeleton loader's lines for an atlas, and a skeleton file, it cannot read at all, in
# the words the game has always used: the only lines that do not name their file.
FIXED_LINES = {".atlas": "A/assert: Error reading atlas file.", ".json": "A/assert: Error reading skeleton data file."}


def names(line, name):
    return name in line or line == FIXED_LINES.get(os.path.splitext(name)[1])


def damage(data, mode):
    if mode == "truncated":
        return data[: len(data) // 2]
    # Garbled: the header is kept (so the file still looks like its kind), then every
    # seventh byte is flipped.
    out = bytearray(data)
    for i in range(min(16, len(out) // 4), len(out), 7):
        out[i] ^= 0x5A
    return bytes(out)


def make_pack(whole, folder, name, mode):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in os.listdir(whole):
        if f != name:
            os.symlink(os.path.join(whole, f), os.path.join(folder, f))
    if mode != "removed":
        with open(os.path.join(whole, name), "rb") as f:
            data = f.read()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(damage(data, mode))


def runner_args(args, case_dir, scene):
    cmd = [args.runner, "--seed", "1", "--data", os.path.join(case_dir, "data"), "--out", case_dir]
    if args.gl:
        cmd += ["--gl", "--size", "256x192"]
    if scene == "loop":
        cmd += ["--script", args.loop_script]
    else:
        cmd += ["--scene", scene, "--until", str(args.scene_time)]
    return cmd


def scenes_of(folder):
    """(dump name, scene, incoming scene of a change) of every loop dump, in order."""
    out = []
    for n in sorted(f for f in os.listdir(folder) if f.startswith("loop-") and f.endswith(".json")):
        with open(os.path.join(folder, n)) as f:
            d = json.load(f)
        out.append((n, d["scene"], (d.get("transition") or {}).get("incoming")))
    return out


def run_case(args, name, mode, scene, expected):
    case_dir = os.path.join(args.work, "%s-%s-%s" % (re.sub(r"[^A-Za-z0-9_.-]", "_", name), mode, scene))
    pack = os.path.join(case_dir, "pack")
    make_pack(args.assets, pack, name, mode)
    env = dict(os.environ, BRISELLA_ASSETS=pack)
    cmd = runner_args(args, case_dir, scene)
    try:
        run = subprocess.run(cmd, capture_output=True, text=True, errors="replace", env=env, timeout=args.timeout)
    except subprocess.TimeoutExpired:
        return "hangs (no end after %d s): %s" % (args.timeout, " ".join(cmd))
    except OSError as e:
        return "the runner could not be started (%s)" % e
    fault = None
    lines = [l.strip() for l in run.stdout.splitlines() if PROBLEM.match(l)]
    if run.returncode not in (0, 1):
        fault = "ends with exit code %d" % run.returncode
    elif "runtime error:" in run.stderr or "Sanitizer" in run.stderr:
        fault = "a sanitizer report"
    elif any(not names(l, name) for l in lines):
        fault = "a line that does not name the file: %s" % next(l for l in lines if not names(l, name))
    elif len(lines) > 1:
        fault = "%d lines for one fault: %s" % (len(lines), " | ".join(lines[:4]))
    elif scene == "loop" and scenes_of(case_dir) != expected:
        got = scenes_of(case_dir)
        differ = next((g for g, e in zip(got, expected) if g != e), got[len(expected):len(expected) + 1])
        fault = "the game goes another way (%d of %d dumps; first differing: %s)" % (len(got), len(expected), differ)
    if fault:
        tail = "\n      ".join((run.stdout + run.stderr).strip().splitlines()[-6:])
        return "%s\n      BRISELLA_ASSETS=%s %s\n      %s" % (fault, pack, " ".join(cmd), tail)
    shutil.rmtree(case_dir, ignore_errors=True)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", required=True, help="the brisella-headless program")
    ap.add_argument("--assets", required=True, help="the whole asset pack")
    ap.add_argument("--loop-generator", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                             "scripts", "make-loop-script.py"))
    ap.add_argument("--work", default="damaged-pack-work", help="packs and dumps of the cases go here")
    ap.add_argument("--short", action="store_true", help="a few files of every kind, the whole-loop script only")
    ap.add_argument("--files", default="", help="only the files whose names match this regular expression")
    ap.add_argument("--modes", default=",".join(MODES), help="removed, truncated, garbled (comma-separated)")
    ap.add_argument("--scenes", default=",".join(SCENES + ["loop"]), help="scenes and 'loop' (comma-separated)")
    ap.add_argument("--scene-time", type=float, default=4.0, help="game seconds each scene runs")
    ap.add_argument("--timeout", type=int, default=120, help="wall seconds before a case counts as hung")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    ap.add_argument("--gl", action="store_true", help="draw every frame through EGL")
    args = ap.parse_args()

    args.assets = os.path.abspath(args.assets)
    args.work = os.path.abspath(args.work)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    with open(os.path.join(args.assets, "manifest.json")) as f:
        manifest = json.load(f)
    files = [n for n in manifest["files"] if not n.endswith(".txt")]
    if args.short:
        files = [n for n in SHORT_FILES if n in files]
        args.scenes = "loop"
    if args.files:
        files = [n for n in files if re.search(args.files, n)]
    modes = [m for m in args.modes.split(",") if m]
    scenes = [s for s in args.scenes.split(",") if s]

    expected = []
    if "loop" in scenes:
        args.loop_script = os.path.join(args.work, "loop.json")
        subprocess.run([sys.executable, args.loop_generator, args.loop_script], check=True)
        whole = os.path.join(args.work, "whole")
        os.makedirs(whole)
        run = subprocess.run(runner_args(args, whole, "loop"), capture_output=True, text=True,
                             env=dict(os.environ, BRISELLA_ASSETS=args.assets))
        if run.returncode != 0:
            sys.exit("damaged pack: the whole pack does not run clean:\n" + run.stdout + run.stderr)
        expected = scenes_of(whole)

    cases = [(n, m, s) for n in files for m in modes for s in scenes]
    print("damaged pack: %d cases (%d files, %s, %s)" % (len(cases), len(files), "/".join(modes), "/".join(scenes)),
          flush=True)
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run_case, args, *c, expected): c for c in cases}
        for fut in concurrent.futures.as_completed(futures):
            why = fut.result()
            if why:
                failures += 1
                print("damaged pack: %s %s under %s: %s" % (*futures[fut], why), flush=True)
    print("damaged pack: %d of %d cases failed" % (failures, len(cases)) if failures else
          "damaged pack: every one of %d cases held" % len(cases))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
