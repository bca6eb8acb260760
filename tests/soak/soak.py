#!/usr/bin/env python3
"""Random play, for a long time: seeded scripts of touches, drags, back keys and trips to
the background, played by the headless runner in every scene of the game, one runner
process per segment, each starting in the next scene of the game's scene table (names
from `brisella-headless --help`), all sharing one settings folder.

While a segment runs, its resident memory and the settings file are watched; its dumps
(one per second of game time) are checked afterwards. A segment fails on: a sanitizer
report, an exit code other than 0 (the runner's 1 means warning or error lines), a scene
that is none of the game's, input switched off for longer than the longest lock the game
has, a settings file that does not read, or resident memory that grows between the first
and the last quarter of the run. The figures are printed at the end.

    soak.py --runner build-asan/apps/brisella-headless --game-time 3600   # the long form
    soak.py --runner build/apps/brisella-headless --game-time 140         # CI's short one
    soak.py --runner build/apps/brisella-headless --kiosk --game-time 3600 --no-gl

With --kiosk the game runs in kiosk mode and the play adds what a toddler does to a
kiosk: keys mashed in bursts (the back key among them), taps of several fingers at once
and a palm resting on the glass. A segment then also fails when the parent gate opened;
the figures say how often it was shown and how often it opened.

A failed segment prints the runner command that plays it again (the scripts stay in
--work).
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import time

# The game layers a scene may show (the running scene's game layer, as the dump names it).
GAME_SCENES = {"MainScreen", "HiddenView", "CleaningView", "DecorationView",
               "SplashActivity", "LanguageSelection", "ExitPopup"}
# Popups over another screen in the game; opened as a scene of their own (--scene), closing
# one leaves its empty scene behind, and there play ends.
POPUPS = {"LanguageSelection", "ExitPopup"}
# The runner's names of the levels' scenes, in the order of the game.
LEVEL_SCENES = ["hidden", "cleaning", "decoration"]
SANITIZER_MARKERS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                     "SUMMARY: UndefinedBehaviorSanitizer", "SUMMARY: AddressSanitizer")
DESIGN_W, DESIGN_H = 1024, 768


def scene_names(runner):
    """The scene names the runner takes, in the order of the game's scene table."""
    out = subprocess.run([runner, "--help"], capture_output=True, text=True, check=True).stdout
    m = re.search(r"--scene NAME\s+[^:]*:\s*(.+)", out)
    if not m:
        sys.exit("soak: the runner's --help names no scenes")
    return [n.strip() for n in m.group(1).split(",") if n.strip()]


# ---- The generator ------------------------------------------------------------------------

# The levels' menu button (the way home) is in the top left corner: random touches there
# would end a level within seconds, so most that land there are drawn again.
HOME_CORNER = (0, 660, 110, DESIGN_H)  # x0, y0, x1, y1
HOME_KEPT = 0.05
# Buttons that lead on into the levels: the main screen's play button, the hidden-object
# level's and the cleaning level's next buttons. Some taps go there, so that play that has
# left the levels soon comes back.
ONWARD = [(540, 342), (922, 720), (835, 150)]
ONWARD_SHARE = 0.06


def in_home_corner(p):
    x0, y0, x1, y1 = HOME_CORNER
    return x0 <= p[0] <= x1 and y0 <= p[1] <= y1


def point(rng):
    # Mostly anywhere; now and then at an edge or a corner, where hit tests end.
    while True:
        if rng.random() < 0.1:
            p = [rng.choice([0, 1, DESIGN_W - 1, DESIGN_W]), rng.choice([0, 1, DESIGN_H - 1, DESIGN_H])]
        else:
            p = [round(rng.uniform(0, DESIGN_W), 1), round(rng.uniform(0, DESIGN_H), 1)]
        if not in_home_corner(p) or rng.random() < HOME_KEPT:
            return p


def tap_point(rng):
    if rng.random() < ONWARD_SHARE:
        x, y = rng.choice(ONWARD)
        return [round(x + rng.uniform(-15, 15), 1), round(y + rng.uniform(-15, 15), 1)]
    return point(rng)


# Kiosk play: the keys a child mashes (the runner's names; escape is the back key too).
MASHED_KEYS = ["back", "escape", "backspace", "menu", "enter", "space", "tab", "left", "right", "up", "down",
               "f1", "pause"] + [chr(c) for c in range(ord("a"), ord("z") + 1)] + [str(d) for d in range(10)]
# Share of the events that are kiosk play, when it is on.
KIOSK_SHARE = 0.4


def kiosk_steps(rng, t, steps, counts):
    """One burst of toddler play at time t: mashed keys, a many-finger tap or a resting palm."""
    kind = rng.choice(["mash", "mash", "fingers", "palm"])
    if kind == "mash":
        at = t
        for _ in range(rng.randint(3, 12)):
            key = rng.choice(MASHED_KEYS)
            steps.append({"at": round(at, 3), "key": key, "action": rng.choice(["both", "both", "press", "release"])})
            counts["keys"] += 1
            counts["back"] += key in ("back", "escape")
            at += rng.uniform(0.02, 0.2)
    elif kind == "fingers":
        # Up to five fingers land together and lift again soon, anywhere, corners included.
        for finger in range(10, 10 + rng.randint(2, 5)):
            p = point(rng)
            start = t + rng.uniform(0, 0.08)
            steps.append({"at": round(start, 3), "touch": "down", "x": p[0], "y": p[1], "id": finger})
            steps.append({"at": round(start + rng.uniform(0.05, 0.6), 3), "touch": "up", "x": p[0], "y": p[1],
                          "id": finger})
        counts["touches"] += 1
        counts["many"] += 1
    else:
        # A palm: three to five fingers close together, resting for up to five seconds and
        # shifting a little.
        centre = point(rng)
        rest = rng.uniform(1.0, 5.0)
        for finger in range(20, 20 + rng.randint(3, 5)):
            p = [min(DESIGN_W, max(0, centre[0] + rng.uniform(-60, 60))),
                 min(DESIGN_H, max(0, centre[1] + rng.uniform(-60, 60)))]
            steps.append({"at": round(t, 3), "touch": "down", "x": round(p[0], 1), "y": round(p[1], 1), "id": finger})
            for k in range(int(rest / 0.5)):
                p = [min(DESIGN_W, max(0, p[0] + rng.uniform(-4, 4))), min(DESIGN_H, max(0, p[1] + rng.uniform(-4, 4)))]
                steps.append({"at": round(t + 0.5 * (k + 1), 3), "touch": "move", "x": round(p[0], 1),
                              "y": round(p[1], 1), "id": finger})
            steps.append({"at": round(t + rest + 0.01, 3), "touch": "up", "x": round(p[0], 1), "y": round(p[1], 1),
                          "id": finger})
        counts["touches"] += 1
        counts["palms"] += 1
        return t + rest
    return t


def generate_script(rng, duration, dump_every, kiosk=False):
    """Steps for `duration` seconds of game time; returns (steps, counts)."""
    steps, counts = [], {"taps": 0, "drags": 0, "touches": 0, "back": 0, "background": 0}
    if kiosk:
        counts.update({"keys": 0, "many": 0, "palms": 0})
    t = 0.2
    in_background_until = -1.0
    while t < duration - 0.5:
        if kiosk and rng.random() < KIOSK_SHARE:
            t = kiosk_steps(rng, t, steps, counts) + rng.expovariate(1 / 0.7)
            continue
        # The back key leaves a level for the main screen, and a trip to the background
        # stops play: both rare, or random play would hardly stay in a level long enough
        # to do anything there.
        kind = rng.choices(["tap", "drag", "fingers", "back", "background"], [52, 31, 10, 0.1, 2])[0]
        if kind == "tap":
            steps.append({"at": round(t, 3), "tap": tap_point(rng)})
            counts["taps"] += 1
            counts["touches"] += 1
        elif kind == "drag":
            over = round(rng.uniform(0.1, 1.6), 2)
            path = [point(rng) for _ in range(rng.randint(2, 6))]
            steps.append({"at": round(t, 3), "drag": path, "over": over})
            counts["drags"] += 1
            counts["touches"] += 1
        elif kind == "fingers":
            # Two fingers at once, each down, moved and up on its own id; an up may be missing
            # (a finger that leaves the glass unseen) and a move may come before its down.
            for finger in (1, 2):
                start = t + rng.uniform(0, 0.3)
                p = point(rng)
                steps.append({"at": round(start, 3), "touch": "down", "x": p[0], "y": p[1], "id": finger})
                for k in range(rng.randint(0, 4)):
                    p = point(rng)
                    steps.append({"at": round(start + 0.05 * (k + 1), 3), "touch": "move", "x": p[0], "y": p[1],
                                  "id": finger})
                if rng.random() < 0.9:
                    steps.append({"at": round(start + 0.4, 3), "touch": "up", "x": p[0], "y": p[1], "id": finger})
                counts["touches"] += 1
        elif kind == "back":
            steps.append({"at": round(t, 3), "key": "back", "action": rng.choice(["both", "both", "press", "release"])})
            counts["back"] += 1
        elif t > in_background_until:
            away = round(rng.uniform(0.1, 4.0), 2)
            steps.append({"at": round(t, 3), "background": True})
            steps.append({"at": round(t + away, 3), "foreground": True})
            in_background_until = t + away
            counts["background"] += 1
        t += rng.expovariate(1 / 0.7)  # a touch every 0.7 s on average, bursts and pauses
    n = 0
    d = dump_every
    while d <= duration + 1e-9:
        steps.append({"at": round(d, 3), "dump": "dump-%06d.json" % n})
        n += 1
        d += dump_every
    steps.sort(key=lambda s: s["at"])  # equal times keep their order
    return steps, counts


# ---- Watching a run -----------------------------------------------------------------------

def proc_memory(pid):
    """(resident, peak resident) in kB of a running process, or None."""
    try:
        with open("/proc/%d/status" % pid) as f:
            text = f.read()
    except OSError:
        return None
    rss = re.search(r"VmRSS:\s+(\d+)", text)
    hwm = re.search(r"VmHWM:\s+(\d+)", text)
    return (int(rss.group(1)), int(hwm.group(1))) if rss and hwm else None


def settings_problem(data_dir):
    """Why the settings file does not read as the store writes it, or None."""
    path = os.path.join(data_dir, "settings.json")
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except FileNotFoundError:
        return None  # not written yet
    except OSError as e:
        return "cannot be read: %s" % e
    try:
        doc = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        return "is not JSON (%s)" % e
    if not isinstance(doc, dict):
        return "is not an object"
    kinds = {"bool": bool, "int": int, "float": (int, float), "string": str}
    for key, entry in doc.items():
        if not isinstance(entry, dict) or entry.get("type") not in kinds or "value" not in entry:
            return "entry %r is malformed" % key
        value = entry["value"]
        if not isinstance(value, kinds[entry["type"]]) or (entry["type"] != "bool" and isinstance(value, bool)):
            return "entry %r has a value of the wrong type" % key
    return None


def textures_of(node):
    """The pictures a dump's tree of nodes shows."""
    found, stack = set(), [node] if node else []
    while stack:
        n = stack.pop()
        if n.get("texture"):
            found.add(n["texture"])
        stack.extend(n.get("children", []))
    return found


def check_dumps(dumps, dump_every, max_lock, problems):
    """Checks dumps in the order of time; adds what is wrong to problems; returns figures."""
    seen, game_time, off_since, longest_off, last_scene, changes, count = {}, 0.0, None, 0.0, None, 0, 0
    first_seen, longest_at, foreign_at, closed_at, off_running = {}, (0.0, 0.0), None, None, 0.0
    last_enables = set()
    timeline = {}  # dump time: the scene shown
    pictures, last_new_picture = set(), 0.0
    for d in dumps:
        count += 1
        now = d["time"]
        timeline[round(now / dump_every)] = d["scene"]
        shown = textures_of(d.get("nodes"))
        if shown - pictures:
            pictures |= shown
            last_new_picture = now
        scenes = [d["scene"]]
        if "transition" in d:
            scenes += [d["transition"].get("incoming"), d["transition"].get("outgoing")]
        if (d["scene"] == "Scene" and "transition" not in d and not d.get("nodes", {}).get("children")
                and (last_scene in POPUPS or closed_at is not None)):
            closed_at = now if closed_at is None else closed_at
            scenes = []
        for s in scenes:
            if s not in GAME_SCENES and foreign_at is None:
                foreign_at = now
                problems.append("at %.2f s the scene is %r, which is none of the game's" % (now, s))
        if scenes:
            first_seen.setdefault(d["scene"], now)
            seen[d["scene"]] = seen.get(d["scene"], 0) + dump_every
        if d["scene"] != last_scene:
            changes += last_scene is not None
            last_scene = d["scene"]
        # A lock only counts while the game runs: in the background its timers stand still,
        # so the time there is left out of the lock's length.
        # A Touch_Enable pending at the last dump and gone now ran: input was on in between,
        # for less than a dump's time, and this is a lock of its own.
        enables = {(x.get("target"), x.get("callback")) for x in d.get("schedules", [])
                   if "Touch_Enable" in str(x.get("callback"))}
        if not d["input"] and off_since is not None and last_enables - enables:
            off_since = None
        last_enables = enables
        if not d["input"]:
            if off_since is None:
                off_since, off_running = now, 0.0
            if not d.get("paused"):
                off_running += dump_every
            if off_running > longest_off:
                longest_off, longest_at = off_running, (off_since, now)
        else:
            off_since = None
        game_time = now
    if longest_off > max_lock:
        problems.append("input was off for %.1f s in a row (the dumps from %.0f s to %.0f s), more than the "
                        "%.1f s the game locks it at most" % (longest_off, longest_at[0], longest_at[1], max_lock))
    # Memory counts from when every scene of the run has been entered once and every
    # picture it shows has been shown once (and had a second to load): a scene or a
    # picture seen for the first time brings its textures (the decoration level's pieces
    # one choice at a time), and the allocator and the GL driver keep what they got.
    warm = max(list(first_seen.values()) + [last_new_picture]) + dump_every if first_seen else 0.0
    return {"time": game_time, "seen": seen, "changes": changes, "longest_off": longest_off, "dumps": count,
            "warm": warm, "longest_at": longest_at, "foreign_at": foreign_at, "closed_at": closed_at,
            "timeline": timeline}


def check_memory(samples, warm, max_growth_mb, problems):
    """Resident memory (samples of (game time, kB)) after the run is warm (see check_dumps):
    the last quarter of that time against the first. None when too little of the run is
    left after warming up to tell: under 30 s of game time, the first uses of a level's
    tools and pictures (and the sanitizer's quarantine filling up) outweigh any leak."""
    samples = [(t, m) for t, m in samples if t > warm]
    if len(samples) < 8 or samples[-1][0] - samples[0][0] < 30:
        return None
    first, last = samples[0][0], samples[-1][0]
    quarter = (last - first) / 4
    early = [m for t, m in samples if t <= first + quarter]
    late = [m for t, m in samples if t >= last - quarter]
    growth_kb = median(late) - median(early)
    if growth_kb > max_growth_mb * 1024:
        problems.append("resident memory grew by %.1f MB from the first quarter of the run to the last"
                        % (growth_kb / 1024))
    return growth_kb


def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2] if xs else 0


def run_segment(args, index, scene, seed, duration, work):
    rng = random.Random(seed)
    seg_dir = os.path.join(work, "segment-%02d-%s" % (index, scene))
    shutil.rmtree(seg_dir, ignore_errors=True)
    os.makedirs(seg_dir)
    steps, counts = generate_script(rng, duration, args.dump_every, args.kiosk)
    script = os.path.join(seg_dir, "script.json")
    with open(script, "w") as f:
        json.dump(steps, f, indent=0)
    cmd = [args.runner, "--scene", scene, "--seed", str(seed), "--script", script, "--until", str(duration),
           "--data", args.data, "--out", seg_dir]
    if args.gl:
        cmd.append("--gl")
    if args.kiosk:
        cmd.append("--kiosk")
    if args.size:
        cmd += ["--size", args.size]
    env = dict(os.environ)
    # A small quarantine for freed memory, so that resident memory shows the game's own.
    env["ASAN_OPTIONS"] = ":".join(x for x in [env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=16"] if x)
    stderr_path = os.path.join(seg_dir, "stderr.txt")
    stdout_path = os.path.join(seg_dir, "stdout.txt")
    samples, peak, settings_reads, problems = [], 0, 0, []
    start = time.monotonic()
    # Both outputs to files: a pipe nobody reads until the end could fill and stop the run.
    with open(stderr_path, "w") as err, open(stdout_path, "w") as stdout:
        proc = subprocess.Popen(cmd, stdout=stdout, stderr=err, env=env)
        written = 0  # dumps written so far: the game time the run has reached
        while proc.poll() is None:
            while os.path.exists(os.path.join(seg_dir, "dump-%06d.json" % written)):
                written += 1
            mem = proc_memory(proc.pid)
            if mem:
                # From the first dump on: start-up (libraries, the GL driver) is not the game.
                if written:
                    samples.append((written * args.dump_every, mem[0]))
                peak = max(peak, mem[1])
            why = settings_problem(args.data)
            settings_reads += 1
            if why and not problems:
                problems.append("the settings file %s" % why)
            time.sleep(0.01)
    wall = time.monotonic() - start
    with open(stderr_path, errors="replace") as f:
        err_text = f.read()
    with open(stdout_path, errors="replace") as f:
        out = f.read()
    for marker in SANITIZER_MARKERS:
        if marker in err_text or marker in out:
            problems.append("a sanitizer report (%s), see %s" % (marker, stderr_path))
            break
    if proc.returncode != 0:
        tail = "\n".join((out + err_text).strip().splitlines()[-12:])
        problems.append("the runner exited with %d:\n%s" % (proc.returncode, tail))
    why = settings_problem(args.data)
    if why:
        problems.append("the settings file %s at the end" % why)
    leftovers = [n for n in os.listdir(args.data) if ".tmp-" in n or n.startswith("settings.json.corrupt")]
    if leftovers:
        problems.append("files left in the settings folder: %s" % ", ".join(sorted(leftovers)))

    # The dumps, in order. A long run writes many: only those around a fault stay.
    names = sorted(n for n in os.listdir(seg_dir) if n.startswith("dump-"))
    def dumps():
        for name in names:
            with open(os.path.join(seg_dir, name)) as f:
                yield json.load(f)
    stats = check_dumps(dumps(), args.dump_every, args.max_lock, problems)
    gate, hints = read_counters(seg_dir, names, args.kiosk, problems)
    keep = []
    if stats["longest_off"] > args.max_lock:
        keep.append((stats["longest_at"][0] - 2, stats["longest_at"][1] + 1))
    if stats["foreign_at"] is not None:
        keep.append((stats["foreign_at"] - 3, stats["foreign_at"] + 1))
    for i, name in enumerate(names):
        t = (i + 1) * args.dump_every
        if not any(a <= t <= b for a, b in keep):
            os.remove(os.path.join(seg_dir, name))
    if stats["dumps"] < int(duration / args.dump_every) and proc.returncode == 0:
        problems.append("only %d of %d dumps were written" % (stats["dumps"], int(duration / args.dump_every)))
    growth_kb = check_memory(samples, stats["warm"], args.max_growth_mb, problems)
    seen, changes, longest_off = stats["seen"], stats["changes"], stats["longest_off"]
    # Resident memory by the scene shown when it was sampled: the largest seen.
    scene_kb = {}
    for t, kb in samples:
        shown = stats["timeline"].get(round(t / args.dump_every))
        if shown:
            scene_kb[shown] = max(scene_kb.get(shown, 0), kb)
    game_time = duration if proc.returncode == 0 else stats["time"]
    return {
        "scene": scene, "seed": seed, "game_time": game_time, "wall": wall, "counts": counts, "seen": seen,
        "scene_kb": scene_kb,
        "changes": changes, "peak_kb": peak, "growth_kb": growth_kb, "samples": len(samples), "warm": stats["warm"],
        "closed_at": stats["closed_at"], "gate": gate, "hints": hints,
        "longest_off": longest_off, "settings_reads": settings_reads, "problems": problems,
        "command": " ".join("'%s'" % c if " " in c else c for c in cmd),
    }


def read_counters(seg_dir, names, kiosk, problems):
    """From the segment's last dump: (gates shown, gates opened) and the helping hand's
    records. In kiosk mode an opened gate is a fault: random play found the way out."""
    if not names:
        return (0, 0), 0
    with open(os.path.join(seg_dir, names[-1])) as f:
        last = json.load(f)
    k = last.get("kiosk") or {}
    gate = (k.get("shown", 0), k.get("passed", 0))
    if kiosk and gate[1]:
        problems.append("random play opened the parent gate %d times (of %d shown)" % (gate[1], gate[0]))
    return gate, (last.get("hints") or {}).get("count", 0)


def self_test():
    """The checker against faults built for it: each bad case gives exactly its one problem."""
    import tempfile

    def dump(t, scene="HiddenView", on=True, paused=False, **extra):
        d = {"time": t, "scene": scene, "input": on, "paused": paused}
        d.update(extra)
        return d
    calm = [dump(t) for t in range(1, 21)]
    locked = [dump(t, on=not 5 <= t <= 12) for t in range(1, 21)]
    short_locks = [dump(t, on=t % 3 != 0) for t in range(1, 21)]
    away = [dump(t, on=not 5 <= t <= 12, paused=5 <= t <= 10) for t in range(1, 21)]
    # 5 s of lock, split by 3 s in the background; then 6 s with a trip of 2 s in between.
    split = [dump(t, on=not 5 <= t <= 12, paused=7 <= t <= 9) for t in range(1, 21)]
    split_long = [dump(t, on=not 3 <= t <= 10, paused=5 <= t <= 6) for t in range(1, 21)]
    # A 4 s lock whose Touch_Enable runs, and a 2 s one right after it, closer than a dump.
    enable = [{"target": "MainScreen", "callback": "MainScreen::Touch_Enable"}]
    chained = [dump(t, on=not 5 <= t <= 10, schedules=enable if 5 <= t <= 8 else []) for t in range(1, 21)]
    foreign = calm[:5] + [dump(6, scene="PreviewScene")] + calm[6:]
    bare = {"nodes": {"type": "Scene", "children": []}}
    closed = [dump(t, scene="ExitPopup") for t in range(1, 6)] + [dump(t, scene="Scene", **bare) for t in range(6, 21)]
    emptied = calm[:5] + [dump(t, scene="Scene", **bare) for t in range(6, 21)]
    fading = calm[:5] + [dump(6, transition={"incoming": "HiddenView", "outgoing": None})] + calm[6:]
    dump_cases = [
        ("a calm run", calm, None),
        ("input off for 8 s", locked, "input was off for 8.0 s in a row (the dumps from 5 s to 12 s)"),
        ("short locks, one after another", short_locks, None),
        ("a lock that lasts through the background", away, None),
        ("a lock split by a trip to the background", split, None),
        ("two locks closer than a dump", chained, None),
        ("a long lock split by a trip to the background", split_long,
         "input was off for 6.0 s in a row (the dumps from 3 s to 10 s)"),
        ("a scene of no game class", foreign, "the scene is 'PreviewScene'"),
        ("a popup opened by itself, closed", closed, None),
        ("a level that leaves an empty scene", emptied, "the scene is 'Scene'"),
        ("a transition from nothing", fading, "the scene is None"),
    ]
    flat = [(i, 100000 + (i % 3) * 100) for i in range(100)]
    growing = [(i, 100000 + i * 400) for i in range(100)]
    # A second scene entered at 60 s brings 30 MB, then all is flat; growing after it is not.
    stepped = [(i, 100000 + (30000 if i >= 60 else 0)) for i in range(100)]
    stepped_growing = [(i, m + (i - 61) * 400 if i > 61 else m) for i, m in stepped]
    memory_cases = [("flat memory", flat, 1.0, None), ("growing memory", growing, 1.0, "resident memory grew by 28.5 MB"),
                    ("a step when a new scene is entered", stepped, 61.0, None),
                    ("growth after every scene was entered", stepped_growing, 61.0, "resident memory grew by 10.9 MB"),
                    ("too short after warming up to tell", growing[:30], 1.0, None)]
    good = '{"a": {"type": "int", "value": 3}, "b": {"type": "float", "value": 1}, "c": {"type": "bool", "value": true}}'
    settings_cases = [
        ("a good file", good, None),
        ("cut short", good[:20], "is not JSON"),
        ("an array", "[1]", "is not an object"),
        ("no type", '{"a": {"value": 3}}', "entry 'a' is malformed"),
        ("a bool for an int", '{"a": {"type": "int", "value": true}}', "entry 'a' has a value of the wrong type"),
    ]
    failures = 0
    def expect(what, problems, wanted):
        nonlocal failures
        ok = (not problems) if wanted is None else (len(problems) == 1 and wanted in problems[0])
        if not ok:
            failures += 1
            print("soak self-test: %s: expected %s, got %s" % (what, wanted or "no problem", problems))
    for what, dumps, wanted in dump_cases:
        problems = []
        check_dumps(iter(dumps), 1.0, 5.0, problems)
        expect(what, problems, wanted)
    # A picture first shown late (a decoration chosen at 40 s) moves the start of the
    # measured part past it.
    def tree(*pictures):
        return {"type": "Scene", "children": [{"type": "Sprite", "texture": p} for p in pictures]}
    chosen = [dump(t, nodes=tree("Wall.png", *(["Bed_2.png"] if t >= 40 else []))) for t in range(1, 61)]
    warm = check_dumps(iter(chosen), 1.0, 5.0, [])["warm"]
    if warm != 41.0:
        failures += 1
        print("soak self-test: a picture first shown at 40 s: measured from %.0f s, not from 41 s" % warm)
    for what, samples, warm, wanted in memory_cases:
        problems = []
        check_memory(samples, warm, 8.0, problems)
        expect(what, problems, wanted)
    with tempfile.TemporaryDirectory() as folder:
        for what, text, wanted in settings_cases:
            with open(os.path.join(folder, "settings.json"), "w") as f:
                f.write(text)
            why = settings_problem(folder)
            expect(what, [why] if why else [], wanted)
    print("soak self-test: %s" % ("every case as expected" if not failures else "%d cases wrong" % failures))
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", help="the brisella-headless program")
    ap.add_argument("--self-test", action="store_true", help="check the checker against built faults, and end")
    ap.add_argument("--game-time", type=float, default=140, help="seconds of game time in all (default 140)")
    ap.add_argument("--segment", type=float, default=0,
                    help="seconds of game time per runner process (default: the game time shared by the scenes)")
    ap.add_argument("--seed", type=int, default=1, help="the first segment's seed; segment i uses seed + i")
    ap.add_argument("--segments", type=int, default=0,
                    help="run only the first N segments (to play a failed one again with what came before it)")
    ap.add_argument("--work", default="soak-work", help="scripts, dumps and logs go here")
    ap.add_argument("--dump-every", type=float, default=1.0, help="seconds of game time between dumps")
    ap.add_argument("--max-lock", type=float, default=5.0, help="the longest the game keeps input off, in s")
    ap.add_argument("--max-growth-mb", type=float, default=8.0, help="allowed growth of resident memory")
    ap.add_argument("--no-gl", dest="gl", action="store_false", help="run without drawing")
    ap.add_argument("--kiosk", action="store_true",
                    help="the game in kiosk mode, with a toddler's key mashing, many-finger taps and palms")
    ap.add_argument("--size", default="", help="the runner's window size, WxH (default its own): "
                                                 "fewer pixels draw faster on a software renderer")
    ap.add_argument("--level-starts", default="5,8,9",
                    help="segments started in the hidden-object, cleaning and decoration levels for one in "
                         "every other scene (default 5,8,9)")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    if not args.runner:
        ap.error("--runner is needed")

    scenes = scene_names(args.runner)
    # The order segments start in: every scene of the table once, then the levels again
    # (--level-starts times each in all), so that the levels get most of the time. The
    # hidden-object level needs the fewest: the main screen's play button leads there, and
    # a finished decoration level goes back to the main screen by itself.
    starts = [int(n) for n in args.level_starts.split(",")]
    if len(starts) != len(LEVEL_SCENES) or min(starts) < 1:
        ap.error("--level-starts needs %d whole numbers from 1" % len(LEVEL_SCENES))
    extra = [[level] * (n - 1) for level, n in zip(LEVEL_SCENES, starts) if level in scenes]
    rota = list(scenes)
    while any(extra):
        rota += [e.pop() for e in extra if e]
    # A short run visits each scene once. A long one plays in segments of at most a minute,
    # so that play that has wandered out of a level soon starts in one again.
    if args.game_time / len(rota) < 20:
        rota = list(scenes)
    # Whole dump intervals per segment, and at least the game time asked for in all.
    segment = args.segment or min(60.0, max(args.game_time / len(rota), 5.0))
    segment = math.ceil(segment / args.dump_every - 1e-9) * args.dump_every
    count = max(len(rota), math.ceil(args.game_time / segment - 1e-9))
    if args.segments:
        count = min(count, args.segments)
    os.makedirs(args.work, exist_ok=True)
    args.data = os.path.join(args.work, "data")
    shutil.rmtree(args.data, ignore_errors=True)
    os.makedirs(args.data)
    print("soak: %d segments of %.0f s of game time over the scenes %s, seeds %d..%s" % (
        count, segment, ", ".join(scenes), args.seed, ", kiosk mode" if args.kiosk else ""), flush=True)

    results = []
    for i in range(count):
        r = run_segment(args, i, rota[i % len(rota)], args.seed + i, segment, args.work)
        results.append(r)
        status = "ok" if not r["problems"] else "FAILED"
        growth = "%+.1f MB" % (r["growth_kb"] / 1024) if r["growth_kb"] is not None else "not measured"
        print("soak: segment %d (%s, seed %d): %.0f s of game time in %.1f s, peak %.0f MB, growth %s "
              "(from %.0f s on), longest input lock %.1f s: %s" % (
                  i, r["scene"], r["seed"], r["game_time"], r["wall"], r["peak_kb"] / 1024, growth, r["warm"],
                  r["longest_off"], status), flush=True)
        if r["closed_at"] is not None:
            print("soak:   the popup closed itself at %.0f s and left its empty scene: play ended there" % r["closed_at"])
        for p in r["problems"]:
            print("soak:   " + p.replace("\n", "\n      "))
        if r["problems"]:
            print("soak:   again: " + r["command"])

    total = {k: sum(r["counts"][k] for r in results) for k in results[0]["counts"]}
    seen = {}
    for r in results:
        for s, t in r["seen"].items():
            seen[s] = seen.get(s, 0) + t
    scene_kb = {}
    for r in results:
        for sc, kb in r["scene_kb"].items():
            scene_kb[sc] = max(scene_kb.get(sc, 0), kb)
    failed = [r for r in results if r["problems"]]
    started = sorted({r["scene"] for r in results}, key=scenes.index)
    print("soak: game time %.0f s (%.1f min) in %.0f s; started in %d scenes (%s); game layers shown %d (%s); "
          "scene changes %d" % (
              sum(r["game_time"] for r in results), sum(r["game_time"] for r in results) / 60,
              sum(r["wall"] for r in results), len(started), ", ".join(started), len(seen),
              ", ".join("%s %.0f s" % (s, t) for s, t in sorted(seen.items())), sum(r["changes"] for r in results)))
    # Each scene's share of the whole run's game time (the rest: changes and closed popups).
    whole = sum(r["game_time"] for r in results) or 1
    for sc, t in sorted(seen.items(), key=lambda x: -x[1]):
        print("soak:   %-17s %6.0f s of game time (%4.1f %% of the run), resident memory at most %.0f MB" % (
            sc, t, 100 * t / whole, scene_kb.get(sc, 0) / 1024))
    print("soak: touches %d (taps %d, drags %d, two-finger %d), back keys %d, trips to the background %d" % (
        total["touches"], total["taps"], total["drags"],
        total["touches"] - total["taps"] - total["drags"] - total.get("many", 0) - total.get("palms", 0),
        total["back"], total["background"]))
    if args.kiosk:
        print("soak: kiosk play: mashed keys %d, many-finger taps %d, palms %d; the parent gate shown %d times, "
              "opened %d times" % (total["keys"], total["many"], total["palms"], sum(r["gate"][0] for r in results),
                                   sum(r["gate"][1] for r in results)))
    print("soak: the helping hand prompted or answered %d times" % sum(r["hints"] for r in results))
    measured = [r["growth_kb"] for r in results if r["growth_kb"] is not None]
    print("soak: peak memory %.0f MB; largest growth %s (%d of %d segments measured); longest input lock %.1f s; "
          "settings file read %d times" % (
              max(r["peak_kb"] for r in results) / 1024,
              "%+.1f MB" % (max(measured) / 1024) if measured else "not measured", len(measured), len(results),
              max(r["longest_off"] for r in results), sum(r["settings_reads"] for r in results)))
    if failed:
        print("soak: %d of %d segments FAILED" % (len(failed), len(results)))
        return 1
    print("soak: every segment passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
