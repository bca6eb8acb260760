"""The asset pack as the page ships it, made before each link of the page:

- a copy of the pack with every PNG recompressed by optipng (-o2 -nx) and then advpng (-z3):
  only the compressed stream and the row filters change (and the background colour hint for
  image viewers goes), never the colour type, bit depth, another chunk or any pixel; each
  file is decoded before and after and must give the same rows, else the build stops;
- each language folder (fr/, zh/, ...) as a package of its own, LANG.data with its loader
  LANG.js (emscripten's file packager), which the page fetches only for the language it
  plays in: the page's main data file leaves those folders out.

Recompressed pictures are kept by the digest of their source, so that a build after a
change of one picture recompresses only that one.

web_pack.py --pack ASSETS --out PACK_COPY --page PAGE_FOLDER --packager file_packager.py
            --cache FOLDER --languages fr,zh,..."""

import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import zlib
from concurrent.futures import ProcessPoolExecutor


def png_rows(data):
    """The colour type, bit depth, size and unfiltered rows of a non-interlaced PNG (every
    colour type and depth), decoded here without an image library."""
    pos, idat, head, extra = 8, b"", None, []
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind not in (b"IEND",):
            extra.append((kind, body))
        pos += 12 + n
    w, h, depth, colour, _, _, interlace = head
    if interlace:
        raise ValueError("interlaced")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)
    stride = (w * channels * depth + 7) // 8
    raw, rows, prev = zlib.decompress(idat), [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return (w, h, depth, colour), b"".join(rows), sorted(extra)


# What a kept picture was made with: another recipe makes them all again.
RECIPE = "optipng -o2 -nx; advpng -z -3, without bKGD"


def recompress(src, dst, cache):
    with open(src, "rb") as f:
        data = f.read()
    kept = os.path.join(cache, hashlib.sha256(RECIPE.encode() + data).hexdigest() + ".png")
    if not os.path.exists(kept):
        work = kept + ".tmp.png"
        shutil.copyfile(src, work)
        subprocess.run(["optipng", "-quiet", "-o2", "-nx", "-preserve", work], check=True)
        with open(work, "rb") as f:
            smaller = f.read()
        want = png_rows(data)
        if png_rows(smaller) != want:
            sys.exit("web_pack: optipng changed what %s holds" % src)
        # advpng deflates optipng's rows again with 7-Zip's deflate, a few per cent smaller.
        # It may drop the background colour chunk (bKGD), a hint for image viewers that no
        # decoder applies to the pixels (neither stb nor libpng's); where it changes anything
        # else (it turns some RGB pictures into palette ones), optipng's file is kept.
        subprocess.run(["advpng", "-q", "-z", "-3", work], check=True)
        with open(work, "rb") as f:
            again = f.read()
        hint = lambda picture: (picture[0], picture[1], [c for c in picture[2] if c[0] != b"bKGD"])
        if len(again) < len(smaller) and hint(png_rows(again)) == hint(want):
            smaller = again
        if len(smaller) >= len(data):
            smaller = data
        with open(work, "wb") as f:
            f.write(smaller)
        os.replace(work, kept)
    shutil.copyfile(kept, dst)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--packager", required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("--languages", required=True)
    a = ap.parse_args()
    for tool in ("optipng", "advpng"):
        if not shutil.which(tool):
            sys.exit("web_pack: %s is missing; run scripts/install-web-deps.sh" % tool)
    os.makedirs(a.cache, exist_ok=True)
    if os.path.isdir(a.out):
        shutil.rmtree(a.out)
    pictures = []
    for folder, dirs, names in os.walk(a.pack):
        rel = os.path.relpath(folder, a.pack)
        os.makedirs(os.path.join(a.out, rel), exist_ok=True)
        for name in names:
            src, dst = os.path.join(folder, name), os.path.join(a.out, rel, name)
            if name.endswith(".png"):
                pictures.append((src, dst))
            else:
                shutil.copy2(src, dst)
    # Decoding in Python is slow: the pictures are checked four at a time.
    with ProcessPoolExecutor(max_workers=4) as pool:
        list(pool.map(recompress, *zip(*pictures), [a.cache] * len(pictures)))

    for code in filter(None, a.languages.split(",")):
        folder = os.path.join(a.out, code)
        if not os.path.isdir(folder):
            sys.exit("web_pack: the pack has no folder %s/" % code)
        name = "lang-%s" % code
        run = subprocess.run([sys.executable, a.packager, name + ".data", "--preload",
                              "%s@/assets/%s" % (folder, code), "--js-output=%s.js" % name, "--no-node"],
                             cwd=a.page, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # Its reminder that the game must have a file system (the game's own preloads give it one).
        said = [l for l in run.stderr.splitlines() if l and "FORCE_FILESYSTEM" not in l]
        if run.returncode or said:
            sys.exit("web_pack: the file packager failed on %s/: %s" % (code, " ".join(said)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
