#!/usr/bin/env python3
"""The helping hand through the headless runner alone, read back from its dumps.

A child who does nothing in a level: 12 s after the level opens the level's instruction is
said again and the thing to touch next pulses (the first slot of the hidden objects, the
gloves' icon, the first decoration button), again 24 s later and 48 s after that, and no
more. A child who acts (the whole game played twice by script, and a slow child who finds
an object every ten seconds) hears and sees exactly what she does with --no-hints.

    hints_test.py RUNNER LOOP_GENERATOR OUT_DIR
"""
import json
import os
import shutil
import subprocess
import sys

runner, generator, out = sys.argv[1:4]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
problems = []

# What pulses first in each level.
FIRST_TARGET = {"hidden": "HiddenObject_Panel_shadow_1.png", "cleaning": "Cleaning_Hint_Hand.png",
                "decoration": "Decoration_Panel_1.png"}
PROMPTS_AT = [12.0, 36.0, 84.0]


def run(name, script, *extra):
    folder = os.path.join(out, name)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "script.json")
    with open(path, "w") as f:
        json.dump(script, f)
    r = subprocess.run([runner, "--seed", "1", "--script", path, "--out", folder] + list(extra),
                       capture_output=True, text=True)
    if r.returncode != 0:
        problems.append(f"{name}: the runner ended with {r.returncode}: {r.stdout}{r.stderr}")
    return folder


def load(folder, name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)


def nodes(node):
    yield node
    for child in node.get("children", []):
        yield from nodes(child)


def effects(dump):
    """(time, file) of every effect started so far."""
    out = []
    for c in dump["audio"]["calls"]:
        if c["call"].startswith("playEffect(\""):
            out.append((c["time"], c["call"].split("\"")[1]))
    return out


# ---- A child who does nothing ----------------------------------------------------------------
idle = [{"at": 11.9, "dump": "before.json"}, {"at": 12.5, "dump": "first.json"},
        {"at": 37.0, "dump": "second.json"}, {"at": 150.0, "dump": "last.json"}]
for scene, target in FIRST_TARGET.items():
    folder = run("idle-" + scene, idle, "--scene", scene)
    try:
        before, first, last = (load(folder, n) for n in ("before.json", "first.json", "last.json"))
    except OSError as e:
        problems.append(f"idle {scene}: {e}")
        continue
    fault = lambda text: problems.append(f"idle {scene}: {text}")
    if before["hints"]["played"]:
        fault(f"a prompt before 12 s: {before['hints']['played']}")
    instruction = effects(before)
    # The instruction: the first voice of the level (the cleaning level's only one so far).
    voice = [f for t, f in instruction if f.endswith(".mp3") and f[0].isupper() and f != "LEVEL SCREEN.mp3"]
    voice = voice[0] if voice else None
    played = last["hints"]["played"]
    times = [p["time"] for p in played]
    if len(times) != len(PROMPTS_AT) or any(abs(a - b) > 0.05 for a, b in zip(times, PROMPTS_AT)):
        fault(f"prompts at {times}, not at {PROMPTS_AT}")
    for p in played:
        if p["kind"] != "quiet" or p["scene"] == "" or p["voice"] != voice or p["node"] != target:
            fault(f"the prompt {p} is not the voice {voice!r} with a pulse on {target}")
    again = [t for t, f in effects(first) if f == voice and t > 11.9]
    if len(again) != 1:
        fault(f"the instruction was said {len(again)} times at 12 s, not once")
    pulsing = [n for n in nodes(first["nodes"]) if n.get("texture") == target]
    if len(pulsing) != 1 or pulsing[0]["actions"] < 1 or pulsing[0]["scale"][0] <= 1.0:
        fault(f"{target} does not pulse at 12.5 s: {[(n['scale'], n['actions']) for n in pulsing]}")
    rest = [n for n in nodes(last["nodes"]) if n.get("texture") == target]
    if not rest or rest[0]["actions"] != 0 or abs(rest[0]["scale"][0] - 1.0) > 1e-4:
        fault(f"{target} is not back at rest after its pulses: {rest[:1]}")
    if first["hints"]["on"] is not True:
        fault(f"the dump says the hand is {first['hints']['on']}")

# ---- A child who acts: what she hears and sees is the same with and without the hand -------

def same_timeline(name, script, dumps):
    on = run(name + "-hints", script)
    off = run(name + "-no-hints", script, "--no-hints")
    for d in dumps:
        try:
            a, b = load(on, d), load(off, d)
        except OSError as e:
            problems.append(f"{name}: {e}")
            continue
        if a["hints"]["count"] != 0:
            problems.append(f"{name}, {d}: the hand did something: {a['hints']['played']}")
        for field in ("scene", "input", "nodes", "audio", "settings", "globals"):
            if a[field] != b[field]:
                problems.append(f"{name}, {d}: {field} differs with the helping hand on")
        if b["hints"]["on"] not in (False, None):
            problems.append(f"{name}, {d}: --no-hints leaves the hand {b['hints']['on']}")


loop = os.path.join(out, "loop.json")
subprocess.run([sys.executable, generator, loop], check=True)
with open(loop) as f:
    loop_script = json.load(f)
same_timeline("loop", loop_script, sorted(s["dump"] for s in loop_script if "dump" in s))

# A slow child: one find every ten seconds, where the dump says each object is.
where = run("slow-where", [{"at": 2.5, "dump": "where.json"}], "--scene", "hidden")
spots = {}
for n in nodes(load(where, "where.json")["nodes"]):
    t = n.get("texture") or ""
    if t.startswith("HiddenObject_") and t[len("HiddenObject_"):-4].isdigit():
        spots[int(t[len("HiddenObject_"):-4])] = n["world"]
slow = []
for k in range(1, 8):
    slow.append({"at": 10 * k - 7, "tap": spots.get(k, [0, 0]), "note": f"object {k}"})
    slow.append({"at": 10 * k + 2, "dump": f"slow-{k}.json"})
on = run("slow-hints", slow, "--scene", "hidden")
off = run("slow-no-hints", slow, "--no-hints", "--scene", "hidden")
for k in range(1, 8):
    try:
        a, b = load(on, f"slow-{k}.json"), load(off, f"slow-{k}.json")
    except OSError as e:
        problems.append(f"slow child: {e}")
        break
    if a["hints"]["count"] or a["audio"] != b["audio"] or a["nodes"] != b["nodes"]:
        problems.append(f"slow child, find {k}: the hand changed what she hears or sees: {a['hints']['played']}")

if problems:
    print("helping hand: " + str(len(problems)) + " problems:\n  " + "\n  ".join(problems))
    sys.exit(1)
print("helping hand: prompts at 12, 36 and 84 s in each level; the acting children's timelines unchanged")
