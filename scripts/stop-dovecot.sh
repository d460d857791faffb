#!/bin/bash
# Stops a server started by start-dovecot.sh: signals its master process by
# the pid it recorded, then waits (bounded) until the master is gone and the
# address no longer accepts connections.
#
#   stop-dovecot.sh [-d STATE_DIR]
#
# Stopping a server that is not running is not an error.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/dovecot-common.sh"

state=$VELDIN_DOVECOT_DEFAULT_STATE
while getopts 'd:' opt; do
  case $opt in
    d) state=$OPTARG ;;
    *) echo "usage: stop-dovecot.sh [-d STATE_DIR]" >&2; exit 2 ;;
  esac
done

pid=$(master_pid "$state") || {
  rm -f "$state/run/master.pid"
  exit 0
}
address=$(cat "$state/address" 2>/dev/null || true)

kill -TERM "$pid" 2>/dev/null || true
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "stop-dovecot.sh: master $pid ignored TERM, killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
fi

# The listening socket may outlive the master for a moment in its children;
# a start right after must find the address free.
ports=$VELDIN_POP3_PORT
[ ! -f "$state/tls" ] || ports="$ports $VELDIN_POP3S_PORT"
if [ -n "$address" ]; then
  for port in $ports; do
    for _ in $(seq 100); do
      port_accepts "$address" "$port" || break
      sleep 0.1
    done
    if port_accepts "$address" "$port"; then
      echo "stop-dovecot.sh: $address:$port still accepts connections" >&2
      exit 1
    fi
  done
fi
rm -f "$state/run/master.pid"
