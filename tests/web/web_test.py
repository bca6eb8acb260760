"""The game's page in headless Chromium: it draws, takes touches, clicks and the back key,
plays into the hidden-object level, keeps a setting across a reload and a new browser, and
decodes its voices. Run as: web_test.py --page FOLDER [TestName ...]; exits 77 (skipped)
with a line saying why when Chromium is missing."""

import argparse
import math
import sys
import tempfile
import shutil
import time
import unittest

import cdp

PAGE_DIR = None
SKIPPED = 77
DESIGN_W, DESIGN_H = 1024, 768


def to_page(p, width=1024, height=768):
    """A design point (y upwards) in page pixels of the viewport (exact fit)."""
    return p[0] * width / DESIGN_W, (DESIGN_H - p[1]) * height / DESIGN_H


def mean_colour(at, x, y, r=4):
    pts = [at(int(x) + dx, int(y) + dy) for dx in range(-r, r + 1) for dy in range(-r, r + 1)]
    return tuple(sum(c[i] for c in pts) / len(pts) for i in range(3))


def median_colour(pts):
    return tuple(sorted(c[i] for c in pts)[len(pts) // 2] for i in range(3))


def colour_distance(a, b):
    return math.sqrt(sum((a[i] - b[i]) ** 2 for i in range(3)))


class PageTest(unittest.TestCase):
    """A fresh browser and profile per test; a test fails on any warning or error line the
    game writes unless it declares it with expect_problem()."""

    profile = None

    def setUp(self):
        self.server = cdp.PageServer(PAGE_DIR)
        self.browser = cdp.Browser(profile=self.profile)
        self.expected = []

    def tearDown(self):
        try:
            lines = [text for kind, text in self.browser.console
                     if kind == "exception" or text[:2] in ("W/", "E/", "A/")]
            unexpected = [l for l in lines if not any(e in l for e in self.expected)]
            for e in self.expected:
                self.assertTrue(any(e in l for l in lines), "expected a problem line with %r" % e)
            self.assertEqual(unexpected, [], "problem lines the test did not expect")
        finally:
            self.browser.close()
            self.server.close()

    def expect_problem(self, text):
        self.expected.append(text)

    def open(self, scene=None):
        url = "brisella.html" + ("?scene=" + scene if scene else "")
        self.browser.navigate(self.server.url(url))
        self.wait_running()

    def wait_running(self):
        self.browser.wait_for("typeof Module !== 'undefined' && Module.brisellaFirstFrameMs", 60)

    def state(self):
        import json
        return json.loads(self.browser.evaluate("UTF8ToString(Module._brisella_web_state())"))

    def wait_state(self, test, timeout=10.0, what="the state"):
        deadline = time.monotonic() + timeout
        while True:
            s = self.state()
            if test(s):
                return s
            if time.monotonic() > deadline:
                self.fail("waited %.0f s for %s; last state %s" % (timeout, what, s))
            time.sleep(0.05)

    def wait_seconds_of_game(self, seconds):
        """Lets the game run for about that many seconds of its own time (frames at 60)."""
        start = self.state()["frames"]
        self.wait_state(lambda s: s["frames"] >= start + int(seconds * 60), timeout=seconds * 10 + 10,
                        what="%.1f s of game time" % seconds)

    def wait_panel_up(self):
        """The hidden-object level once its panel has come up from below the screen."""
        return self.wait_state(lambda s: s.get("slots") and abs(s["slots"][0][1] - 60) < 1, timeout=20,
                               what="the panel to come up")

    def shot(self):
        w, h, at = cdp.pixels(self.browser.screenshot())
        self.assertEqual((w, h), (1024, 768))
        return at


class Drawing(PageTest):
    def test_hidden_level_draws_room_and_panel(self):
        self.open("hidden")
        self.wait_panel_up()
        at = self.shot()
        # The striped pink wall at the top, the light panel with its grey silhouettes at the
        # bottom, the wooden floor between: the room is drawn, not a cleared screen.
        # Medians along a row, so that a sparkle or a passing object changes nothing.
        wall = median_colour([at(x, 40) for x in range(300, 1000, 10)])
        self.assertGreater(wall[0], 200)
        self.assertGreater(wall[0], wall[1] + 20)
        panel = median_colour([at(x, 748) for x in range(150, 900, 10)])
        self.assertGreater(min(panel), 220)
        colours = {at(x, y) for x in range(0, 1024, 16) for y in range(0, 768, 16)}
        self.assertGreater(len(colours), 100)
        # The loading bar filled up, over the code and the data, and went away.
        self.assertEqual(self.browser.evaluate("document.getElementById('fill').style.width"), "100%")
        counted = self.browser.evaluate("Object.keys(BRISELLA_BYTES).map(f => [f, brisellaLoaded[f][0], BRISELLA_BYTES[f]])")
        self.assertEqual(sorted(c[0] for c in counted), ["brisella.data", "brisella.wasm"])
        for name, got, size in counted:
            self.assertEqual(got, size, name)
        self.assertEqual(self.browser.evaluate("getComputedStyle(document.getElementById('loading')).display"),
                         "none")

def png_rgba(path):
    """The RGBA rows of an 8-bit RGB or RGBA PNG (what the pack holds), decoded without any
    image library (by the decoder the page's build checks its pictures with)."""
    import os
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "apps", "web"))
    from web_pack import png_rows
    with open(path, "rb") as f:
        (w, h, depth, colour), rows, _ = png_rows(f.read())
    assert depth == 8 and colour in (2, 6), path
    if colour == 6:
        return rows
    return b"".join(rows[i:i + 3] + b"\xff" for i in range(0, len(rows), 3))


def fnv1a64(data):
    h = 1469598103934665603
    for byte in data:
        h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


class Pictures(PageTest):
    def test_pictures_decode_to_the_same_pixels_as_the_native_build(self):
        import glob
        import os
        self.open("hidden")
        pack = os.path.join(os.path.dirname(PAGE_DIR.rstrip("/")), "..", "assets")
        # An opaque background (RGB), pictures with soft edges (RGBA), a skeleton's atlas.
        names = ["MS_bg.png", "HiddenObject_1.png", "HiddenObject_Panel.png", "C1.png"]
        for name in names:
            path = os.path.join(pack, name)
            self.assertTrue(os.path.exists(path), path)
            got = self.browser.evaluate(
                "Module.ccall('brisella_web_image_digest', 'string', ['string'], ['%s'])" % name)
            self.assertEqual(got, fnv1a64(png_rgba(path)), name)


class MainScreen(PageTest):
    """The first screen of the page; skipped while the main screen is a placeholder."""

    def open_main_screen(self):
        self.open()
        s = self.wait_state(lambda s: s["scene"] == "main", what="the main screen")
        if s["children"] == 0:
            self.skipTest("the main screen is still a placeholder on this branch")

    def test_main_screen_draws(self):
        self.open_main_screen()
        self.wait_seconds_of_game(2.0)
        at = self.shot()
        colours = {at(x, y) for x in range(0, 1024, 16) for y in range(0, 768, 16)}
        self.assertGreater(len(colours), 50)
        self.assertNotEqual(at(512, 384), (0, 0, 0))

    def test_tap_on_play_reaches_the_hidden_object_level(self):
        self.open_main_screen()
        # Play is locked until the title has spoken (3.41 s).
        self.wait_seconds_of_game(4.0)
        self.browser.tap(*to_page((540, 342)))
        self.wait_state(lambda s: s["scene"] == "hidden", timeout=15, what="the hidden-object level")


    def test_the_music_loops_and_the_title_is_spoken_through_web_audio(self):
        self.open_main_screen()
        audio = "Module.brisellaAudio"
        # Both start a second after the screen opens, once the browser has decoded them.
        self.browser.wait_for("%s.music && %s.music.source && %s.music.file" % (audio, audio, audio), 15)
        music = self.browser.evaluate("[%s.music.file, %s.music.loop]" % (audio, audio))
        self.assertEqual(music, ["MAIN SCREEN.mp3", True])
        self.browser.wait_for("Object.values(%s.effects).some(v => v.file === 'BRISELLA .mp3' && v.source)"
                              % audio, 15)


class Languages(PageTest):
    def open_at(self, query):
        self.browser.navigate(self.server.url("brisella.html?" + query))
        self.wait_running()

    def test_the_address_names_the_language_and_its_voices_are_played(self):
        for query, index, folder in (("lang=fr", 19, "fr/"), ("lang=zh-CN", 54, "zh/"),
                                     ("lang=xx", 13, "")):
            self.open_at("scene=main&" + query)
            self.assertEqual(self.state()["language"], index, query)
            # The title is spoken a second after the screen opens, from the language's folder.
            self.browser.wait_for("Object.values(Module.brisellaAudio.effects).some("
                                  "v => v.file === '%sBRISELLA .mp3')" % folder, 15)

    def language_packages(self):
        """The language packages the page has asked for, by file name."""
        return sorted({n for n in self.browser.evaluate(
            "performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.split('/').pop())")
            if n.startswith("lang-")})

    def test_a_page_fetches_the_voices_of_its_own_language_only(self):
        # French: the French package, before the game starts, and the French voices play.
        self.open_at("scene=main&lang=fr")
        self.assertEqual(self.language_packages(), ["lang-fr.data", "lang-fr.js"])
        self.assertTrue(self.browser.evaluate("FS.analyzePath('/assets/fr/BRISELLA .mp3').exists"))
        self.browser.wait_for("Object.values(Module.brisellaAudio.effects).some("
                              "v => v.file === 'fr/BRISELLA .mp3' && v.source)", 15)
        # The main data file holds no language's folder.
        self.assertFalse(self.browser.evaluate("FS.analyzePath('/assets/de').exists"))
        # English: no language package at all.
        self.open_at("scene=main&lang=en")
        self.browser.wait_for("Object.values(Module.brisellaAudio.effects).some("
                              "v => v.file === 'BRISELLA .mp3' && v.source)", 15)
        self.assertEqual(self.language_packages(), [])

    def test_a_language_chosen_in_the_game_is_fetched_then_and_spoken_once_there(self):
        self.open_at("scene=hidden&lang=en")
        self.assertEqual(self.language_packages(), [])
        self.browser.evaluate("Module.ccall('brisella_web_choose_language', null, ['string'], ['de'])")
        self.browser.wait_for("FS.analyzePath('/assets/de/BRISELLA .mp3').exists", 20)
        self.assertEqual(self.language_packages(), ["lang-de.data", "lang-de.js"])
        self.browser.evaluate("Module.ccall('brisella_web_preload', null, ['string'], ['BRISELLA .mp3'])")
        self.browser.wait_for("Module.brisellaAudio.decoded.includes('de/BRISELLA .mp3')", 15)

    def test_the_browsers_language_is_the_devices_by_its_first_letters(self):
        self.browser.send("Emulation.setUserAgentOverride",
                          {"userAgent": self.browser.evaluate("navigator.userAgent"),
                           "acceptLanguage": "fr-FR"})
        self.open_at("scene=main")
        self.assertEqual(self.browser.evaluate("navigator.language"), "fr-FR")
        self.assertEqual(self.state()["language"], 19)


class Playing(PageTest):
    def test_found_object_flies_to_its_slot_and_the_slot_turns_to_colour(self):
        self.open("hidden")
        self.wait_state(lambda s: s["scene"] == "hidden")
        s = self.wait_panel_up()
        k = 1
        obj, slot = s["objects"][k - 1], s["slots"][k - 1]
        before = mean_colour(self.shot(), *to_page(slot))
        # Input comes on a moment after the level opens: touch until the find counts.
        deadline = time.monotonic() + 10
        while self.state()["found"] == 0:
            self.assertLess(time.monotonic(), deadline, "no touch on the object was taken")
            self.browser.tap(*to_page(obj), finger=3)
            time.sleep(0.2)
        path = []
        for _ in range(30):
            path.append(self.state()["objects"][k - 1])
            time.sleep(0.05)
        # It lands on its slot (within the slot picture's half width) and stays there.
        end = self.wait_state(
            lambda s: math.dist(s["objects"][k - 1], slot) < 15, timeout=10, what="the object at its slot")
        self.assertGreaterEqual(end["found"], 1)
        # It flew: positions in between, getting nearer to the slot.
        dists = [math.dist(p, slot) for p in path]
        self.assertTrue(any(15 < d < math.dist(obj, slot) - 15 for d in dists), dists)
        self.assertLessEqual(dists[-1], dists[0])
        self.wait_seconds_of_game(1.5)
        after = mean_colour(self.shot(), *to_page(slot))
        self.assertGreater(colour_distance(before, after), 20, (before, after))

    def test_the_canvas_fills_any_page_and_a_touch_finds_the_object_under_it(self):
        # A wide page on a screen of two pixels per point: the canvas has 1920 x 1080 pixels
        # (the pixel ratio lowered to 1.5, so that it never draws more than about 2 million),
        # the design frame is stretched over them, a finger still lands where it is drawn.
        size = "(c => [c.width, c.height, c.clientWidth, c.clientHeight])(document.getElementById('canvas'))"
        # A phone held sideways at three pixels per point: 2.5 pixels per point instead.
        self.browser.close()
        self.browser = cdp.Browser(width=844, height=390, scale=3)
        self.open("hidden")
        w, h, cw, ch = self.browser.evaluate(size)
        self.assertEqual((cw, ch), (844, 390))
        self.assertLessEqual(w * h, 1920 * 1080 * 1.01)
        self.assertGreater(w * h, 1920 * 1080 * 0.99)
        self.assertAlmostEqual(w / h, 844 / 390, places=2)
        self.browser.close()
        self.browser = cdp.Browser(width=1280, height=720, scale=2)
        self.open("hidden")
        self.assertEqual(self.browser.evaluate(size), [1920, 1080, 1280, 720])
        s = self.wait_panel_up()
        k = 4
        deadline = time.monotonic() + 10
        while self.state()["found"] == 0:
            self.assertLess(time.monotonic(), deadline, "no touch on the object was taken")
            self.browser.tap(*to_page(s["objects"][k - 1], 1280, 720), finger=7)
            time.sleep(0.2)
        self.wait_state(lambda t: math.dist(t["objects"][k - 1], s["slots"][k - 1]) < 15, timeout=10,
                        what="the object at its slot")

    def test_two_fingers_at_once_keep_their_own_ids_and_the_mouse_is_touch_0(self):
        self.open("hidden")
        self.wait_panel_up()
        self.wait_seconds_of_game(0.5)
        self.browser.evaluate("Module._brisella_web_watch_touches()")
        # Two fingers on the wall, where nothing answers: down one after the other, both
        # moved, lifted together.
        a, b = to_page((300, 500)), to_page((800, 520))
        self.browser.touch("touchStart", [(a[0], a[1], 5)])
        self.browser.touch("touchStart", [(a[0], a[1], 5), (b[0], b[1], 6)])
        self.browser.touch("touchMove", [(a[0] + 40, a[1], 5), (b[0], b[1] - 30, 6)])
        self.browser.touch("touchEnd", [])
        self.browser.click(*to_page((600, 450)))
        import json
        log = []
        deadline = time.monotonic() + 5
        while len(log) < 8 and time.monotonic() < deadline:
            log = json.loads(self.browser.evaluate("UTF8ToString(Module._brisella_web_touch_log())"))
            time.sleep(0.05)
        began = [e for e in log if e[1] == "began"]
        self.assertEqual(len(began), 3, log)
        first, second, mouse = began[0][0], began[1][0], began[2][0]
        self.assertNotEqual(first, second)
        self.assertGreaterEqual(min(first, second), 1)
        self.assertEqual(mouse, 0)
        by_id = lambda i: [(e[1], e[2], e[3]) for e in log if e[0] == i]
        self.assertEqual(by_id(first), [("began", 300, 500), ("moved", 340, 500), ("ended", 340, 500)])
        self.assertEqual(by_id(second), [("began", 800, 520), ("moved", 800, 550), ("ended", 800, 550)])
        self.assertEqual(by_id(mouse), [("began", 600, 450), ("ended", 600, 450)])

    def test_a_cancelled_touch_ends_where_it_was_and_nothing_asks_to_cancel_what_cannot_be(self):
        self.open("hidden")
        self.wait_panel_up()
        self.wait_seconds_of_game(0.5)
        self.browser.evaluate("Module._brisella_web_watch_touches()")
        # Counts the page's calls of preventDefault on events that refuse it (Chrome logs an
        # error for each).
        self.browser.evaluate(
            "window.refused = 0; (function(orig) { Event.prototype.preventDefault = function() {"
            " if (!this.cancelable) window.refused++; return orig.call(this); }; })"
            "(Event.prototype.preventDefault)")
        a = to_page((300, 500))
        self.browser.touch("touchStart", [(a[0], a[1], 5)])
        self.browser.touch("touchMove", [(a[0] + 40, a[1], 5)])
        self.browser.touch("touchCancel", [])
        import json
        log = []
        deadline = time.monotonic() + 5
        while len(log) < 3 and time.monotonic() < deadline:
            log = json.loads(self.browser.evaluate("UTF8ToString(Module._brisella_web_touch_log())"))
            time.sleep(0.05)
        self.assertEqual([(e[1], e[2], e[3]) for e in log],
                         [("began", 300, 500), ("moved", 340, 500), ("cancelled", 340, 500)])
        self.assertEqual(self.browser.evaluate("window.refused"), 0)

    def test_mouse_click_on_the_menu_button_leads_to_the_main_screen(self):
        self.open("hidden")
        s = self.wait_state(lambda s: s["scene"] == "hidden")
        self.wait_seconds_of_game(1.5)
        self.browser.click(*to_page(s["menu"]))
        self.wait_state(lambda s: s["scene"] == "main", timeout=10, what="the main screen")

    def test_escape_and_the_browser_back_gesture_are_the_back_key(self):
        for press in (lambda b: b.key("Escape", keycode=27), lambda b: b.evaluate("history.back()")):
            self.open("hidden")
            self.wait_state(lambda s: s["scene"] == "hidden")
            # The back key is armed one second after the level opens.
            self.wait_seconds_of_game(1.5)
            press(self.browser)
            self.wait_state(lambda s: s["scene"] == "main", timeout=10, what="the main screen")


def screenshot_bytes(png_bytes):
    """The screenshot's size and its RGB bytes, row after row."""
    w, h, at = cdp.pixels(png_bytes)
    return w, h, bytes(c for y in range(h) for x in range(w) for c in at(x, y))


class ContextLoss(PageTest):
    def find(self, k):
        """Touches object k until the find counts, then waits for it at its slot."""
        s = self.state()
        found = s["found"]
        deadline = time.monotonic() + 10
        while self.state()["found"] == found:
            self.assertLess(time.monotonic(), deadline, "no touch on the object was taken")
            self.browser.tap(*to_page(s["objects"][k - 1]), finger=2)
            time.sleep(0.2)
        self.wait_state(lambda t: math.dist(t["objects"][k - 1], s["slots"][k - 1]) < 15, timeout=10,
                        what="the object at its slot")

    def held_picture(self):
        """The screen once two more frames have been drawn with the game's time held."""
        frames = self.state()["frames"]
        self.wait_state(lambda s: s["frames"] >= frames + 2, what="two frames drawn")
        return screenshot_bytes(self.browser.screenshot())

    def test_a_lost_context_comes_back_mid_level_with_the_same_pixels_and_progress(self):
        self.open("hidden")
        self.wait_panel_up()
        self.find(2)
        self.wait_seconds_of_game(1.5)
        self.browser.evaluate("Module._brisella_web_hold(1)")
        w, h, before = self.held_picture()
        # What a tablet does to a sleeping tab's GPU, through the browser's own test switch.
        self.browser.evaluate("Module.brisellaLoseContext = document.getElementById('canvas')"
                              ".getContext('webgl').getExtension('WEBGL_lose_context');"
                              "Module.brisellaLoseContext.loseContext()")
        self.wait_state(lambda s: s["contextLost"], what="the context lost")
        frames = self.state()["frames"]
        self.wait_state(lambda s: s["frames"] >= frames + 3, what="frames running while the context is lost")
        self.browser.evaluate("Module.brisellaLoseContext.restoreContext()")
        self.wait_state(lambda s: not s["contextLost"], what="the context restored")
        w2, h2, after = self.held_picture()
        self.assertEqual((w2, h2), (w, h))
        differing = sum(1 for i in range(0, len(before), 3)
                        if max(abs(before[i + j] - after[i + j]) for j in range(3)) > 2)
        self.assertEqual(differing, 0, "pixels differ after the context came back")
        # The level plays on from where it was.
        self.assertEqual(self.state()["found"], 1)
        self.browser.evaluate("Module._brisella_web_hold(0)")
        self.find(5)
        self.assertEqual(self.state()["found"], 2)


class Offline(PageTest):
    def test_after_one_load_the_page_plays_with_the_network_gone(self):
        self.open("hidden")
        # The worker has kept this version's files once it is in charge.
        kept = self.browser.evaluate(
            "navigator.serviceWorker.ready.then(() => caches.keys())"
            ".then(keys => caches.open(keys.find(k => k.startsWith('brisella-'))))"
            ".then(c => c.keys()).then(rs => rs.map(r => new URL(r.url).pathname.slice(1)))")
        for name in ("brisella.html", "brisella.js", "brisella.wasm", "brisella.data", "manifest.webmanifest",
                     "favicon.ico", "icon-192.png", "icon-512.png"):
            self.assertIn(name, kept)
        # In charge of this page too, without a reload.
        self.browser.wait_for("!!navigator.serviceWorker.controller", 30)
        # The network goes: the server stops, and the page is loaded again.
        self.server.close()
        self.server = cdp.NoServer()
        self.browser.reload()
        self.wait_running()
        self.wait_panel_up()
        self.wait_seconds_of_game(1.0)
        at = self.shot()
        wall = median_colour([at(x, 40) for x in range(300, 1000, 10)])
        self.assertGreater(wall[0], 200)

    def test_a_language_fetched_once_plays_offline(self):
        self.browser.navigate(self.server.url("brisella.html?scene=main&lang=fr"))
        self.wait_running()
        self.browser.wait_for("!!navigator.serviceWorker.controller", 30)
        kept = ("caches.keys().then(keys => caches.open(keys.find(k => k.startsWith('brisella-'))))"
                ".then(c => c.keys()).then(rs => rs.map(r => new URL(r.url).pathname.slice(1)))")
        self.browser.wait_for("(%s).then(k => k.includes('lang-fr.js') && k.includes('lang-fr.data'))" % kept, 30)
        self.server.close()
        self.server = cdp.NoServer()
        self.browser.reload()
        self.wait_running()
        self.browser.wait_for("Object.values(Module.brisellaAudio.effects).some("
                              "v => v.file === 'fr/BRISELLA .mp3' && v.source)", 15)

    def test_the_manifest_makes_the_page_installable_in_landscape(self):
        import json
        import os
        with open(os.path.join(PAGE_DIR, "manifest.webmanifest")) as f:
            m = json.load(f)
        self.assertEqual((m["name"], m["display"], m["orientation"]), ("Brisella", "fullscreen", "landscape"))
        self.assertTrue(m["theme_color"].startswith("#"))
        sizes = {i["sizes"] for i in m["icons"]}
        self.assertTrue({"192x192", "512x512"} <= sizes)
        for i in m["icons"]:
            with open(os.path.join(PAGE_DIR, i["src"]), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        # The browser finds the manifest and the favicon: no request of the page fails.
        self.open("hidden")
        self.assertEqual(self.browser.evaluate("document.querySelector('link[rel=manifest]').href.split('/').pop()"),
                         "manifest.webmanifest")
        self.assertEqual(self.browser.evaluate("fetch('favicon.ico').then(r => r.status)"), 200)

    def test_serve_py_sends_gzip_copies_and_caches_by_version(self):
        import gzip
        import os
        import urllib.request
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "apps", "web"))
        import serve
        import threading
        httpd = serve.make_server(PAGE_DIR, 0)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        try:
            base = "http://127.0.0.1:%d/" % httpd.server_address[1]
            with open(os.path.join(PAGE_DIR, "version.txt")) as f:
                version = f.read().strip()
            for name in ("brisella.wasm", "brisella.data", "brisella.js"):
                req = urllib.request.Request(base + name + "?v=" + version, headers={"Accept-Encoding": "gzip"})
                with urllib.request.urlopen(req) as r:
                    self.assertEqual(r.headers["Content-Encoding"], "gzip", name)
                    self.assertIn("immutable", r.headers["Cache-Control"])
                    body = gzip.decompress(r.read())
                with open(os.path.join(PAGE_DIR, name), "rb") as f:
                    self.assertEqual(body, f.read(), name)
            with urllib.request.urlopen(base + "brisella.html") as r:
                self.assertIsNone(r.headers["Content-Encoding"])
                self.assertEqual(r.headers["Cache-Control"], "no-cache")
                self.assertIn(version, r.read().decode())
        finally:
            httpd.shutdown()
            httpd.server_close()


class MissingPieces(PageTest):
    """Each piece the game needs, turned off in the page before it loads."""

    def open_without(self, script, language=None):
        if language:
            script += ";Object.defineProperty(navigator, 'languages', {get: () => ['%s']})" % language
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        self.browser.navigate(self.server.url("brisella.html?scene=hidden"))

    def missing_page(self):
        return self.browser.wait_for(
            "(p => getComputedStyle(p).display === 'block' && [p.dataset.piece, p.innerText, "
            "getComputedStyle(document.getElementById('loading')).display])(document.getElementById('missing'))", 20)

    def test_no_webassembly_or_no_webgl_gives_a_page_that_says_so(self):
        cases = [
            ("delete window.WebAssembly", None, "wasm", "no WebAssembly"),
            ("HTMLCanvasElement.prototype.getContext = function() { return null; }", None, "webgl", "WebGL"),
            ("HTMLCanvasElement.prototype.getContext = function() { return null; }", "fr-FR", "webgl",
             "Ce navigateur ne peut pas afficher le jeu"),
        ]
        for script, language, piece, words in cases:
            with self.subTest(piece=piece, language=language):
                self.browser.close()
                self.browser = cdp.Browser()
                self.open_without(script, language)
                got, text, loading = self.missing_page()
                self.assertEqual(got, piece)
                self.assertIn(words, text)
                self.assertEqual(loading, "none")
                # The game was never started: no script of it, nothing running behind.
                self.assertFalse(self.browser.evaluate("!!document.querySelector('script[src^=\"brisella.js\"]')"))
                at = self.shot()
                self.assertNotEqual(at(512, 100), (0, 0, 0))

    def test_without_storage_the_game_plays_and_says_in_one_line_that_it_does_not_save(self):
        self.open_without("Object.defineProperty(window, 'indexedDB', {get: () => undefined})")
        self.wait_running()
        note = self.browser.wait_for("(n => getComputedStyle(n).display === 'block' && n.innerText)"
                                     "(document.getElementById('nosave'))", 10)
        self.assertIn("cannot save", note)
        self.assertEqual(self.browser.evaluate("document.getElementById('missing').style.display"), "")
        # A setting still works for this visit; storing it writes no warning.
        self.browser.evaluate("Module.ccall('brisella_web_set_setting', null, ['string', 'number'], ['webTestValue', 3])")
        self.assertTrue(self.browser.evaluate("Module.brisellaPersistIdle()"))
        self.assertEqual(self.browser.evaluate(
            "Module.ccall('brisella_web_get_setting', 'number', ['string'], ['webTestValue'])"), 3)
        self.wait_panel_up()


class Lighter(PageTest):
    def test_each_font_is_trimmed_to_the_same_glyphs_the_texts_need(self):
        import os
        import string
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
        from fontTools.ttLib import TTFont
        from gen import fonts
        text = set(fonts.needed_text()) | set(string.printable.strip())
        folder = os.path.join(PAGE_DIR, "fonts")
        sources = {"LiberationSans-Regular.ttf": "/usr/share/fonts/truetype/liberation2/",
                   "LiberationSans-Bold.ttf": "/usr/share/fonts/truetype/liberation2/",
                   "DejaVuSans.ttf": "/usr/share/fonts/truetype/dejavu/",
                   "DejaVuSans-Bold.ttf": "/usr/share/fonts/truetype/dejavu/",
                   "decorative-demibold.ttf": "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf"}
        for name, src in sources.items():
            with self.subTest(font=name):
                full = TTFont(src if src.endswith(".ttf") else src + name)
                trim = TTFont(os.path.join(folder, name))
                # Trimmed: well under the full face (the eleven languages' letters are kept).
                self.assertLess(os.path.getsize(os.path.join(folder, name)), os.path.getsize(full.reader.file.name) / 2)
                fc, tc = full.getBestCmap(), trim.getBestCmap()
                fg, tg = full.getGlyphSet(), trim.getGlyphSet()
                for ch in sorted(text):
                    if ord(ch) not in fc:
                        continue
                    self.assertIn(ord(ch), tc, repr(ch))
                    a, b = fg[fc[ord(ch)]], tg[tc[ord(ch)]]
                    self.assertEqual(a.width, b.width, repr(ch))
                    from fontTools.pens.recordingPen import DecomposingRecordingPen
                    pa, pb = DecomposingRecordingPen(fg), DecomposingRecordingPen(tg)
                    a.draw(pa)
                    b.draw(pb)
                    self.assertEqual(pa.value, pb.value, repr(ch))

    def test_the_pictures_are_smaller_with_the_same_pixels(self):
        import glob
        import os
        pack = os.path.join(os.path.dirname(PAGE_DIR.rstrip("/")), "..", "assets")
        shipped = os.path.join(PAGE_DIR, "pack")
        names = [os.path.relpath(p, pack) for p in glob.glob(os.path.join(pack, "**", "*.png"), recursive=True)]
        self.assertGreater(len(names), 100)
        before = sum(os.path.getsize(os.path.join(pack, n)) for n in names)
        after = sum(os.path.getsize(os.path.join(shipped, n)) for n in names)
        self.assertLess(after, before * 0.85)
        # The biggest ones, decoded here: every pixel as it was (the build checks them all).
        for name in sorted(names, key=lambda n: -os.path.getsize(os.path.join(pack, n)))[:5]:
            with self.subTest(picture=name):
                self.assertEqual(png_rgba(os.path.join(shipped, name)), png_rgba(os.path.join(pack, name)))

    def test_no_face_is_shipped_twice(self):
        self.open("hidden")
        digests = self.browser.evaluate("""(async () => {
            const out = {};
            const walk = async dir => {
              for (const name of FS.readdir(dir)) {
                if (name === "." || name === "..") continue;
                const path = dir + "/" + name, st = FS.lstat(path);
                if (FS.isLink(st.mode)) continue;
                if (FS.isDir(st.mode)) { await walk(path); continue; }
                if (!/\.(ttf|otf|ttc)$/.test(name)) continue;
                const hash = await crypto.subtle.digest("SHA-256", FS.readFile(path));
                out[path] = Array.from(new Uint8Array(hash)).map(b => b.toString(16)).join("");
              }
            };
            await walk("/assets");
            await walk("/usr/share/fonts");
            return out;
        })()""")
        self.assertGreaterEqual(len(digests), 8)
        by_digest = {}
        for path, d in digests.items():
            by_digest.setdefault(d, []).append(path)
        twice = [paths for paths in by_digest.values() if len(paths) > 1]
        self.assertEqual(twice, [])
        # The pack's bubble face is Debian's DejaVu Sans Bold: one copy, reached by its pack name.
        self.assertEqual(self.browser.evaluate("FS.readlink('/assets/bubble_sharp.ttf')"),
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")


class Landscape(PageTest):
    def resize(self, width, height):
        self.browser.send("Emulation.setDeviceMetricsOverride",
                          {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def turn_picture_shown(self):
        return self.browser.evaluate("getComputedStyle(document.getElementById('turn')).display") == "block"

    def test_held_upright_the_game_waits_behind_a_turn_me_picture_and_plays_on_when_turned(self):
        # Opened upright, as a tablet 768 x 1024: the picture, and the game paused behind it.
        self.browser.close()
        self.browser = cdp.Browser(width=768, height=1024)
        self.open("hidden")
        self.assertTrue(self.turn_picture_shown())
        self.wait_state(lambda s: s["paused"], what="the game paused while upright")
        at = cdp.pixels(self.browser.screenshot())[2]
        self.assertNotEqual(at(384, 100), (0, 0, 0))
        # Turned: the game plays.
        self.resize(1024, 768)
        self.wait_state(lambda s: not s["paused"], what="the game running once turned")
        self.assertFalse(self.turn_picture_shown())
        self.wait_panel_up()
        # Upright again in the middle of the level, and back.
        self.resize(768, 1024)
        self.wait_state(lambda s: s["paused"], what="the game paused upright again")
        self.assertTrue(self.turn_picture_shown())
        self.assertEqual(self.browser.evaluate("Module.brisellaAudio.musicGain.gain.value"), 0)
        self.resize(1024, 768)
        self.wait_state(lambda s: not s["paused"], what="the game running again")
        self.assertEqual(self.browser.evaluate("Module.brisellaAudio.musicGain.gain.value"), 1)


class Share(PageTest):
    """The main screen's share button: the picture of the screen reaches the user."""

    def share_from_the_main_screen(self):
        self.open()
        s = self.wait_state(lambda s: s["scene"] == "main", what="the main screen")
        if s["children"] == 0:
            self.skipTest("the main screen is still a placeholder on this branch")
        self.wait_seconds_of_game(4.0)
        self.browser.tap(*to_page(s["settings"]))
        self.wait_seconds_of_game(1.5)
        s = self.state()
        self.browser.tap(*to_page(s["share"]))

    def test_without_web_share_the_picture_is_downloaded(self):
        import os
        folder = tempfile.mkdtemp(prefix="brisella-downloads-")
        try:
            self.browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder},
                              session=False)
            self.share_from_the_main_screen()
            self.browser.wait_for("(Module.brisellaShares || []).includes('downloaded')", 15)
            deadline = time.monotonic() + 15
            path = os.path.join(folder, "Brisella.png")
            while not os.path.exists(path):
                self.assertLess(time.monotonic(), deadline, "no picture was downloaded")
                time.sleep(0.1)
            w, h, at = cdp.pixels(open(path, "rb").read())
            self.assertEqual((w, h), (1024, 768))
            self.assertGreater(len({at(x, y) for x in range(0, 1024, 32) for y in range(0, 768, 32)}), 50)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_with_web_share_the_picture_file_goes_to_the_share_sheet(self):
        # A tablet's browser with the Web Share API: what it is handed is kept to look at.
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": """
            navigator.canShare = data => !!(data && data.files && data.files.length);
            navigator.share = data => { window.brisellaSheet = data; return Promise.resolve(); };"""})
        self.share_from_the_main_screen()
        self.browser.wait_for("(Module.brisellaShares || []).includes('shared')", 15)
        got = self.browser.evaluate("""(async () => {
            const f = window.brisellaSheet.files[0];
            const head = new Uint8Array(await f.slice(0, 8).arrayBuffer());
            return [f.name, f.type, f.size, Array.from(head)];
        })()""")
        self.assertEqual(got[:2], ["Brisella.png", "image/png"])
        self.assertGreater(got[2], 10000)
        self.assertEqual(bytes(got[3]), b"\x89PNG\r\n\x1a\n")


class Storing(PageTest):
    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="brisella-profile-")
        super().setUp()

    def tearDown(self):
        try:
            super().tearDown()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def store(self, value):
        # The store writes it through to IndexedDB at once; idle means it is there.
        self.browser.evaluate("Module.ccall('brisella_web_set_setting', null, ['string', 'number'],"
                              " ['webTestValue', %d])" % value)
        self.browser.wait_for("Module.brisellaPersistIdle()", 10)

    def read(self):
        return self.browser.evaluate(
            "Module.ccall('brisella_web_get_setting', 'number', ['string'], ['webTestValue'])")

    def test_a_setting_survives_a_reload_and_a_new_browser(self):
        self.open("hidden")
        self.assertEqual(self.read(), -1)
        self.store(7)
        self.browser.reload()
        self.wait_running()
        self.assertEqual(self.read(), 7)
        self.store(8)
        # A new browser on the same profile: the page reads what IndexedDB kept.
        console = self.browser.console
        self.browser.close()
        self.browser = cdp.Browser(profile=self.profile)
        self.browser.console[:0] = console
        self.open("hidden")
        self.assertEqual(self.read(), 8)


class Sound(PageTest):
    def test_a_voice_decodes_and_the_audio_starts_on_the_first_touch(self):
        self.open("hidden")
        # A browser starts the context suspended until the page is touched (headless
        # Chromium lets it run at once, so it is suspended here as a tablet's would be).
        self.browser.evaluate("Module.brisellaAudio.ctx.suspend()")
        self.assertEqual(self.browser.evaluate("Module.brisellaAudio.ctx.state"), "suspended")
        self.browser.evaluate("Module.ccall('brisella_web_preload', null, ['string'], ['BRISELLA .mp3'])")
        self.browser.wait_for("Module.brisellaAudio.decoded.includes('BRISELLA .mp3')", 15)
        duration = self.browser.evaluate("Module.brisellaAudio.files['BRISELLA .mp3'].buffer.duration")
        self.assertGreater(duration, 0.3)
        self.browser.tap(5, 384)
        self.browser.wait_for("Module.brisellaAudio.ctx.state === 'running'", 10)

    def test_a_hidden_page_is_the_background_and_a_shown_one_the_foreground(self):
        self.open("hidden")
        gains = "[Module.brisellaAudio.musicGain.gain.value, Module.brisellaAudio.effectsGain.gain.value]"
        self.assertEqual(self.browser.evaluate(gains), [1, 1])
        page = self.browser.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t["targetId"] for t in page if t["type"] == "page" and "brisella" in t["url"])
        # Another tab in front hides the page, as switching apps does on a tablet.
        other = self.browser.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.browser.send("Target.activateTarget", {"targetId": other}, session=False)
        self.browser.wait_for("document.visibilityState === 'hidden'", 10)
        self.wait_state(lambda s: s["paused"], what="the director paused")
        self.assertEqual(self.browser.evaluate(gains), [0, 0])
        self.browser.send("Target.activateTarget", {"targetId": page}, session=False)
        self.browser.wait_for("document.visibilityState === 'visible'", 10)
        self.wait_state(lambda s: not s["paused"], what="the director running again")
        self.assertEqual(self.browser.evaluate(gains), [1, 1])

    def music_at(self):
        """Where the main screen's music is in its song, in seconds."""
        return self.browser.evaluate("(A => (A.ctx.currentTime - A.music.startedAt) * A.music.rate)"
                                     "(Module.brisellaAudio)")

    def test_with_the_page_hidden_the_music_stands_still_and_goes_on_from_there(self):
        self.open()
        s = self.wait_state(lambda s: s["scene"] == "main", what="the main screen")
        if s["children"] == 0:
            self.skipTest("the main screen is still a placeholder on this branch")
        self.browser.wait_for("(A => A.music && A.music.source && A.ctx.currentTime - A.music.startedAt > 0.5)"
                              "(Module.brisellaAudio)", 15)
        page = self.browser.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t["targetId"] for t in page if t["type"] == "page" and "brisella" in t["url"])
        other = self.browser.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.browser.send("Target.activateTarget", {"targetId": other}, session=False)
        self.browser.wait_for("document.visibilityState === 'hidden' && Module.brisellaAudio.ctx.state === 'suspended'",
                              10)
        at_hiding = self.music_at()
        # A while away: the song does not move on.
        self.browser.evaluate("window.brisellaAwaySince = performance.now()")
        self.browser.wait_for("performance.now() - window.brisellaAwaySince > 1500", 10)
        self.assertAlmostEqual(self.music_at(), at_hiding, delta=0.05)
        self.browser.send("Target.activateTarget", {"targetId": page}, session=False)
        self.browser.wait_for("Module.brisellaAudio.ctx.state === 'running'", 10)
        self.assertLess(abs(self.music_at() - at_hiding), 0.5)
        self.browser.wait_for("(A => A.ctx.currentTime - A.music.startedAt > %f)(Module.brisellaAudio)"
                              % (at_hiding + 0.2), 10)

    def test_where_sound_needs_a_touch_the_game_starts_on_the_play_picture(self):
        self.browser.close()
        self.browser = cdp.Browser(flags=["--autoplay-policy=document-user-activation-required"])
        self.browser.navigate(self.server.url("brisella.html"))
        self.browser.wait_for("getComputedStyle(document.getElementById('play')).display === 'block'", 20)
        # Loaded, and waiting for the touch: nothing of the game has run yet.
        self.browser.wait_for("typeof addRunDependency === 'function' && runDependencies === 1", 60)
        self.assertFalse(self.browser.evaluate("!!Module.brisellaFirstFrameMs"))
        self.assertEqual(self.browser.evaluate("Module.brisellaAudioContext.state"), "suspended")
        self.browser.tap(512, 384)
        self.wait_running()
        self.assertEqual(self.browser.evaluate("getComputedStyle(document.getElementById('play')).display"), "none")
        s = self.wait_state(lambda s: s["scene"] == "main", what="the main screen")
        if s["children"] == 0:
            self.skipTest("the main screen is still a placeholder on this branch")
        # The title is spoken a second after the screen opens, counted from the touch (the
        # audio context's clock started there).
        self.browser.wait_for("Object.values(Module.brisellaAudio.effects)"
                              ".some(v => v.file === 'BRISELLA .mp3' && v.source)", 15)
        started = self.browser.evaluate("Object.values(Module.brisellaAudio.effects)"
                                        ".find(v => v.file === 'BRISELLA .mp3').startedAt")
        self.assertGreater(started, 0.9)
        self.assertLess(started, 3.0)

    def test_a_missing_or_broken_sound_writes_one_line_and_plays_nothing(self):
        self.expect_problem('cannot play "no such voice.mp3": file not found')
        self.expect_problem('cannot play "C1.atlas": the browser cannot decode it')
        self.open("hidden")
        for name in ("no such voice.mp3", "no such voice.mp3", "C1.atlas"):
            self.browser.evaluate("Module.ccall('brisella_web_preload', null, ['string'], ['%s'])" % name)
        self.browser.wait_for("Module.brisellaAudio.failed.includes('C1.atlas')", 15)
        self.browser.pump(0.2)
        lines = [t for _, t in self.browser.console if "cannot play" in t]
        self.assertEqual(len(lines), 2, lines)


def main():
    global PAGE_DIR
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    args, rest = parser.parse_known_args()
    PAGE_DIR = args.page
    if not cdp.find_chromium():
        print("web tests: skipped, Chromium is not installed (run scripts/install-web-deps.sh)")
        return SKIPPED
    prog = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    r = prog.result
    if r.testsRun and len(r.skipped) == r.testsRun:
        for _, why in r.skipped:
            print("web tests: skipped, " + why)
        return SKIPPED
    return 0 if r.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
