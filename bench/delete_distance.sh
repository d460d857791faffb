#!/usr/bin/env bash
# Whole-message mode through a delay line, with and without "-d": every run
# gets a fresh mailbox, since "-d" empties it.
#
#   sudo bash bench/delete_distance.sh PERF_DIR VELDIN [ROUNDS] [ARGS...]
#
# PERF_DIR holds the perf instruments beside the repository (make-mailbox.py,
# dovecot-up.sh, dovecot-down.sh, delay-proxy.py); ARGS go to VELDIN on
# every run (e.g. --pipelining). 500 messages of 20 KiB, 20 ms round trip.
# Prints one line per run: wall milliseconds, exit code and the messages
# left on the server.
set -u
perf=$(cd "$1" && pwd)
bin=$(readlink -f "$2")
rounds=${3:-3}
shift $(($# < 3 ? $# : 3))
extra=("$@")
root=/tmp/veldin-perf
mkdir -p "$root"
export BENCH_STATE_DIR=$root/state
mail=$root/mail-delete
server=127.0.40.17
near=127.0.40.30
fresh() {
  python3 "$perf/make-mailbox.py" --clean "$mail" --count 500 --size 20480 >/dev/null 2>&1
}
fresh
"$perf/dovecot-down.sh" --name perf-delete >/dev/null 2>&1
"$perf/dovecot-up.sh" --name perf-delete --addr "$server" "$mail" >/dev/null 2>&1 ||
  { echo "dovecot failed"; exit 1; }
python3 "$perf/delay-proxy.py" --listen "$near:110" --to "$server:110" --delay-ms 10 \
  --seconds 3000 >/dev/null 2>&1 &
proxy=$!
trap 'kill $proxy 2>/dev/null; "$perf/dovecot-down.sh" --name perf-delete >/dev/null 2>&1' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('$near', 110), 1).close()" 2>/dev/null && break
  sleep 0.1
done
left() {
  python3 - "$server" <<'PY'
import socket, sys
f = socket.create_connection((sys.argv[1], 110)).makefile("rwb")
f.readline()
for c in (b"USER bench", b"PASS bench", b"STAT"):
    f.write(c + b"\r\n"); f.flush(); line = f.readline()
f.write(b"QUIT\r\n"); f.flush()
print(line.split()[1].decode())
PY
}
for round in $(seq 1 "$rounds"); do
  for mode in keep delete; do
    fresh
    args=("${extra[@]}")
    [ "$mode" = keep ] || args+=(-d)
    start=$(date +%s%N)
    "$bin" -s "$near" -u bench -p bench "${args[@]}" >/dev/null
    code=$?
    end=$(date +%s%N)
    echo "round $round $mode: wall $(((end - start) / 1000000)) ms, exit $code, left $(left)"
  done
done
