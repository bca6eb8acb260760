"""What the page needs beside emscripten's output, made after each link, in the page's folder:
the version of this build (a digest of its files), put into the page's file addresses so that
a browser may keep them for good (the language packages of web_pack.py included); the web app manifest and the icons from the game's own
icon; the service worker that keeps this version's files for playing offline; and gzip copies
of the big files for servers that send them precompressed (serve.py does).

make_web_files.py --page FOLDER --icon-script make_icon.py --picture CASTLE.png"""

import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys

PAGE = "brisella.html"
# The files the page loads, in the order it loads them.
FILES = [PAGE, "brisella.js", "brisella.wasm", "brisella.data"]
ICONS = [("icon-192.png", 192), ("icon-512.png", 512)]
THEME = "#f8a0c8"
BACKGROUND = "#fde4ef"


def language_codes(folder):
    """The languages whose voices are packages of their own (lang-CODE.js and .data)."""
    return sorted(n[5:-3] for n in os.listdir(folder) if n.startswith("lang-") and n.endswith(".js"))


def language_files(code):
    return ["lang-%s.js" % code, "lang-%s.data" % code]


def digest(folder):
    h = hashlib.sha256()
    for name in FILES[1:] + [f for c in language_codes(folder) for f in language_files(c)]:
        with open(os.path.join(folder, name), "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:12]


SCRIPT_TAG = '<script async type="text/javascript" src="brisella.js"></script>'


BYTES_MARK = "/*@BRISELLA_BYTES@*/{}"
LANGUAGES_MARK = "/*@BRISELLA_LANGUAGES@*/{}"


def versioned_page(html, version, sizes, languages):
    """The page with the version known to the shell, which loads the game's script (and the
    wasm and data files) at this version's addresses once it knows the browser can run it:
    emscripten's own script tag goes. sizes: the bytes of the files its loading bar follows;
    languages: the bytes of each language package's data file, by language code."""
    if (html.count(SCRIPT_TAG) != 1 or "@BRISELLA_VERSION@" not in html or BYTES_MARK not in html
            or LANGUAGES_MARK not in html):
        sys.exit("make_web_files: %s is not the page the shell makes" % PAGE)
    return html.replace(SCRIPT_TAG, "").replace("@BRISELLA_VERSION@", version).replace(
        BYTES_MARK, json.dumps(sizes)).replace(LANGUAGES_MARK, json.dumps(languages))


def favicon(png):
    """A one-picture .ico file holding the PNG as it is (every browser reads that)."""
    with open(png, "rb") as f:
        data = f.read()
    w, h = struct.unpack(">II", data[16:24])
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + data


def manifest():
    return {
        "name": "Brisella",
        "short_name": "Brisella",
        "description": "Help a little princess tidy, clean and decorate her bedroom.",
        "start_url": PAGE,
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "theme_color": THEME,
        "background_color": BACKGROUND,
        "icons": [{"src": name, "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": "any"}
                  for name, s in ICONS],
    }


SERVICE_WORKER = """// Keeps this version's files for playing offline: cached when the worker installs,
// served from the cache first, older versions' caches dropped once this one is in charge.
// A language's voices are kept once the page has fetched them (the page adds the package
// it fetched before the worker was in charge).
// A new version waits until no page of the old one is open, so that a page never mixes
// the files of two versions.
const VERSION = %(version)s;
const CACHE = "brisella-" + VERSION;
const FILES = %(files)s;

self.addEventListener("install", event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)));
});

self.addEventListener("activate", event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith("brisella-") && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", event => {
  if (event.request.method !== "GET") return;
  // The page's own address may carry a scene or a language: the same page.
  const url = new URL(event.request.url);
  const page = url.pathname.endsWith("/%(page)s") || url.pathname.endsWith("/");
  const language = /\/lang-[a-z]+\.(js|data)$/.test(url.pathname) && url.searchParams.get("v") === VERSION;
  event.respondWith(caches.open(CACHE).then(cache =>
    cache.match(page ? "%(page)s" : event.request).then(hit => hit || fetch(event.request).then(response => {
      if (language && response.ok) cache.put(event.request, response.clone());
      return response;
    }))));
});
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--page", required=True)
    ap.add_argument("--icon-script", required=True)
    ap.add_argument("--picture", required=True)
    a = ap.parse_args()
    folder = a.page
    version = digest(folder)

    page = os.path.join(folder, PAGE)
    with open(page, encoding="utf-8") as f:
        html = f.read()
    with open(page, "w", encoding="utf-8") as f:
        sizes = {name: os.path.getsize(os.path.join(folder, name)) for name in ("brisella.wasm", "brisella.data")}
        languages = {code: os.path.getsize(os.path.join(folder, language_files(code)[1]))
                     for code in language_codes(folder)}
        f.write(versioned_page(html, version, sizes, languages))

    for name, size in ICONS:
        subprocess.run([sys.executable, a.icon_script, "--picture", a.picture, "--size", str(size),
                        "--out", os.path.join(folder, name)], check=True)
    small = os.path.join(folder, "icon-32.png")
    subprocess.run([sys.executable, a.icon_script, "--picture", a.picture, "--size", "32", "--out", small],
                   check=True)
    with open(os.path.join(folder, "favicon.ico"), "wb") as f:
        f.write(favicon(small))
    os.remove(small)

    with open(os.path.join(folder, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest(), f, indent=1)
    cached = [PAGE, "brisella.js?v=" + version, "brisella.wasm?v=" + version, "brisella.data?v=" + version,
              "manifest.webmanifest", "favicon.ico"] + [name for name, _ in ICONS]
    with open(os.path.join(folder, "sw.js"), "w", encoding="utf-8") as f:
        f.write(SERVICE_WORKER % {"version": json.dumps(version), "files": json.dumps(cached), "page": PAGE})

    # The page's own files through zopfli where it is installed (a gzip stream up to 5 %
    # smaller than gzip -9's, read by every browser), the rest through gzip -9.
    zopfli = shutil.which("zopfli")
    for name in FILES + ["manifest.webmanifest"] + [f for c in language_codes(folder) for f in language_files(c)]:
        path = os.path.join(folder, name)
        if zopfli and name in FILES:
            with open(path + ".gz", "wb") as out:
                subprocess.run([zopfli, "--i5", "-c", path], stdout=out, check=True)
            continue
        with open(path, "rb") as src, open(path + ".gz", "wb") as out:
            # mtime 0: the same build gives the same bytes.
            with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9, mtime=0) as z:
                z.write(src.read())
    with open(os.path.join(folder, "version.txt"), "w") as f:
        f.write(version + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
