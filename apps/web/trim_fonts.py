"""The page's fonts, trimmed as the pack's Noto faces are: to the characters of the strings
table and the languages' names (and printable ASCII, for anything else a label may show),
with every layout feature and the glyphs' own boxes kept, so that labels draw exactly as with
the full faces.

trim_fonts.py --assets ASSETS_SOURCE_DIR --out FOLDER SOURCE=NAME ..."""

import argparse
import os
import string
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--assets", required=True, help="the asset generator's folder (assets/)")
    ap.add_argument("--out", required=True)
    ap.add_argument("faces", nargs="+", help="SOURCE=NAME: a font file and the name of its trimmed copy")
    a = ap.parse_args()
    sys.path.insert(0, a.assets)
    from gen import fonts

    text = "".join(sorted(set(fonts.needed_text()) | set(string.printable.strip()) | {" "}))
    os.makedirs(a.out, exist_ok=True)
    for face in a.faces:
        src, name = face.split("=", 1)
        fonts.trimmed(src, 0, text, os.path.join(a.out, name), keep_bounds=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
