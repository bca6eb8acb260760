"""Sizes and times of the page for docs/web.md: the files (and gzipped), navigation to the
first frame, and frames per second of each scene in headless Chromium under SwiftShader.
Usage: measure.py PAGE_FOLDER SHOTS_FOLDER. Prints a Markdown table; saves a screenshot of
each scene into SHOTS_FOLDER."""

import gzip
import json
import os
import statistics
import sys
import time

import cdp

SCENES = ["main", "hidden", "cleaning", "decoration", "splash", "language", "exit"]


def main():
    page, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    print("| file | bytes | gzip -9 |\n| --- | ---: | ---: |")
    for name in ("brisella.html", "brisella.js", "brisella.wasm", "brisella.data"):
        data = open(os.path.join(page, name), "rb").read()
        print("| %s | %d | %d |" % (name, len(data), len(gzip.compress(data, 9))))
    server = cdp.PageServer(page)
    browser = cdp.Browser()
    try:
        firsts = []
        for _ in range(3):
            browser.navigate(server.url("brisella.html?scene=main"))
            firsts.append(browser.wait_for("typeof Module !== 'undefined' && Module.brisellaFirstFrameMs", 60))
            browser.navigate("about:blank")
            time.sleep(0.5)
        print("\nnavigation to first frame: %s ms (median %.0f ms)"
              % (", ".join("%.0f" % f for f in firsts), statistics.median(firsts)))
        print("\n| scene | frames per second |\n| --- | ---: |")
        for scene in SCENES:
            browser.navigate(server.url("brisella.html?scene=" + scene))
            browser.wait_for("typeof Module !== 'undefined' && Module.brisellaFirstFrameMs", 60)
            time.sleep(3)  # past the scene's entry
            state = lambda: json.loads(browser.evaluate("UTF8ToString(Module._brisella_web_state())"))
            f0, t0 = state()["frames"], time.monotonic()
            time.sleep(5)
            f1, t1 = state()["frames"], time.monotonic()
            print("| %s | %.1f |" % (scene, (f1 - f0) / (t1 - t0)))
            with open(os.path.join(shots, scene + ".png"), "wb") as out:
                out.write(browser.screenshot())
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
