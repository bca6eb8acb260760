#!/usr/bin/env python3
"""The include check on a small made-up engine: it passes a tree that follows its table and
names each fault (an upward include, one outside the engine, one of a missing file, an
unknown folder, a file that no module lists, a listed file that is not there)."""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

DEPENDS = {"base": "", "render": "base", "scene": "base render"}
GOOD = {
    "engine/base/Log.h": '#pragma once\n#include <string>\n',
    "engine/render/Texture.cpp": '#include "engine/render/Texture.h"\n#include "engine/base/Log.h"\n',
    "engine/render/Texture.h": '#pragma once\n',
    "engine/scene/Node.h": '#include "engine/render/Texture.h"\n#include "engine/base/Log.h"\n',
}
CASES = [  # (file, text, the fault line the check must print)
    ("engine/render/Up.cpp", '#include "engine/scene/Node.h"\n',
     'engine/render/Up.cpp:1: includes "engine/scene/Node.h", but render does not depend on scene'),
    ("engine/base/Game.h", '\n#include "app/Globals.h"\n',
     'engine/base/Game.h:2: includes "app/Globals.h", which is not an engine header'),
    ("engine/scene/Gone.cpp", '#include "engine/render/Gone.h"\n',
     'engine/scene/Gone.cpp:1: includes "engine/render/Gone.h", which does not exist'),
    ("engine/extra/Thing.h", '#pragma once\n', "engine/extra/: a folder that no engine_module() declares"),
    ("engine/render/Stray.cpp", '#include "engine/render/Texture.h"\n',
     "engine/render/Stray.cpp: a file that engine_module(render) does not list"),
]
GONE = "engine/scene/Moved.cpp"  # listed by the table, but not in the tree


def table_for(files, extra=()):
    """The table the build would write: each module lists its files (less the stray one)."""
    listed = {m: [] for m in DEPENDS}
    for path in list(files) + list(extra):
        _, module, name = path.split("/", 2)
        if module in listed and "Stray" not in name:
            listed[module].append(name)
    return "".join(f"{m}: {d}\n{m} files: {' '.join(listed[m])}\n" for m, d in DEPENDS.items())


def run(files, extra=()):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        table = os.path.join(root, "table.txt")
        with open(table, "w") as f:
            f.write(table_for(files, extra))
        p = subprocess.run([sys.executable, CHECK, table, os.path.join(root, "engine")], capture_output=True,
                           text=True)
        return p.returncode, p.stdout


failed = False
code, out = run(GOOD)
if code != 0:
    print("a tree that follows its table failed:\n" + out)
    failed = True
for path, text, expected in CASES:
    code, out = run({**GOOD, path: text})
    lines = out.strip().splitlines()
    if code != 1 or len(lines) != 1 or not lines[0].startswith(expected):
        print(f"{path}: expected exit 1 and the one line\n  {expected}\ngot exit {code}:\n{out}")
        failed = True
code, out = run(GOOD, extra=[GONE])
expected = f"{GONE}: listed by engine_module(scene) but not there"
if code != 1 or out.strip() != expected:
    print(f"a listed file that is gone: expected exit 1 and the one line\n  {expected}\ngot exit {code}:\n{out}")
    failed = True
sys.exit(1 if failed else 0)
