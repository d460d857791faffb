#!/usr/bin/env python3
"""Writes a deterministic Maildir for the benchmark.

  make_mailbox.py MAILDIR COUNT SIZE [--one-line]

COUNT messages of about SIZE bytes each (LF line ends; the server sends
CR LF). Bodies are lines of 76 characters, some starting with a dot so that
dot-stuffing is exercised. With --one-line each body is a single line of
SIZE bytes. Messages go to MAILDIR/new, named so that the server numbers
them in the order written.
"""
import os
import random
import sys


def line_pool():
    rng = random.Random(20240101)
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "
    pool = []
    for k in range(97):
        text = "".join(rng.choice(letters) for _ in range(76))
        pool.append(("." + text[1:] if k % 13 == 0 else text).encode() + b"\n")
    return pool


def header(number, count):
    return (
        "Return-Path: <sender{0}@example.test>\n"
        "Date: Mon, 1 Jan 2024 10:{1:02d}:00 +0900\n"
        "From: \"Sender {0}\" <sender{0}@example.test>\n"
        "To: Bench <bench@example.test>\n"
        "Subject: Benchmark message {0} of {2}\n"
        "Message-ID: <bench.{0}@example.test>\n"
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=us-ascii\n"
        "\n".format(number, number % 60, count)
    ).encode()


def body(number, size, one_line, pool):
    if one_line:
        return b"y" * max(size - 1, 0) + b"\n"
    lines, length, k = [], 0, number
    while length < size:
        lines.append(pool[k % len(pool)])
        length += len(lines[-1])
        k += 7
    return b"".join(lines)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 3:
        sys.exit(__doc__)
    maildir, count, size = args[0], int(args[1]), int(args[2])
    one_line = "--one-line" in sys.argv
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    pool = line_pool()
    for number in range(1, count + 1):
        head = header(number, count)
        text = head + body(number, size - len(head), one_line, pool)
        name = "%d.M%dP1.bench" % (1700000000 + number, number)
        with open(os.path.join(maildir, "new", name), "wb") as out:
            out.write(text)


main()
