#!/usr/bin/env bash
# Makes the README's pictures of the game with the headless runner: the main screen, the
# cleaning level halfway through and its well-done layer, played by the whole-loop script
# (scripts/make-loop-script.py), and the cleaning level once more in French. Writes
# docs/screenshots/{main,level,well-done,level-fr}.png, drawn at 1024x768 and scaled down to
# 640x480 to keep them small. Builds first when the runner is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
runner=build/apps/brisella-headless
if [ ! -x "$runner" ]; then
  bash scripts/build.sh
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 scripts/make-loop-script.py "$work/pictures.json" --readme-pictures
if ! "$runner" --gl --seed 1 --data "$work/data" --script "$work/pictures.json" --out "$work"; then
  echo "screenshots: the runner reported a problem (above)" >&2
  exit 1
fi
mkdir -p "$work/fr"
if ! "$runner" --gl --seed 1 --language fr --data "$work/data-fr" --script "$work/pictures.json" --out "$work/fr"; then
  echo "screenshots: the runner reported a problem in French (above)" >&2
  exit 1
fi
cp "$work/fr/level.png" "$work/level-fr.png"
mkdir -p docs/screenshots
# Debian's own Python has cairo (install-deps.sh installs it for the asset pack).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" - "$work" docs/screenshots main.png level.png well-done.png level-fr.png <<'EOF'
import sys
import cairo

source, target, names = sys.argv[1], sys.argv[2], sys.argv[3:]
width, height = 640, 480
for name in names:
    picture = cairo.ImageSurface.create_from_png(f"{source}/{name}")
    small = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    cr = cairo.Context(small)
    cr.scale(width / picture.get_width(), height / picture.get_height())
    cr.set_source_surface(picture)
    cr.get_source().set_filter(cairo.FILTER_BEST)
    cr.paint()
    small.write_to_png(f"{target}/{name}")
    print(f"screenshots: {target}/{name}")
EOF
