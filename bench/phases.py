#!/usr/bin/env python3
"""Frame times of a runner script's moments, from libgl_count.so's per-frame lines
(GL_COUNT_FRAMES): for each moment of the script (found by its steps' notes) the mean, 95th
percentile and worst frame, and the quads a frame; a scene's entry is its worst frame (the
one that builds it).

    bench/phases.py SCRIPT.json FRAMES_FILE...   (one file per run; the median a frame is taken)
    bench/phases.py --ranges SCRIPT.json         (each moment's name and frames, "NAME<tab>A-B")
"""
import json
import math
import statistics
import sys


def frame(at):
    return max(1, math.ceil(at * 60 - 1e-9))


def moments(steps):
    """(name, first frame, last frame) of each moment, from the steps' notes."""
    notes = [(s["note"], s) for s in steps if "note" in s]
    out = []
    rnd = 0
    first_find = 0
    for k, (note, s) in enumerate(notes):
        f = frame(s["at"])
        nxt = frame(notes[k + 1][1]["at"]) if k + 1 < len(notes) else frame(steps[-1]["at"])
        if note.endswith("the main screen's play button"):
            rnd += 1
            r = f" (round {rnd})"
            out.append(("main screen" + r, f - 90, f - 1))
            out.append(("enter the hidden objects" + r, f, nxt - 1))
        elif note == "hidden object 1":
            first_find = f
        elif note == "hidden object 7":
            out.append(("hidden objects: the first six finds" + r, first_find, f - 1))
            out.append(("hidden objects: the last find and the level's end" + r, f, nxt - 1))
        elif note == "next" and "the gloves" in notes[k + 1][0]:
            out.append(("enter the cleaning" + r, f, nxt - 1))
        elif note == "the gloves":
            out.append(("cleaning: the rubbish to the bin" + r, f, frame(notes[k + 17][1]["at"]) - 1))
        elif note.startswith("the ") and "over" in s:
            m = max(1, round(60 * s["over"]))
            out.append((f"cleaning: {note[4:]} stroke, {m} moves" + r, f + 1, f + m))
            out.append((f"cleaning: after the {note[4:]}" + r, f + m + 1, nxt - 1))
        elif note == "balloon 1":
            out.append(("cleaning: the balloons' bursts" + r, f, f + 60))
        elif note == "next" and notes[k - 1][0] == "balloon 11":
            out.append(("cleaning: the well-done layer, three girls" + r, frame(notes[k - 1][1]["at"]) + 30, f - 1))
            out.append(("enter the decoration" + r, f, nxt - 1))
        elif note == "decoration piece 1":
            out.append(("decoration: the pieces' bursts" + r, f, frame(notes[k + 8][1]["at"]) + 27))
        elif note == "decoration piece 9":
            out.append(("decoration: the well-done layer" + r, f + 28, f + 87))
            out.append(("back to the main screen" + r, f + 88, nxt - 91))
    return out


def main():
    if sys.argv[1] == "--ranges":
        for name, a, b in moments(json.load(open(sys.argv[2]))):
            if b >= a:
                print(f"{name}\t{a}-{b}")
        return
    steps = json.load(open(sys.argv[1]))
    runs = []
    for path in sys.argv[2:]:
        rows = {}
        for line in open(path):
            n, ms, draws, quads = line.split()
            rows[int(n)] = (float(ms), int(draws), float(quads))
        runs.append(rows)
    print("| moment | frames | mean ms | p95 ms | worst ms | quads a frame (most) |")
    print("|---|---|---|---|---|---|")
    for name, a, b in moments(steps):
        if b < a:
            continue
        ms = []
        quads = []
        for f in range(a, b + 1):
            got = [r[f] for r in runs if f in r]
            if not got:
                continue
            ms.append(statistics.median(g[0] for g in got))
            quads.append(max(g[2] for g in got))
        if not ms:
            continue
        s = sorted(ms)
        p95 = s[min(len(s) - 1, math.ceil(0.95 * len(s)) - 1)]
        print(f"| {name} | {a}-{b} | {statistics.mean(ms):.2f} | {p95:.2f} | {s[-1]:.2f} | "
              f"{statistics.mean(quads):.0f} ({max(quads):.0f}) |")


if __name__ == "__main__":
    main()
