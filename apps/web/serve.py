"""Serves the built page on 127.0.0.1 and says where to open it: serve.py FOLDER [PORT].

The big files go out as their gzip copies where the browser takes gzip (make_web_files.py
makes them). Files asked for at this build's version (?v=...) may be kept for good; the page,
the service worker and the manifest are checked again on every load."""

import functools
import http.server
import os
import sys
import urllib.parse


# What the page is made of: files at the top of the folder with these endings. The build
# folder holds more (CMake's files, with the build machine's paths), and nothing else of it
# is served, nor is any folder listed.
PAGE_ENDINGS = (".html", ".js", ".wasm", ".data", ".css", ".png", ".ico", ".svg", ".webmanifest")
PAGE = "/brisella.html"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json",
                      ".ico": "image/x-icon"}

    def page_file(self):
        """The page's file the request names, or None."""
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if not name.startswith("/") or "/" in name[1:] or not name.endswith(PAGE_ENDINGS):
            return None
        path = os.path.join(self.directory, name[1:])
        return name if os.path.isfile(path) and not os.path.islink(path) else None

    def list_directory(self, path):
        self.send_error(404, "Not the page's file")
        return None

    def log_message(self, *args):
        pass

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
        url = urllib.parse.urlsplit(self.path)
        path = self.translate_path(url.path)
        self._versioned = "v=" in url.query
        gz = path + ".gz"
        if (os.path.isfile(path) and os.path.isfile(gz)
                and "gzip" in self.headers.get("Accept-Encoding", "")):
            try:
                f = open(gz, "rb")
            except OSError:
                return super().send_head()
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        if getattr(self, "_versioned", False):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()


def make_server(folder, port):
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    try:
        httpd = make_server(folder, port)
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
