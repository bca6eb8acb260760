#!/usr/bin/env python3
"""Holds every engine file's includes against the declared table of modules.

    check_includes.py TABLE ENGINE_DIR

TABLE has for each module a line "name: dep dep ..." and, optionally, a line
"name files: file file ..." (the build writes both from the engine_module() calls). A
file in engine/NAME/ may include "engine/NAME/..." and "engine/DEP/..." for a declared
DEP, and nothing else in quotes: no game header, no module above it. A module folder that
the table does not know is a fault, and so is a source in it that its module does not
list (no build would compile it) or a listed one that is not there. Prints one line per
fault, "FILE:LINE: ...", and exits 1 when there is any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    table, listed = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if ":" not in line:
                continue
            name, rest = line.split(":", 1)
            name = name.strip()
            if name.endswith(" files"):
                listed[name[: -len(" files")]] = set(rest.split())
            else:
                table[name] = set(rest.split())
    return table, listed


def unlisted(listed, engine_dir):
    faults = []
    for module, files in sorted(listed.items()):
        folder = os.path.join(engine_dir, module)
        present = set()
        for root, _, names in os.walk(folder):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    present.add(os.path.relpath(os.path.join(root, name), folder))
        for name in sorted(present - files):
            faults.append(f"engine/{module}/{name}: a file that engine_module({module}) does not list")
        for name in sorted(files - present):
            faults.append(f"engine/{module}/{name}: listed by engine_module({module}) but not there")
    return faults


def faults_of(table, engine_dir):
    faults = []
    for module in sorted(os.listdir(engine_dir)):
        folder = os.path.join(engine_dir, module)
        if not os.path.isdir(folder):
            continue
        if module not in table:
            faults.append(f"engine/{module}/: a folder that no engine_module() declares")
            continue
        allowed = table[module] | {module}
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                shown = os.path.relpath(path, os.path.dirname(engine_dir))
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        parts = target.split("/")
                        if parts[0] != "engine" or len(parts) < 3:
                            faults.append(f"{shown}:{number}: includes \"{target}\", which is not an engine header")
                        elif parts[1] not in allowed:
                            faults.append(f"{shown}:{number}: includes \"{target}\", but {module} does not "
                                          f"depend on {parts[1]} (it may use: {' '.join(sorted(allowed))})")
                        elif not os.path.exists(os.path.join(os.path.dirname(engine_dir), target)):
                            faults.append(f"{shown}:{number}: includes \"{target}\", which does not exist")
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    table, listed = read_table(sys.argv[1])
    faults = faults_of(table, sys.argv[2]) + unlisted(listed, sys.argv[2])
    for line in faults:
        print(line)
    if not faults:
        print(f"check_includes: every include of {len(table)} modules is allowed by the table, every file listed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
