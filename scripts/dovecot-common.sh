# Shared by start-dovecot.sh and stop-dovecot.sh; sourced, not run.

# Where a server started without -d keeps its configuration and state.
VELDIN_DOVECOT_DEFAULT_STATE="${TMPDIR:-/tmp}/veldin-dovecot"
VELDIN_POP3_PORT=110
VELDIN_POP3S_PORT=995

find_dovecot() {
  if command -v dovecot >/dev/null; then
    command -v dovecot
  elif [ -x /usr/sbin/dovecot ]; then
    echo /usr/sbin/dovecot
  else
    return 1
  fi
}

# The master's pid from a state folder, printed only while that process
# is alive and really a server master (a stale pid file may name a reused pid).
master_pid() {
  local state=$1 pid
  [ -r "$state/run/master.pid" ] || return 1
  pid=$(tr -dc '0-9' <"$state/run/master.pid")
  [ -n "$pid" ] || return 1
  [ -r "/proc/$pid/comm" ] || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = dovecot ] || return 1
  echo "$pid"
}

# True when something accepts TCP connections on ADDRESS:PORT (default 110).
port_accepts() {
  timeout 2 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$1" "${2:-$VELDIN_POP3_PORT}" 2>/dev/null
}

# True when ADDRESS:110 answers with a POP3 "+OK" greeting; says QUIT after.
pop3_greets() {
  timeout 3 bash -c '
    exec 3<>"/dev/tcp/$0/$1" || exit 1
    IFS= read -r -t 2 line <&3 || exit 1
    printf "QUIT\r\n" >&3
    [[ $line == "+OK"* ]]' "$1" "$VELDIN_POP3_PORT" 2>/dev/null
}

is_loopback_ipv4() {
  [[ $1 =~ ^127\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})$ ]] || return 1
  local n
  for n in "${BASH_REMATCH[@]:1}"; do
    [ "$n" -le 255 ] || return 1
  done
}
