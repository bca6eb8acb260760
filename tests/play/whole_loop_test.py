#!/usr/bin/env python3
"""The whole game played twice through the headless runner alone, then read back from its
dumps: the scenes in their order, every change a round fade from the scene before, each
level finished before it is left, the analytics bridge asked once per scene, and a clean
log (the runner's exit code).

    whole_loop_test.py RUNNER GENERATOR OUT_DIR
"""
import json
import os
import shutil
import subprocess
import sys

runner, generator, out = sys.argv[1:4]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(os.path.join(out, "data"))
script = os.path.join(out, "loop.json")
subprocess.run([sys.executable, generator, script], check=True)

# The size only sets how many pixels are drawn; touches are in design units whatever it is.
run = subprocess.run([runner, "--gl", "--size", "512x384", "--seed", "1", "--data", os.path.join(out, "data"),
                      "--script", script, "--out", out], capture_output=True, text=True)
sys.stdout.write(run.stdout)
sys.stderr.write(run.stderr)
problems = []
if run.returncode != 0:
    problems.append(f"the runner ended with exit code {run.returncode}")

# The dumps the script takes, in order, and the scene each must show. A change of scene is
# dumped halfway through its fade.
ROUND = [("main", "MainScreen"), ("fade-to-hidden", "HiddenView"), ("hidden", "HiddenView"),
         ("fade-to-cleaning", "CleaningView"), ("cleaning", "CleaningView"),
         ("cleaning-halfway", "CleaningView"), ("cleaning-well-done", "CleaningView"),
         ("fade-to-decoration", "DecorationView"), ("decoration", "DecorationView"),
         ("decoration-well-done", "DecorationView"), ("fade-to-main", "MainScreen")]
EXPECTED = ROUND + ROUND + [("main", "MainScreen")]
SEND_SCREEN = "D/GoogleAnalyticsJni: Failed to find static method of sendScreen"


def nodes(node):
    yield node
    for child in node.get("children", []):
        yield from nodes(child)


def textures(dump):
    return {n.get("texture"): n for n in nodes(dump["nodes"]) if n.get("texture")}


names = sorted(f for f in os.listdir(out) if f.startswith("loop-") and f.endswith(".json"))
if [n[len("loop-NN-"):-len(".json")] for n in names] != [what for what, _ in EXPECTED]:
    problems.append(f"the dumps are not the expected ones: {names}")
    names = []

settled = None  # the scene before the change
entered = 0  # scenes entered so far, the launch's main screen included
for name, (what, scene) in zip(names, EXPECTED):
    with open(os.path.join(out, name)) as f:
        dump = json.load(f)
    fault = lambda text: problems.append(f"{name} (at {dump['time']} s): {text}")
    if dump["scene"] != scene:
        fault(f"the scene is {dump['scene']}, not {scene}")
    fading = what.startswith("fade-to-")
    if fading:
        entered += 1
        expected = {"type": "TransitionRoundFade", "incoming": scene, "outgoing": settled}
        if dump.get("transition") != expected:
            fault(f"the change is {dump.get('transition')}, not {expected}")
        if dump["input"]:
            fault("input is on during the change")
    else:
        if "transition" in dump:
            fault(f"a change still runs: {dump['transition']}")
        if not dump["input"]:
            fault("input is off on a settled scene")
        if settled is None:
            entered = 1
        settled = scene
    if what == "fade-to-cleaning":
        # The hidden objects all flew to the panel and shrank to nothing.
        t = textures(dump)
        left = [k for k in range(1, 8) if t.get(f"HiddenObject_{k}.png", {}).get("scale") != [0.0, 0.0]]
        if left:
            fault(f"hidden objects {left} were not found")
    if what.endswith("well-done") and "Complete_PopupBg.png" not in textures(dump):
        fault("no well-done layer")
    if what == "main":
        order = sorted(dump["globals"]["RandomCharacter"][1:4])
        if order != [1, 2, 3]:
            fault(f"RandomCharacter is not an order of the three girls: {dump['globals']['RandomCharacter']}")
    asked = sum(line == SEND_SCREEN for line in dump["log"])
    if asked != entered:
        fault(f"the analytics bridge was asked for {asked} screens, not {entered}")
    bad = [line for line in dump["log"] if line[:2] in ("W/", "E/")]
    if bad:
        fault(f"warning or error lines: {bad}")

if problems:
    print("whole loop: " + str(len(problems)) + " problems:\n  " + "\n  ".join(problems))
    sys.exit(1)
print(f"whole loop: {len(names)} dumps as expected")
