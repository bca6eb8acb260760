"""Serves the built page on 127.0.0.1 and says where to open it: serve.py FOLDER [PORT]."""

import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    try:
        httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    except OSError as e:
        print("play: port %d on 127.0.0.1 is taken (%s); set BRISELLA_WEB_PORT to another" % (port, e.strerror))
        return 1
    print("play: the game is served at http://127.0.0.1:%d/brisella.html (Ctrl+C stops it)" % port, flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
