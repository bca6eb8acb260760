#!/usr/bin/env python3
"""Writes the headless runner's script of the whole game played twice: the main screen's
play, the seven hidden objects, the six cleaning tasks, the nine decorations and back to
the main screen by itself. It reads nothing but the tables below; change a position or a
wait there and run it again.

    python3 scripts/make-loop-script.py OUT.json [--shots | --readme-pictures]

The script dumps the state at chosen points (docs/runner.md says what a dump holds):
"loop-NN-WHAT.json", one when each scene has settled and one halfway through each change
of scene. With --shots it also saves a picture next to every dump (needs --gl). With
--readme-pictures it takes only the README's three pictures (README_PICTURES) and ends
after the last one; scripts/screenshots.sh uses it.

Positions are design coordinates (1024 x 768, y upwards), as the dumps' "world" fields show
them. Taps find the objects and press the buttons, drags along the checkpoints do the
scrubbing. Every touch falls in a frame of its own, as a finger's events do; a step's "at"
is the middle of its frame, so that it runs in exactly that frame.
"""
import json
import sys

# ---- The main screen ----------------------------------------------------------------------
MAIN_PLAY_BUTTON = (540, 342)
MAIN_WAIT = 3.6  # the title is spoken and touches are taken from 3.41 s
MAIN_BEFORE_FADE = 1.0  # the play button bounces for a second, then the round fade starts

# ---- The hidden objects --------------------------------------------------------------------
HIDDEN_OBJECTS = [(818, 131), (117, 201), (225, 199), (657, 295), (386, 212), (703, 572), (132, 354)]
HIDDEN_NEXT_BUTTON = (922, 720)
HIDDEN_WAIT = 2.5  # the panel rises and the level takes touches
HIDDEN_BETWEEN_FINDS = 2.0  # touches are off for two seconds after each find

# ---- The cleaning level --------------------------------------------------------------------
CLEANING_WAIT = 1.0
HINT_AREA = (296, 75)  # where each task's tool is picked up
OVER_BIN = (200, 40)  # the gloved hand holds a carried item over the dustbin here
# Where each piece of rubbish lies; the hand catches it 40 to the left and 20 above the finger.
RUBBISH = [(298, 107), (541, 561), (631, 85), (952, 50), (951, 179), (158, 295), (613, 266), (415, 123),
           (659, 144), (810, 57), (501, 97), (274, 159), (95, 109), (568, 140), (779, 96), (713, 89)]
HAND_FROM_FINGER = (-40, 20)
BETWEEN_TASKS = 0.55  # the next task's panel opens half a second after a hand-over

# The scrub tasks in their order: the dirt the tool's tip must touch (boxes [x, y, w, h]),
# where the tip and the brush sit from the finger, and the lower-left corners of the 5 x 5
# checkpoints the brush must visit.
CARPET_DUST = [(206, 5, 580, 150)]
WINDOW_DUST = [(5, 346, 160, 310)]
WEBS = [(600, 286, 150, 150), (305, 362, 140, 140)]
WINDOW_CHECKPOINTS = [(37, 354), (33, 409), (97, 365), (96, 408), (96, 461), (96, 513),
                      (31, 467), (36, 509), (39, 584), (39, 630), (101, 578), (100, 615)]
SCRUB_TASKS = [
    {"name": "carpet", "dirt": CARPET_DUST, "tip": (0, -100), "brush": (0, -50),
     "checkpoints": [(229, 42), (231, 97), (326, 103), (323, 43), (376, 27), (413, 73), (427, 122), (509, 125),
                     (488, 69), (488, 28), (590, 28), (597, 79), (594, 130), (673, 120), (680, 71), (672, 26),
                     (746, 86), (744, 48)]},
    {"name": "spray", "dirt": WINDOW_DUST, "tip": (-50, 50), "brush": (-40, 30), "checkpoints": WINDOW_CHECKPOINTS},
    {"name": "wipe", "dirt": WINDOW_DUST, "tip": (0, 50), "brush": (0, 50), "checkpoints": WINDOW_CHECKPOINTS},
    {"name": "webs", "dirt": WEBS, "tip": (50, 200), "brush": (50, 200),
     "checkpoints": [(328, 397), (384, 383), (356, 433), (405, 445), (419, 485), (422, 404), (601, 292),
                     (642, 288), (611, 341), (645, 350), (621, 402), (669, 402), (708, 374), (678, 337)]},
]
CHECKPOINT_SIDE = 5
STROKE_PER_CHECKPOINT = 0.1  # seconds of drag from one checkpoint to the next
TIP_HALF = 7  # the tip's box is 20 x 20; a little less keeps it on the dirt whatever the window's pixels round to

BALLOONS = [(888, 579), (902, 133), (757, 591), (973, 563), (648, 567), (326, 456), (705, 268), (660, 268),
            (578, 565), (110, 301), (310, 304)]
WELL_DONE_WAIT = 1.0  # the well-done layer comes in before its next button takes touches
CLEANING_NEXT_BUTTON = (835, 150)

# ---- The decoration level ------------------------------------------------------------------
DECORATION_WAIT = 2.5
DECORATION_BUTTONS = [(136, 60), (230, 60), (323, 60), (417, 60), (510, 60), (604, 60), (697, 60), (791, 60),
                      (884, 60)]
BETWEEN_DECORATIONS = 0.45  # a touched button bounces for 0.4 s and takes no touch meanwhile
DECORATION_WELL_DONE = 1.0  # the well-done layer stays a second, then the round fade starts

ROUNDS = 2
FADE = 1.0  # every change of scene is a one-second round fade


def finger_for(task, corner):
    """A finger position that puts the brush on the checkpoint while the tip is on the dirt:
    the nearest one, ring by ring, around the position that centres the brush on it."""
    cx = corner[0] + CHECKPOINT_SIDE / 2 - task["brush"][0]
    cy = corner[1] + CHECKPOINT_SIDE / 2 - task["brush"][1]
    for reach in range(27):
        for dy in range(-reach, reach + 1):
            for dx in range(-reach, reach + 1):
                if max(abs(dx), abs(dy)) != reach:
                    continue
                tx, ty = cx + dx + task["tip"][0], cy + dy + task["tip"][1]
                for x, y, w, h in task["dirt"]:
                    if tx + TIP_HALF > x and tx - TIP_HALF < x + w and ty + TIP_HALF > y and ty - TIP_HALF < y + h:
                        return (cx + dx, cy + dy)
    sys.exit(f"make-loop-script: no finger position for a checkpoint at {corner} of the {task['name']}")


# The README's pictures: where in the first round each is taken.
README_PICTURES = {"main": "main.png", "cleaning-halfway": "level.png", "cleaning-well-done": "well-done.png"}


class Done(Exception):
    pass


class Script:
    def __init__(self, shots, pictures):
        self.frame = 0  # the last frame used so far
        self.steps = []
        self.shots = shots
        self.pictures = dict(pictures) if pictures else None
        self.dumps = 0

    def at(self, frame):
        return round((frame - 0.5) / 60, 4)

    def wait(self, seconds):
        self.frame += round(seconds * 60)

    def add(self, step, note=None):
        self.frame += 1
        step = {"at": self.at(self.frame), **step}
        if note:
            step["note"] = note
        self.steps.append(step)

    def tap(self, point, note=None):
        self.add({"tap": list(point)}, note)
        self.frame += 1  # the finger lifts in the next frame

    def drag(self, path, over, note=None):
        self.add({"drag": path, "over": over}, note)
        self.frame += max(1, round(60 * over)) + 1  # one move per frame, then the finger lifts

    def touch(self, kind, point, note=None):
        self.add({"touch": kind, "x": point[0], "y": point[1]}, note)

    def look(self, what):
        """A dump (and a picture) of the frame just run; for the README's pictures only
        those pictures, and the end of the run after the last one."""
        if self.pictures is not None:
            if what in self.pictures:
                self.steps.append({"at": self.at(self.frame), "shot": self.pictures.pop(what)})
                if not self.pictures:
                    self.steps.append({"at": self.at(self.frame), "quit": True})
                    raise Done
            return
        self.dumps += 1
        name = f"loop-{self.dumps:02d}-{what}"
        self.steps.append({"at": self.at(self.frame), "dump": name + ".json"})
        if self.shots:
            self.steps.append({"at": self.at(self.frame), "shot": name + ".png"})


def play(shots, pictures=None):
    s = Script(shots, pictures)
    try:
        play_rounds(s)
    except Done:
        pass
    return s.steps


def play_rounds(s):
    for round_ in range(1, ROUNDS + 1):
        s.wait(MAIN_WAIT)
        s.look("main")
        s.tap(MAIN_PLAY_BUTTON, f"round {round_}: the main screen's play button")
        s.wait(MAIN_BEFORE_FADE + FADE / 2)
        s.look("fade-to-hidden")
        s.wait(FADE / 2)

        s.wait(HIDDEN_WAIT)
        s.look("hidden")
        for k, p in enumerate(HIDDEN_OBJECTS, 1):
            s.tap(p, f"hidden object {k}")
            s.wait(HIDDEN_BETWEEN_FINDS)
        s.tap(HIDDEN_NEXT_BUTTON, "next")
        s.wait(FADE / 2)
        s.look("fade-to-cleaning")
        s.wait(FADE / 2)

        s.wait(CLEANING_WAIT)
        s.look("cleaning")
        # The gloves, and every piece of rubbish to the bin in one touch. The finger jumps
        # from place to place (one move per frame), so that it never sweeps up another piece
        # on its way.
        s.touch("down", HINT_AREA, "the gloves")
        for k, (x, y) in enumerate(RUBBISH, 1):
            s.touch("move", (x - HAND_FROM_FINGER[0], y - HAND_FROM_FINGER[1]), f"rubbish {k}")
            s.touch("move", OVER_BIN)
        s.touch("up", OVER_BIN)
        s.wait(BETWEEN_TASKS)
        for task in SCRUB_TASKS:
            fingers = [finger_for(task, c) for c in task["checkpoints"]]
            # From the hint area, where the tool is picked up, along the checkpoints.
            path = [list(HINT_AREA)] + [[round(x, 2), round(y, 2)] for x, y in fingers]
            s.drag(path, round(STROKE_PER_CHECKPOINT * len(fingers), 4), f"the {task['name']}")
            s.wait(BETWEEN_TASKS)
            if task["name"] == "spray":
                s.look("cleaning-halfway")
        for k, p in enumerate(BALLOONS, 1):
            s.tap(p, f"balloon {k}")
        s.wait(WELL_DONE_WAIT)
        s.look("cleaning-well-done")
        s.tap(CLEANING_NEXT_BUTTON, "next")
        s.wait(FADE / 2)
        s.look("fade-to-decoration")
        s.wait(FADE / 2)

        s.wait(DECORATION_WAIT)
        s.look("decoration")
        for k, p in enumerate(DECORATION_BUTTONS, 1):
            s.tap(p, f"decoration piece {k}")
            s.wait(BETWEEN_DECORATIONS)
        s.look("decoration-well-done")
        s.wait(DECORATION_WELL_DONE + FADE / 2 - BETWEEN_DECORATIONS)
        s.look("fade-to-main")
        s.wait(FADE / 2)
    s.wait(MAIN_WAIT)
    s.look("main")
    s.steps.append({"at": s.at(s.frame), "quit": True})


def main():
    args = sys.argv[1:]
    shots = "--shots" in args
    pictures = README_PICTURES if "--readme-pictures" in args else None
    args = [a for a in args if a not in ("--shots", "--readme-pictures")]
    if len(args) != 1:
        sys.exit("usage: make-loop-script.py OUT.json [--shots | --readme-pictures]")
    with open(args[0], "w") as out:
        out.write("[\n" + ",\n".join("  " + json.dumps(step) for step in play(shots, pictures)) + "\n]\n")


if __name__ == "__main__":
    main()
