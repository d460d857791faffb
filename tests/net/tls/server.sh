#!/bin/bash
# A TLS line server for test_net_tls_schannel, on 127.0.0.1 and a port the
# system picks: each line it receives comes back reversed, in a record of
# its own.
# It serves DIR/name.pem when the client names pop.veldin.test and
# DIR/other/name.pem (from an unknown CA) to anyone else.
#   server.sh start DIR   starts it; its port goes to DIR/server.port
#   server.sh stop DIR    stops it by its process id
set -euo pipefail
action=$1 dir=$2

stop() {
  if [ -f "$dir/server.pid" ]; then kill "$(cat "$dir/server.pid")" 2>/dev/null || true; fi
  rm -f "$dir/server.pid"
}

case $action in
  start)
    # One left over by a run that was cut short goes first.
    stop
    rm -f "$dir/server.port" "$dir/server.log"
    openssl s_server -rev -accept 127.0.0.1:0 \
      -cert "$dir/other/name.pem" -key "$dir/other/name.key" \
      -servername pop.veldin.test -cert2 "$dir/name.pem" -key2 "$dir/name.key" \
      </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/server.pid"
    for _ in $(seq 100); do
      port=$(sed -n 's/^ACCEPT .*:\([0-9]*\)$/\1/p' "$dir/server.log")
      if [ -n "$port" ]; then
        echo "$port" >"$dir/server.port"
        exit 0
      fi
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "server.sh: the server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
    ;;
  stop) stop ;;
esac
