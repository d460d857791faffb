#!/bin/bash
# Benchmark, not a test: VELDIN fetching whole mailboxes over implicit TLS
# from a private Dovecot, side by side with curl's pop3s:// fetch of the same
# messages (one curl process, one session, every message), in interleaved
# rounds of one run. Prints the medians of wall time, CPU time (user +
# system) and peak RSS of both, and VELDIN/curl ratios.
#
#   bench/tls_bench.sh [-r ROUNDS] [-b MAILBOXES] [VELDIN]
#
#   -r  rounds per mailbox (default 5)
#   -b  mailboxes, comma separated (default a,b,c):
#       a = 2000 x 20 KiB, b = 200 x 500 KiB, c = one 64 MiB message
#   VELDIN: the program (default build/veldin)
#
# Run as root (the server binds ports 110 and 995) from the repository.
# Mailboxes, certificates and the server's state live in /tmp/veldin-tls-bench;
# the server listens on 127.0.7.1 and is stopped by its pid at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts=$PWD/scripts

rounds=5
boxes=a,b,c
while getopts 'r:b:' opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    b) boxes=$OPTARG ;;
    *) sed -n '8p' "$0" | sed 's/^# *//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
veldin=$(realpath "${1:-build/veldin}")
[ -x "$veldin" ] || { echo "tls_bench.sh: no program at $veldin (build it first)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "tls_bench.sh: run as root" >&2; exit 1; }
for tool in curl /usr/bin/time; do
  command -v "$tool" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq curl time >/dev/null
done
bash "$scripts/install-dovecot.sh" >/dev/null

root=/tmp/veldin-tls-bench
address=127.0.7.1
user=bench
password=bench
mkdir -p "$root"
chmod 755 "$root"
stop_server() { bash "$scripts/stop-dovecot.sh" -d "$root/state" || true; }
trap stop_server EXIT

# make_box NAME COUNT KIB: a Maildir of COUNT messages of about KIB KiB of
# 76-character text lines each, made once.
make_box() {
  local dir=$root/box-$1
  [ -f "$dir/done" ] && return
  rm -rf "$dir"
  mkdir -p "$dir/cur" "$dir/new" "$dir/tmp"
  awk -v dir="$dir/new" -v count="$2" -v kib="$3" 'BEGIN {
    line = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ .,:;-_+=!?/";
    lines = int(kib * 1024 / 77);
    for (n = 1; n <= count; n++) {
      file = sprintf("%s/%010d.M%dP1.bench", dir, 1700000000 + n, n);
      printf "From: bench@example.net\nTo: user@example.net\nSubject: message %d\n\n", n > file;
      for (i = 0; i < lines; i++) printf "%d %s\n", i, substr(line, 1, 74 - length(i "")) > file;
      close(file);
    }
  }'
  touch "$dir/done"
}

# measure OUT -- COMMAND...: one run; appends "wall cpu rss_kib" to OUT.
measure() {
  local out=$1
  shift 2
  /usr/bin/time -f '%e %U %S %M' -o "$root/time.txt" "$@" >/dev/null 2>"$root/stderr.txt" ||
    { echo "tls_bench.sh: failed: $*" >&2; cat "$root/stderr.txt" >&2; exit 1; }
  awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$root/time.txt" >>"$out"
}

median() { # median FILE COLUMN
  sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

printf '%-4s %8s | %9s %9s %9s | %9s %9s %9s | %6s %6s %6s\n' box messages \
  "wall s" "cpu s" "rss MiB" "wall s" "cpu s" "rss MiB" wall cpu rss
printf '%-4s %8s | %29s | %29s | %20s\n' "" "" "veldin --tls" "curl pop3s://" "veldin / curl"
bash "$scripts/make-test-certs.sh" "$root/tls" server "IP:$address"
for box in ${boxes//,/ }; do
  case $box in
    a) make_box a 2000 20 ;;
    b) make_box b 200 500 ;;
    c) make_box c 1 65536 ;;
    *) echo "tls_bench.sh: unknown mailbox $box" >&2; exit 2 ;;
  esac
  count=$(find "$root/box-$box/new" "$root/box-$box/cur" -type f | wc -l)
  stop_server
  bash "$scripts/start-dovecot.sh" -m "$root/box-$box" -a "$address" -u "$user" -p "$password" \
    -d "$root/state" -c "$root/tls/server.pem" -k "$root/tls/server.key" >/dev/null
  rm -f "$root/veldin.txt" "$root/curl.txt"
  for ((r = 0; r < rounds; r++)); do
    measure "$root/veldin.txt" -- "$veldin" --tls --cafile "$root/tls/ca.pem" \
      -s "$address" -u "$user" -p "$password" -t 0
    measure "$root/curl.txt" -- curl -sS --cacert "$root/tls/ca.pem" -u "$user:$password" \
      "pop3s://$address/[1-$count]"
  done
  vw=$(median "$root/veldin.txt" 1) vc=$(median "$root/veldin.txt" 2) vr=$(median "$root/veldin.txt" 3)
  cw=$(median "$root/curl.txt" 1) cc=$(median "$root/curl.txt" 2) cr=$(median "$root/curl.txt" 3)
  awk -v b="$box" -v n="$count" -v vw="$vw" -v vc="$vc" -v vr="$vr" -v cw="$cw" -v cc="$cc" -v cr="$cr" \
    'function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
     BEGIN { printf "%-4s %8d | %9.2f %9.2f %9.1f | %9.2f %9.2f %9.1f | %6s %6s %6s\n",
       b, n, vw, vc, vr / 1024, cw, cc, cr / 1024, ratio(vw, cw), ratio(vc, cc), ratio(vr, cr) }'
done
echo "medians of $rounds interleaved rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
