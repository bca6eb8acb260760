"""Sizes and times of the page for docs/web.md: the files (and gzipped), what a first load
transfers from serve.py (which sends the gzip copies), navigation to the first frame, and
frames per second of each scene in headless Chromium under SwiftShader, at 1024 x 768 and
on a phone held sideways (844 x 390 at three pixels per point, the canvas capped).
Usage: measure.py PAGE_FOLDER SHOTS_FOLDER. Prints Markdown tables; saves a screenshot of
each scene into SHOTS_FOLDER. A benchmark: its frame rates depend on how busy the machine is."""

import gzip
import json
import os
import statistics
import sys
import time

import cdp

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "apps", "web"))
import serve  # noqa: E402

SCENES = ["main", "hidden", "cleaning", "decoration", "splash", "language", "exit"]


def main():
    page, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    print("| file | bytes | gzip -9 | sent (.gz) |\n| --- | ---: | ---: | ---: |")
    for name in ("brisella.html", "brisella.js", "brisella.wasm", "brisella.data", "lang-fr.js", "lang-fr.data"):
        data = open(os.path.join(page, name), "rb").read()
        sent = os.path.getsize(os.path.join(page, name + ".gz"))
        print("| %s | %d | %d | %d |" % (name, len(data), len(gzip.compress(data, 9)), sent))
    first_load(page, "en")
    first_load(page, "fr")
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
        rates = {scene: [fps(browser, server, scene, shots)] for scene in SCENES}
        browser.close()
        browser = cdp.Browser(width=844, height=390, scale=3)
        for scene in SCENES:
            rates[scene].append(fps(browser, server, scene, None))
        print("\n| scene | 1024 x 768 | phone, 2110 x 975 pixels |\n| --- | ---: | ---: |")
        for scene in SCENES:
            print("| %s | %.1f | %.1f |" % (scene, *rates[scene]))
    finally:
        browser.close()
        server.close()


def fps(browser, server, scene, shots):
    browser.navigate(server.url("brisella.html?scene=" + scene))
    browser.wait_for("typeof Module !== 'undefined' && Module.brisellaFirstFrameMs", 60)
    time.sleep(3)  # past the scene's entry
    state = lambda: json.loads(browser.evaluate("UTF8ToString(Module._brisella_web_state())"))
    f0, t0 = state()["frames"], time.monotonic()
    time.sleep(5)
    f1, t1 = state()["frames"], time.monotonic()
    if shots:
        with open(os.path.join(shots, scene + ".png"), "wb") as out:
            out.write(browser.screenshot())
    return (f1 - f0) / (t1 - t0)


def first_load(page, language):
    """What a first visit in that language transfers, served by serve.py: every file the page
    asks for."""
    import threading
    httpd = serve.make_server(page, 0)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    browser = cdp.Browser()
    try:
        browser.navigate("http://127.0.0.1:%d/brisella.html?lang=%s" % (httpd.server_address[1], language))
        browser.wait_for("typeof Module !== 'undefined' && Module.brisellaFirstFrameMs", 60)
        browser.wait_for("navigator.serviceWorker.ready.then(() => true)", 30)
        entries = browser.evaluate(
            "performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))"
            ".map(e => [e.name.split('/').pop(), e.transferSize])")
    finally:
        browser.close()
        httpd.shutdown()
        httpd.server_close()
    total = sum(size for _, size in entries)
    print("\nfirst load through serve.py (%s): %d bytes transferred (%s)"
          % (language, total, ", ".join("%s %d" % (name.split("?")[0], size) for name, size in entries)))


if __name__ == "__main__":
    main()
