#!/usr/bin/env python3
"""The two OAuth2 endpoints of the oauth group of dovecot_test.sh, both on
127.0.0.1 at ports the system picks:

  oauth_endpoints.py --cert PEM --key KEY --ports FILE --log FILE
                     --user USER --client-id ID --client-secret SECRET
                     --scope SCOPE --grant-token TOKEN [--accept TOKEN]...

- the token endpoint (HTTPS, POST /token): the client-credentials grant.
  A form with exactly grant_type=client_credentials and the given client
  id, secret and scope gets 200 with GRANT-TOKEN as its access token; any
  other request gets the error answer of a real endpoint (400 or 401).
- the introspection endpoint (plain HTTP, POST /introspect, for the mail
  server): token=T is active, for USER, when T is GRANT-TOKEN or one of
  the accepted tokens; inactive otherwise.

Once both listen, FILE holds "TOKEN_PORT INTROSPECTION_PORT". Each request
adds one line to the log: its endpoint and verdict, never a token or a
secret. Serves until killed.
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import urllib.parse


def parse_args():
    p = argparse.ArgumentParser()
    for name in ("cert", "key", "ports", "log", "user", "client-id",
                 "client-secret", "scope", "grant-token"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--accept", action="append", default=[])
    return p.parse_args()


class Endpoints:
    def __init__(self, args):
        self.args = args
        self.tokens = set(args.accept) | {args.grant_token}
        self.lock = threading.Lock()
        self.log = open(args.log, "a", buffering=1)

    def note(self, line):
        with self.lock:
            self.log.write(line + "\n")

    def grant(self, form):
        """The answer to a token request: status and JSON body."""
        want = {"grant_type": "client_credentials",
                "client_id": self.args.client_id,
                "client_secret": self.args.client_secret,
                "scope": self.args.scope}
        if set(form) - set(want) or any(len(v) != 1 for v in form.values()):
            return 400, {"error": "invalid_request"}, "grant refused: form"
        got = {k: v[0] for k, v in form.items()}
        if got.get("grant_type") != want["grant_type"]:
            return 400, {"error": "unsupported_grant_type"}, "grant refused: type"
        if (got.get("client_id") != want["client_id"]
                or got.get("client_secret") != want["client_secret"]):
            return 401, {"error": "invalid_client"}, "grant refused: client"
        if got.get("scope") != want["scope"]:
            return 400, {"error": "invalid_scope"}, "grant refused: scope"
        return 200, {"token_type": "Bearer", "expires_in": 3599,
                     "access_token": self.args.grant_token}, "grant ok"

    def introspect(self, form):
        token = form.get("token", [""])[0]
        if token in self.tokens:
            return 200, {"active": True, "username": self.args.user}, \
                "introspection: active"
        return 200, {"active": False}, "introspection: inactive"


def handler(endpoints, path, answer):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("utf-8", "replace")
            kind = self.headers.get("Content-Type", "").split(";")[0].strip()
            if self.path != path or kind != "application/x-www-form-urlencoded":
                status, reply, verdict = 400, {"error": "invalid_request"}, \
                    "refused: %s %s" % (self.path, kind or "no type")
            else:
                form = urllib.parse.parse_qs(body, keep_blank_values=True)
                status, reply, verdict = answer(form)
            endpoints.note(verdict)
            data = json.dumps(reply).encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)
            self.close_connection = True

        def log_message(self, *_):
            pass

    return Handler


def main():
    args = parse_args()
    endpoints = Endpoints(args)
    token = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), handler(endpoints, "/token", endpoints.grant))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    token.socket = context.wrap_socket(token.socket, server_side=True)
    introspection = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), handler(endpoints, "/introspect", endpoints.introspect))
    with open(args.ports + ".new", "w") as f:
        f.write("%d %d\n" % (token.server_address[1],
                             introspection.server_address[1]))
    # Renamed whole, so a reader never sees half a line.
    os.replace(args.ports + ".new", args.ports)
    threading.Thread(target=introspection.serve_forever, daemon=True).start()
    token.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
