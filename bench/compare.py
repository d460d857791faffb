#!/usr/bin/env python3
"""Side-by-side benchmark against a real POP3 server.

  sudo bench/compare.py [--build DIR] [--rounds N] [--mailboxes a,b,c,d,h]
                        [--work DIR] [--address 127.0.0.X]
                        [--rtt-ms MS] [--far-address 127.0.0.Y]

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

The mailboxes far, far-h, far-m and far-d are the same server seen from far
away: bench/delay_line.py on --far-address (port 110) passes every byte on
RTT/2 late each way (--rtt-ms, 20 by default; --rtt-ms alone picks these
four rows). Each is measured with --pipelining, against the drain one
command at a time and the drain with every command sent at once ("ahead":
the limit for any client):
  far    whole messages, 500 x 20 KiB (RETR);
  far-h  -h, 2000 x 2 KiB (TOP n 0);     far-m  -m, 2000 x 2 KiB (LIST n);
  far-d  -d, 500 x 20 KiB (RETR and DELE), beside the same run without -d;
         since -d empties the mailbox, every run of this row starts on a
         fresh copy, the run without -d as well.
Their table shows the medians of wall time and the medians of the per-round
ratios of the program's wall time to the drains' (and, for far-d, of the run
with -d to the one without).
"""
import argparse
import os
import pwd
import select
import shutil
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
# name: (label, count, size of one message, the program's mode switches,
# the drain's mode)
FAR = {
    "far": ("whole, 500 x 20 KiB", 500, 20 * KIB, [], "retr"),
    "far-h": ("-h, 2000 x 2 KiB", 2000, 2 * KIB, ["-h"], "top"),
    "far-m": ("-m, 2000 x 2 KiB", 2000, 2 * KIB, ["-m"], "list"),
    "far-d": ("-d, whole, 500 x 20 KiB", 500, 20 * KIB, ["-d"], "dele"),
}
# The Dovecot behind start-dovecot.sh reads the mail as this user.
MAIL_OWNER = "nobody"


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
    return write_maildir(os.path.join(work, "mail-" + name),
                         name, label, count, size, one_line)


def write_maildir(maildir, name, label, count, size, one_line=False):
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


def start_server(args, maildir):
    state = os.path.join(args.work, "state")
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "start-dovecot.sh"),
                    "-m", maildir, "-a", args.address, "-u", "bench", "-p", "bench",
                    "-d", state], check=True, stdout=subprocess.DEVNULL)


def stop_server(args):
    state = os.path.join(args.work, "state")
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "stop-dovecot.sh"),
                    "-d", state], check=False)


def interleaved(args, commands, before_each=None, after_each=None):
    """Runs every command once a round, each round starting one further
    along the list; the first round is a warm-up. Returns the measures of
    the other rounds, per command."""
    names = list(commands)
    results = {k: [] for k in names}
    for round_number in range(args.rounds + 1):
        shift = round_number % len(names)
        for k in names[shift:] + names[:shift]:
            if before_each:
                before_each(k)
            got = measure(commands[k])
            if after_each:
                after_each(k)
            if round_number > 0:
                results[k].append(got)
    return results


def run_mailbox(args, name, maildir):
    start_server(args, maildir)
    try:
        return interleaved(args, clients(args, name, args.address))
    finally:
        stop_server(args)


def start_delay_line(args):
    """bench/delay_line.py from --far-address to the server; returns it once
    it listens."""
    line = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "delay_line.py"),
         "--listen", "%s:110" % args.far_address, "--to", "%s:110" % args.address,
         "--delay-ms", str(args.rtt_ms / 2.0), "--seconds", "7200"],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    ready, _, _ = select.select([line.stdout], [], [], 15)
    if not ready or line.stdout.readline().strip() != b"ready":
        stop_delay_line(line)
        sys.exit("compare.py: the delay line did not start")
    return line


def stop_delay_line(line):
    line.terminate()
    try:
        line.wait(timeout=10)
    except subprocess.TimeoutExpired:
        line.kill()
        line.wait()


def far_clients(args, name):
    _, _, _, switches, mode = FAR[name]
    veldin = [os.path.join(args.build, "veldin"), "-s", args.far_address,
              "-u", "bench", "-p", "bench", "--pipelining"]
    drain = [os.path.join(args.build, "bench", "pop3_drain"), args.far_address,
             "bench", "bench", mode]
    found = {"veldin": veldin + switches, "drain": drain, "ahead": drain + ["ahead"]}
    if "-d" in switches:
        found["keep"] = veldin + [s for s in switches if s != "-d"]
    return found


def messages_in(maildir):
    return sum(len(os.listdir(os.path.join(maildir, sub))) for sub in ("new", "cur"))


def sessions_of(args):
    """How many mail processes the server still runs: one outlives its
    client for a moment, writing its index files into the Maildir."""
    state = os.path.join(args.work, "state")
    with open(os.path.join(state, "run", "master.pid")) as f:
        master = f.read().strip()
    found = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = stat[stat.rindex(")") + 2:].split()[1]
        found += comm == "pop3" and ppid == master
    return found


def wait_for_sessions(args):
    deadline = time.monotonic() + 10
    while sessions_of(args):
        if time.monotonic() > deadline:
            sys.exit("compare.py: the server's mail process does not end")
        time.sleep(0.01)


def fresh_copy(template, maildir):
    """The messages of `template`, without the server's index files, in
    place of whatever `maildir` held, for the server to read as its own."""
    shutil.rmtree(maildir, ignore_errors=True)
    shutil.copytree(template, maildir, ignore=shutil.ignore_patterns("dovecot*"))
    owner = pwd.getpwnam(MAIL_OWNER)
    for top, dirs, files in os.walk(maildir):
        for entry in [top] + [os.path.join(top, f) for f in files]:
            os.chown(entry, owner.pw_uid, owner.pw_gid)


def run_far(args, name):
    label, count, size, switches, _ = FAR[name]
    template = write_maildir(os.path.join(args.work, "mail-n%d-s%d" % (count, size)),
                             name, label, count, size)
    commands = far_clients(args, name)
    before = after = None
    maildir = template
    if "-d" in switches:
        maildir = os.path.join(args.work, "mail-" + name)
        fresh_copy(template, maildir)

        def before(_):
            fresh_copy(template, maildir)

        def after(k):
            wait_for_sessions(args)
            left = messages_in(maildir)
            if left != (count if k == "keep" else 0):
                sys.exit("compare.py: %s left %d of %d messages" % (k, left, count))
    start_server(args, maildir)
    try:
        line = start_delay_line(args)
        try:
            return interleaved(args, commands, before, after)
        finally:
            stop_delay_line(line)
    finally:
        stop_server(args)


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


def far_row(name, results):
    def col(k):
        return median([r[0] for r in results[k]]) if k in results else None

    def ratio(peer):
        if peer not in results:
            return None
        return median([v[0] / max(p[0], 1e-3)
                       for v, p in zip(results["veldin"], results[peer])])

    return [FAR[name][0], col("veldin"), col("drain"), col("ahead"), col("keep"),
            ratio("drain"), ratio("ahead"), ratio("keep")]


LOOPBACK_HEADS = ["mailbox", "wall s: veldin", "drain", "curl", "veldin/drain",
                  "CPU s: veldin", "curl", "veldin/curl", "peak RSS MiB: veldin",
                  "drain", "curl"]
FAR_HEADS = ["work, --pipelining", "wall s: veldin", "drain", "drain ahead",
             "veldin without -d", "veldin/drain", "veldin/ahead", "-d/without"]


def print_table(rows, heads=LOOPBACK_HEADS):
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
    parser.add_argument("--mailboxes")
    parser.add_argument("--work", default="/tmp/veldin-bench")
    parser.add_argument("--address", default="127.0.60.1")
    parser.add_argument("--rtt-ms", type=float)
    parser.add_argument("--far-address", default="127.0.61.1")
    args = parser.parse_args()
    if args.mailboxes is None:
        args.mailboxes = "a,b,c,d,h" if args.rtt_ms is None else ",".join(FAR)
    if args.rtt_ms is None:
        args.rtt_ms = 20.0
    if os.geteuid() != 0:
        sys.exit("compare.py: must run as root (the server binds port 110)")
    os.makedirs(args.work, exist_ok=True)
    os.chmod(args.work, 0o755)  # the mail owner must reach the Maildirs
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    rows = []
    far_rows = []
    for name in args.mailboxes.split(","):
        if name in FAR:
            far_rows.append(far_row(name, run_far(args, name)))
            continue
        if name not in MAILBOXES:
            sys.exit("unknown mailbox %s (choose from %s)"
                     % (name, ",".join(list(MAILBOXES) + list(FAR))))
        maildir = ensure_maildir(args.work, name)
        rows.append(row(name, run_mailbox(args, name, maildir)))
    print("load average at end:   %.2f %.2f %.2f" % os.getloadavg())
    if rows:
        print_table(rows)
    if far_rows:
        if rows:
            print()
        print("round trip %g ms through bench/delay_line.py:" % args.rtt_ms)
        print_table(far_rows, FAR_HEADS)


main()
