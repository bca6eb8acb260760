#!/usr/bin/env python3
"""The web page's server (apps/web/serve.py) on a made-up build folder: the page's files
are served, "/" leads to the page, and nothing else of the folder (CMake's files, folders,
links out of it) is served or listed.

    serve_test.py SERVE_PY
"""
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import time

serve = sys.argv[1]
problems = []
with tempfile.TemporaryDirectory() as folder:
    for name, text in [("brisella.html", "<html>"), ("brisella.js", "js"), ("brisella.wasm", "wasm"),
                       ("brisella.data", "data"), ("cmake_install.cmake", "# /home/builder/brisella"),
                       ("CMakeFiles/x.js", "inside a folder")]:
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    outside = os.path.join(os.path.dirname(folder), "secret-%d.js" % os.getpid())
    with open(outside, "w") as f:
        f.write("not the page's")
    os.symlink(outside, os.path.join(folder, "linked.js"))
    # A free port the system picks, handed to the server.
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    proc = subprocess.Popen([sys.executable, serve, folder, str(port)], stdout=subprocess.PIPE, text=True)
    try:
        proc.stdout.readline()
        cases = [("/brisella.html", 200, "<html>"), ("/brisella.wasm", 200, "wasm"), ("/brisella.data", 200, "data"),
                 ("/", 302, None), ("/cmake_install.cmake", 404, None), ("/CMakeFiles/", 404, None),
                 ("/CMakeFiles/x.js", 404, None), ("/linked.js", 404, None), ("/%2e%2e/secret.js", 404, None),
                 ("/nothing.html", 404, None)]
        for path, status, body in cases:
            for attempt in range(50):
                try:
                    c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                    c.request("GET", path)
                    r = c.getresponse()
                    got = r.read().decode(errors="replace")
                    break
                except ConnectionRefusedError:
                    time.sleep(0.1)
            else:
                sys.exit("serve test: the server did not answer on port %d" % port)
            if r.status != status or (body is not None and got != body):
                problems.append("%s: %d %r, not %d %r" % (path, r.status, got[:40], status, body))
            if path == "/" and r.getheader("Location") != "/brisella.html":
                problems.append("/ leads to %r" % r.getheader("Location"))
    finally:
        proc.terminate()
        proc.wait()
        os.remove(outside)
for p in problems:
    print("serve test: " + p)
print("serve test: %s" % ("every request as expected" if not problems else "%d wrong" % len(problems)))
sys.exit(1 if problems else 0)
