#!/usr/bin/env python3
"""A static server for the web checks, as a site's host would be: Last-Modified
from the files' dates (which lets a browser keep them for a while without
asking), If-Modified-Since answered with 304, and with --gzip the text and the
program compressed for clients that accept it. ROOT is looked up again for
every request, so a link can be switched from one build to another; every
request is logged to LOG as "GET /path STATUS".

  serve_site.py ROOT PORT LOG [--gzip]
"""
import email.utils
import gzip
import http.server
import mimetypes
import os
import sys
import threading
import urllib.parse

ROOT, PORT, LOG = sys.argv[1], int(sys.argv[2]), sys.argv[3]
GZIP = "--gzip" in sys.argv[4:]
COMPRESSED = {".html", ".js", ".wasm", ".webmanifest", ".json", ".txt"}
TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".pack": "application/octet-stream"}
lock = threading.Lock()
packed = {}  # (path, mtime) -> gzip bytes


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def note(self, status):
        with lock, open(LOG, "a") as f:
            f.write(f"{self.command} {urllib.parse.urlsplit(self.path).path} {status}\n")

    def do_GET(self):
        rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/") or "index.html"
        path = os.path.realpath(os.path.join(ROOT, rel))
        if ".." in rel.split("/") or not os.path.isfile(path):
            self.note(404)
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        st = os.stat(path)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.note(304)
                    self.send_response(304)
                    self.end_headers()
                    return
            except (TypeError, ValueError):
                pass
        ext = os.path.splitext(path)[1]
        body = open(path, "rb").read()
        encoded = GZIP and ext in COMPRESSED and "gzip" in self.headers.get("Accept-Encoding", "")
        if encoded:
            key = (path, st.st_mtime)
            with lock:
                if key not in packed:
                    packed[key] = gzip.compress(body, 6)
                body = packed[key]
        self.note(200)
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext) or mimetypes.guess_type(path)[0] or "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        if encoded:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        self.wfile.write(body)


http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
