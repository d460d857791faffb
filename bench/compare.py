#!/usr/bin/env python3
"""Side-by-side benchmark against a real POP3 server.

  sudo bench/compare.py [--build DIR] [--rounds N] [--mailboxes a,b,c,d,h]
                        [--work DIR] [--address 127.0.0.X]

For each mailbox it writes the Maildir (once, kept in --work), starts a
private Dovecot on a loopback address with scripts/start-dovecot.sh, and
measures in interleaved rounds (the first one a warm-up, not counted):
  veldin  the program, output to /dev/null;
  drain   build/bench/pop3_drain: one RETR (TOP for h) at a time, bytes
          thrown away - the limit for a client that does not pipeline;
  curl    curl with one pop3:// URL per message (not for h).
The table shows, per mailbox, medians of wall time, CPU (user + system) and
peak RSS, and the ratios (medians of the per-round ratios) of the program's
wall time to the drain's and of its CPU to curl's. Needs root (port 110) and
GNU time.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
KIB = 1024
MIB = 1024 * KIB
# name: (label, count, size of one message, one line per body, header mode)
MAILBOXES = {
    "a": ("2000 x 20 KiB", 2000, 20 * KIB, False, False),
    "b": ("200 x 500 KiB", 200, 500 * KIB, False, False),
    "c": ("1 x 64 MiB", 1, 64 * MIB, False, False),
    "d": ("1 line of 16 MiB", 1, 16 * MIB, True, False),
    "h": ("headers, 5000 x 2 KiB", 5000, 2 * KIB, False, True),
}


def measure(command):
    """Runs `command` under GNU time; returns wall s, CPU s, peak RSS MiB."""
    # GNU time gives the peak RSS of the command alone (a child of this
    # interpreter would carry the interpreter's own peak); the CPU comes from
    # wait4 on it, in microseconds rather than its hundredths of a second,
    # and so includes GNU time's own millisecond or so.
    with tempfile.NamedTemporaryFile(mode="r") as report, \
            tempfile.TemporaryFile() as errors:
        start = time.monotonic()
        child = subprocess.Popen(
            ["/usr/bin/time", "-q", "-f", "%M", "-o", report.name] + command,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            errors.seek(0)
            sys.exit("%s failed (%d): %s" % (command[0], child.returncode,
                                             errors.read().decode()[-300:]))
        rss_kib = report.read().split()[-1]
    return wall, usage.ru_utime + usage.ru_stime, int(rss_kib) / KIB


def ensure_maildir(work, name):
    label, count, size, one_line, _ = MAILBOXES[name]
    maildir = os.path.join(work, "mail-" + name)
    if not os.path.isdir(maildir):
        print("writing mailbox %s (%s) ..." % (name, label), flush=True)
        partial = maildir + ".partial"
        subprocess.run(["rm", "-rf", partial], check=True)
        command = [sys.executable, os.path.join(HERE, "make_mailbox.py"),
                   partial, str(count), str(size)]
        subprocess.run(command + (["--one-line"] if one_line else []), check=True)
        os.rename(partial, maildir)
    return maildir


def clients(args, name, address):
    _, count, _, _, headers = MAILBOXES[name]
    veldin = [os.path.join(args.build, "veldin"), "-s", address,
              "-u", "bench", "-p", "bench"] + (["-h"] if headers else [])
    drain = [os.path.join(args.build, "bench", "pop3_drain"), address,
             "bench", "bench", "top" if headers else "retr"]
    found = {"veldin": veldin, "drain": drain}
    if not headers:
        found["curl"] = ["curl", "-s", "-S", "-u", "bench:bench",
                         "pop3://%s/[1-%d]" % (address, count)]
    return found


def run_mailbox(args, name, maildir):
    state = os.path.join(args.work, "state")
    scripts = os.path.join(ROOT, "scripts")
    subprocess.run(["bash", os.path.join(scripts, "start-dovecot.sh"), "-m", maildir,
                    "-a", args.address, "-u", "bench", "-p", "bench", "-d", state],
                   check=True, stdout=subprocess.DEVNULL)
    try:
        commands = clients(args, name, args.address)
        names = list(commands)
        results = {k: [] for k in names}
        for round_number in range(args.rounds + 1):
            shift = round_number % len(names)
            for k in names[shift:] + names[:shift]:
                got = measure(commands[k])
                if round_number > 0:
                    results[k].append(got)
        return results
    finally:
        subprocess.run(["bash", os.path.join(scripts, "stop-dovecot.sh"), "-d", state],
                       check=False)


def median(values):
    return statistics.median(values) if values else float("nan")


def row(name, results):
    def col(k, field):
        return median([r[field] for r in results[k]]) if k in results else None

    def ratio(field, peer):
        if peer not in results:
            return None
        return median([v[field] / max(p[field], 1e-3)
                       for v, p in zip(results["veldin"], results[peer])])

    cells = [MAILBOXES[name][0],
             col("veldin", 0), col("drain", 0), col("curl", 0), ratio(0, "drain"),
             col("veldin", 1), col("curl", 1), ratio(1, "curl"),
             col("veldin", 2), col("drain", 2), col("curl", 2)]
    return cells


def print_table(rows):
    heads = ["mailbox", "wall s: veldin", "drain", "curl", "veldin/drain",
             "CPU s: veldin", "curl", "veldin/curl", "peak RSS MiB: veldin",
             "drain", "curl"]
    text = [[c if isinstance(c, str) else ("-" if c is None else "%.2f" % c)
             for c in r] for r in rows]
    widths = [max(len(x) for x in column) for column in zip(heads, *text)]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(heads, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in text:
        print("| " + " | ".join(c.rjust(w) if i else c.ljust(w)
                                 for i, (c, w) in enumerate(zip(r, widths))) + " |")


def main():
    parser = argparse.ArgumentParser(description="VELDIN against its peers")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--mailboxes", default="a,b,c,d,h")
    parser.add_argument("--work", default="/tmp/veldin-bench")
    parser.add_argument("--address", default="127.0.60.1")
    args = parser.parse_args()
    if os.geteuid() != 0:
        sys.exit("compare.py: must run as root (the server binds port 110)")
    os.makedirs(args.work, exist_ok=True)
    os.chmod(args.work, 0o755)  # the mail owner must reach the Maildirs
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    rows = []
    for name in args.mailboxes.split(","):
        if name not in MAILBOXES:
            sys.exit("unknown mailbox %s (choose from %s)" % (name, ",".join(MAILBOXES)))
        maildir = ensure_maildir(args.work, name)
        rows.append(row(name, run_mailbox(args, name, maildir)))
    print("load average at end:   %.2f %.2f %.2f" % os.getloadavg())
    print_table(rows)


main()
