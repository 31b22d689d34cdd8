#!/usr/bin/env python3
"""Serves the browser build on loopback with the headers the page needs.

    python3 scripts/web-serve.py DIR [PORT]      (default port 8080)

The game's worker threads share memory, which browsers allow only to a cross-origin isolated
page: every response carries COOP/COEP. .wasm goes out as application/wasm so the browser can
compile it while it streams.
"""
import functools
import http.server
import sys

class DecantWebHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html",
        ".data": "application/octet-stream", ".json": "application/json",
    }

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass

def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "."
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(DecantWebHandler, directory=directory)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"[web] serving {directory} at http://127.0.0.1:{port}/", flush=True)
        server.serve_forever()

if __name__ == "__main__":
    main()
