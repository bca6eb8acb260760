#!/usr/bin/env bash
# The play preset (scripts/play.sh) configures a tree without tests or benchmarks, so that
# the play command needs none of the packages testing adds, and what it builds (the game,
# the headless runner and the asset pack) compiles nothing of tests/ or bench/.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" --preset play -B "$work/build" >"$work/configure.log" 2>&1 || {
  cat "$work/configure.log"; echo "play preset: configuring failed"; exit 1; }
targets=$(python3 -c 'import json, sys
p = json.load(open(sys.argv[1]))
print(" ".join(next(b["targets"] for b in p["buildPresets"] if b["name"] == "play")))' "$source_dir/CMakePresets.json")
for t in brisella brisella-headless assets; do
  case " $targets " in *" $t "*) ;; *) echo "play preset: does not build $t"; exit 1 ;; esac
done
commands=$(ninja -C "$work/build" -t commands $targets)
if grep -E "/(tests|bench)/|gtest|gmock|benchmark" <<<"$commands" >/dev/null; then
  echo "play preset: the play build compiles tests or benchmarks:"
  grep -E "/(tests|bench)/|gtest|gmock|benchmark" <<<"$commands" | head -3
  exit 1
fi
if ninja -C "$work/build" -t targets all | grep -E "^(tests|bench)/" >/dev/null; then
  echo "play preset: the tree has test or benchmark targets"; exit 1
fi
echo "play preset: $(wc -l <<<"$commands") build steps for $targets, no test or benchmark among them"
