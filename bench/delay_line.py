#!/usr/bin/env python3
"""A TCP delay line on loopback: a server far away, seen from this machine.

  delay_line.py --listen ADDRESS:PORT --to ADDRESS:PORT --delay-ms D
                [--seconds N]

Every connection to --listen is carried to --to. Each byte that one side
sends reaches the other D ms later, in order, in both directions, with no
bandwidth limit (a round trip costs 2 D). The connection to --to is opened
D ms after the client's, as a handshake across the line would be. An end of
stream (a shutdown or a close) reaches the other side after the bytes sent
before it, D ms late too. Both addresses must be loopback.

Prints "ready" on standard output once it listens, and stops by itself
after N seconds (default 3600), or at SIGTERM or SIGINT.
"""
import argparse
import asyncio
import collections
import ipaddress
import signal
import sys

# Bytes waiting out the delay in one direction before the source is no
# longer read: far above what a benchmark has in flight, so the line never
# limits the rate, yet bounded. The source is not read either while the
# sink's sending buffer is over SINK_HIGH, that is while its reader does
# not keep up, as a real connection would hold the sender back.
HOLD_LIMIT = 64 << 20
RESUME_BELOW = HOLD_LIMIT // 2
SINK_HIGH = 4 << 20


class Direction:
    """The bytes from one socket to the other, each kept until it is due."""

    def __init__(self, line):
        self.line = line
        self.source = None  # transports, set once both sides are there
        self.sink = None
        self.queue = collections.deque()  # (due, bytes); b"" is the end
        self.held = 0
        self.timer = None
        self.ended = False  # the end of stream was read from the source
        self.delivered = False  # ... and passed on (or the sink is gone)
        self.source_paused = False
        self.sink_full = False

    def push(self, data):
        if self.line.closed or self.delivered:
            return
        loop = self.line.loop
        self.queue.append((loop.time() + self.line.delay, data))
        self.held += len(data)
        if not data:
            self.ended = True
        self.schedule()
        self.throttle()

    def schedule(self):
        if self.timer is None and self.queue and self.sink is not None:
            self.timer = self.line.loop.call_at(self.queue[0][0], self.release)

    def release(self):
        self.timer = None
        if self.delivered or self.line.closed:
            return
        now = self.line.loop.time()
        due = []
        end = False
        while self.queue and self.queue[0][0] <= now:
            data = self.queue.popleft()[1]
            if not data:
                end = True
                break
            due.append(data)
            self.held -= len(data)
        if due:
            self.sink.write(b"".join(due) if len(due) > 1 else due[0])
        if end:
            self.queue.clear()
            self.delivered = True
            try:
                self.sink.write_eof()
            except OSError:  # the sink's peer is already gone
                self.sink.close()
            self.line.check_done()
            return
        self.schedule()
        self.throttle()

    def throttle(self):
        """Stops reading the source while too much is held for the sink."""
        if self.source is None or self.line.closed:
            return
        if not self.source_paused and (self.held > HOLD_LIMIT or self.sink_full):
            self.source_paused = True
            self.source.pause_reading()
        elif (self.source_paused and self.held < RESUME_BELOW and not self.sink_full
              and not self.ended):
            self.source_paused = False
            self.source.resume_reading()

    def sink_gone(self):
        """The sink's socket is closed: nothing more can reach it."""
        self.queue.clear()
        self.held = 0
        self.delivered = True
        if self.timer is not None:
            self.timer.cancel()
            self.timer = None


class Side(asyncio.Protocol):
    """One of the two sockets of a line; what it reads goes to `outgoing`."""

    def __init__(self, line, outgoing, incoming):
        self.line = line
        self.outgoing = outgoing
        self.incoming = incoming
        self.transport = None

    def connection_made(self, transport):
        self.transport = transport
        self.outgoing.source = transport
        self.incoming.sink = transport
        transport.set_write_buffer_limits(high=SINK_HIGH)
        self.incoming.schedule()

    def data_received(self, data):
        self.outgoing.push(data)

    def eof_received(self):
        self.outgoing.push(b"")
        return True  # keep the socket open for the other direction

    def connection_lost(self, exc):
        if not self.outgoing.ended:
            self.outgoing.push(b"")
        self.incoming.sink_gone()
        self.line.check_done()

    def pause_writing(self):
        self.incoming.sink_full = True
        self.incoming.throttle()

    def resume_writing(self):
        self.incoming.sink_full = False
        self.incoming.throttle()


class Line:
    """One client's connection and its twin to the target."""

    def __init__(self, loop, delay, target):
        self.loop = loop
        self.delay = delay
        self.target = target
        self.up = Direction(self)  # client to target
        self.down = Direction(self)
        self.client = Side(self, self.up, self.down)
        self.server = None
        self.closed = False

    def start(self):
        self.loop.call_later(self.delay, self.connect)

    def connect(self):
        if self.closed:
            return
        self.server = Side(self, self.down, self.up)
        task = self.loop.create_task(self.loop.create_connection(
            lambda: self.server, self.target[0], self.target[1]))
        task.add_done_callback(self.connected)

    def connected(self, task):
        if task.cancelled() or task.exception() is not None:
            # Nothing there: the client sees its connection closed.
            self.server = None
            self.close()

    def check_done(self):
        if self.up.delivered and self.down.delivered:
            self.close()

    def close(self):
        if self.closed:
            return
        self.closed = True
        for side in (self.client, self.server):
            if side is not None and side.transport is not None:
                side.transport.close()  # sends what is buffered first


def address(text):
    host, _, port = text.rpartition(":")
    host = host.strip("[]")
    try:
        if not ipaddress.ip_address(host).is_loopback:
            raise ValueError
        return host, int(port)
    except ValueError:
        raise argparse.ArgumentTypeError(
            "%s: want a loopback ADDRESS:PORT" % text) from None


async def serve(args):
    loop = asyncio.get_running_loop()
    delay = args.delay_ms / 1000.0
    stop = loop.create_future()
    for number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(number, lambda: stop.done() or stop.set_result(None))
    loop.call_later(args.seconds, lambda: stop.done() or stop.set_result(None))

    def accept():
        line = Line(loop, delay, args.to)
        line.start()
        return line.client

    server = await loop.create_server(accept, args.listen[0], args.listen[1],
                                      reuse_address=True, backlog=128)
    print("ready", flush=True)
    await stop
    server.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--listen", type=address, required=True)
    parser.add_argument("--to", type=address, required=True)
    parser.add_argument("--delay-ms", type=float, required=True)
    parser.add_argument("--seconds", type=float, default=3600)
    args = parser.parse_args()
    if args.delay_ms < 0:
        sys.exit("delay_line.py: --delay-ms must not be negative")
    asyncio.run(serve(args))


main()
