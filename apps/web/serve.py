"""Serves the built page on 127.0.0.1 and says where to open it: serve.py FOLDER [PORT]."""

import functools
import http.server
import os
import sys
import urllib.parse


# What the page is made of: files at the top of the folder with these endings. The build
# folder holds more (CMake's files, with the build machine's paths), and nothing else of it
# is served, nor is any folder listed.
PAGE_ENDINGS = (".html", ".js", ".wasm", ".data", ".css", ".png", ".ico", ".svg")
PAGE = "/brisella.html"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript"}

    def page_file(self):
        """The page's file the request names, or None."""
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if not name.startswith("/") or "/" in name[1:] or not name.endswith(PAGE_ENDINGS):
            return None
        path = os.path.join(self.directory, name[1:])
        return name if os.path.isfile(path) and not os.path.islink(path) else None

    def send_head(self):
        if urllib.parse.urlsplit(self.path).path == "/":
            self.send_response(302)
            self.send_header("Location", PAGE)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if not self.page_file():
            self.send_error(404, "Not the page's file")
            return None
        return super().send_head()

    def list_directory(self, path):
        self.send_error(404, "Not the page's file")
        return None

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
