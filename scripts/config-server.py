#!/usr/bin/env python3
"""Serves remote-configuration overrides to the game, for trying them by hand.

    scripts/config-server.py CharacterIndex=1            # then start the game
    scripts/config-server.py --port 8787 CharacterIndex=0 Other=text
    scripts/config-server.py --port 0 CharacterIndex=1   # any free port, printed at start

The game fetches http://127.0.0.1:8787/stackrun.json at start (content/settings/remote_config.json;
`--remote-config URL` on either executable points it elsewhere, e.g. at another port) and caches
what it gets; the character rig changes at the next level load. Values that read as
integers, numbers or true/false are sent as such, anything else as text. Only 127.0.0.1 is served.
"""
import argparse
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def parse_value(text):
    if text in ("true", "false"):
        return text == "true"
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8787)
    parser.add_argument("overrides", nargs="*", metavar="KEY=VALUE")
    args = parser.parse_args()
    document = {}
    for item in args.overrides:
        key, sep, value = item.partition("=")
        if not sep or not key:
            parser.error(f"expected KEY=VALUE, got {item!r}")
        document[key] = parse_value(value)
    body = json.dumps(document).encode()

    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    port = server.server_address[1]
    print(f"config-server: serving {body.decode()} on http://127.0.0.1:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
