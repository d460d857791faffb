# Fixture for the tests against a real POP3 server (Dovecot); sourced by
# dovecot_test.sh. It starts a private server with the sample Maildir,
# keeps a copy of every message as it was before the server touched it,
# builds expected outputs from those copies, runs the program and compares.
# The server is stopped by its pid when the test ends, whatever the outcome.

export LC_ALL=C
readonly SKIP=77

# Not installed or not root: skip, unless the caller insists on the server.
skip_or_fail() {
  if [ "${VELDIN_REQUIRE_DOVECOT:-0}" = 1 ]; then
    echo "FAIL: $* (VELDIN_REQUIRE_DOVECOT=1)" >&2
    exit 1
  fi
  echo "SKIP: $*"
  exit "$SKIP"
}

# fixture_start SCRIPTS_DIR NETWORK: starts the server on the first free
# address NETWORK.1, NETWORK.2, ... (NETWORK like 127.0.3), so that test runs
# of several build folders on one machine do not collide; NETWORK ::1 is
# that one address; sets $work,
# $address, $user, $password and fills $work/msg/N (N = 1, 2, ...) with the
# server's messages. With fixture_tls=1 the server also speaks TLS (995 and
# STLS), with a certificate for $address from the CA $work/tls/ca.pem.
# With fixture_oauth=1 it also takes XOAUTH2 and OAUTHBEARER, its tokens
# checked by the local endpoints of oauth_start.
fixture_start() {
  scripts=$1
  local network=$2
  user=veldin-test
  password='Pa55.word-with-dots'
  [ "$(id -u)" -eq 0 ] || skip_or_fail "starting the POP3 server on port 110 needs root"
  command -v dovecot >/dev/null || [ -x /usr/sbin/dovecot ] ||
    skip_or_fail "dovecot is not installed (scripts/install-dovecot.sh)"

  # Under /tmp so that the unprivileged mail owner can reach the Maildir
  # whatever the permissions of the build folder's parents.
  work=$(mktemp -d /tmp/veldin-it.XXXXXX)
  chmod 755 "$work"
  trap fixture_stop EXIT
  mkdir "$work/msg" "$work/out"
  : >"$work/empty"
  bash "$scripts/make-sample-maildir.sh" "$work/Maildir" >/dev/null
  local n=0 f
  for f in $(ls "$work/Maildir/new" | sort); do
    n=$((n + 1))
    cp "$work/Maildir/new/$f" "$work/msg/$n"
  done
  [ "$n" -gt 0 ] || { echo "FAIL: the sample Maildir is empty" >&2; exit 1; }
  held=($(seq 1 "$n"))
  # A test killed outright (a time-out) runs no EXIT trap: this detached
  # watcher then stops the server once the test process is gone.
  setsid bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 1; done
    [ -s "$2/oauth/pid" ] && kill "$(cat "$2/oauth/pid")"
    [ -d "$2" ] && bash "$1/stop-dovecot.sh" -d "$2/state"; rm -rf "$2"' \
    "$$" "$scripts" "$work" </dev/null >/dev/null 2>&1 &
  local host candidates server_oauth=()
  if [ "${fixture_oauth:-0}" = 1 ]; then
    oauth_start
    server_oauth=(-t "http://127.0.0.1:$introspection_port/introspect")
  fi
  if [ "$network" = ::1 ]; then
    candidates=(::1)
  else
    candidates=($(seq -f "$network.%g" 1 40))
  fi
  for host in "${candidates[@]}"; do
    address=$host
    server_tls=()
    if [ "${fixture_tls:-0}" = 1 ]; then
      rm -rf "$work/tls"
      bash "$scripts/make-test-certs.sh" "$work/tls" server "IP:$address" ||
        { echo "FAIL: no test certificate" >&2; exit 1; }
      server_tls=(-c "$work/tls/server.pem" -k "$work/tls/server.key")
    fi
    if bash "$scripts/start-dovecot.sh" -m "$work/Maildir" -a "$address" -u "$user" \
      -p "$password" -d "$work/state" "${server_tls[@]}" "${server_oauth[@]}" \
      >"$work/start.log" 2>&1; then
      echo "server on $address"
      return
    fi
    # Another run holds this address (found in use, or lost the race to
    # bind it); anything else is a real failure.
    grep -qs 'already in use' "$work/start.log" "$work/state/dovecot.log" || break
  done
  echo "FAIL: the POP3 server did not start" >&2
  cat "$work/start.log" >&2
  exit 1
}

# oauth_start: the token endpoint (HTTPS, a certificate for 127.0.0.1 from
# the CA $work/oauth/ca.pem) and the introspection endpoint the server asks
# (oauth_endpoints.py); sets $token_port, $introspection_port, the grant's
# client and scope, $token (what the grant hands out, long enough for the
# two-step AUTH) and $short_token (also accepted, for the one-line AUTH).
oauth_start() {
  local i
  client_id=veldin-test-app
  client_secret='cs-4fQ.secret-of-the-app'
  scope='https://pop.test/.default'
  token=$(printf 'eyJ0eXAiOiJKV1Qi.%0900d.%0900d' 1 2 | tr 0 Q)
  short_token='short-TOKEN-7Hq2'
  bash "$scripts/make-test-certs.sh" "$work/oauth" endpoint IP:127.0.0.1 >/dev/null ||
    { echo "FAIL: no certificate for the token endpoint" >&2; exit 1; }
  python3 "$here/oauth_endpoints.py" --cert "$work/oauth/endpoint.pem" \
    --key "$work/oauth/endpoint.key" --ports "$work/oauth/ports" \
    --log "$work/oauth/requests.log" --user "$user" --client-id "$client_id" \
    --client-secret "$client_secret" --scope "$scope" --grant-token "$token" \
    --accept "$short_token" </dev/null >"$work/oauth/endpoints.out" 2>&1 &
  echo $! >"$work/oauth/pid"
  for i in $(seq 100); do
    [ -s "$work/oauth/ports" ] && break
    kill -0 "$(cat "$work/oauth/pid")" 2>/dev/null || break
    sleep 0.1
  done
  read -r token_port introspection_port <"$work/oauth/ports" 2>/dev/null ||
    { echo "FAIL: the OAuth endpoints did not start" >&2; cat "$work/oauth/endpoints.out" >&2; exit 1; }
}

fixture_stop() {
  local rc=$?
  if [ -n "${work:-}" ] && [ -s "$work/oauth/pid" ]; then
    kill "$(cat "$work/oauth/pid")" 2>/dev/null
  fi
  if [ -n "${work:-}" ] && [ -d "$work" ]; then
    bash "$scripts/stop-dovecot.sh" -d "$work/state" || rc=1
    if [ "$rc" -ne 0 ] && [ -f "$work/state/dovecot.log" ]; then
      echo "--- server log (last lines)"
      tail -n 15 "$work/state/dovecot.log"
    fi
    rm -rf "$work"
  fi
  exit "$rc"
}

# Messages still on the server, by their original number: ${held[k-1]} is
# what the server now calls message k.
held=()

forget_message() { # the server's current number of a deleted message
  unset 'held[$1-1]'
  held=("${held[@]}")
}

# --- expected outputs, from the copies (LF on disk, CR LF on the wire)

crlf() { sed 's/$/\r/' "$work/msg/$1"; }
whole() { crlf "$1"; printf '\r\n'; }
header() { sed -n '/^$/q;s/$/\r/p' "$work/msg/$1"; printf '\r\n'; }
size_of() { crlf "$1" | wc -c; }

# whole_desc [SEPARATOR]: every held message, last first.
whole_desc() {
  local k
  for ((k = ${#held[@]}; k >= 1; k--)); do
    [ -z "${1:-}" ] || printf '%s\r\n' "$1"
    whole "${held[k - 1]}"
  done
}

# headers_asc [SEPARATOR]: every held message's header block, first first.
headers_asc() {
  local k
  for ((k = 1; k <= ${#held[@]}; k++)); do
    [ -z "${1:-}" ] || printf '%s\r\n' "$1"
    header "${held[k - 1]}"
  done
}

size_lines() {
  local k
  for ((k = 1; k <= ${#held[@]}; k++)); do
    printf 'Mail No. %d : %d bytes\r\n' "$k" "$(size_of "${held[k - 1]}")"
  done
}

# --- running the program

failures=0
passes=0

# show_difference GOT WANT: where two outputs part, briefly.
show_difference() {
  local at
  echo "    got $(wc -c <"$1") bytes, expected $(wc -c <"$2")"
  at=$(cmp "$1" "$2" 2>&1 | sed -n 's/.*differ: [a-z]* \([0-9]*\).*/\1/p')
  [ -n "$at" ] || at=$(($(wc -c <"$1") < $(wc -c <"$2") ? $(wc -c <"$1") : $(wc -c <"$2")))
  local from=$((at > 24 ? at - 24 : 0))
  echo "    got      near byte $at: $(tail -c +$((from + 1)) "$1" | head -c 48 | od -An -c | tr -s ' \n' ' ')"
  echo "    expected near byte $at: $(tail -c +$((from + 1)) "$2" | head -c 48 | od -An -c | tr -s ' \n' ' ')"
}

# check NAME EXIT_CODE STDOUT_FILE STDERR_FILE -- ARGS...: runs the program
# with ARGS and compares exit code, standard output and standard error.
check() {
  local name=$1 want_rc=$2 want_out=$3 want_err=$4
  shift 5
  local out="$work/out/$name.out" err="$work/out/$name.err" rc=0 ok=1
  timeout 120 "$veldin" "$@" >"$out" 2>"$err" </dev/null || rc=$?
  if [ "$rc" -ne "$want_rc" ]; then
    echo "  $name: exit code $rc, expected $want_rc"
    ok=0
  fi
  if ! cmp -s "$out" "$want_out"; then
    echo "  $name: standard output differs"
    show_difference "$out" "$want_out"
    ok=0
  fi
  if ! cmp -s "$err" "$want_err"; then
    echo "  $name: standard error differs"
    show_difference "$err" "$want_err"
    ok=0
  fi
  if [ "$ok" = 1 ]; then
    passes=$((passes + 1))
    echo "ok   $name"
  else
    failures=$((failures + 1))
    echo "FAIL $name"
  fi
}

# verdict NAME STATUS [WHY]: counts a check that held (STATUS 0) or not.
verdict() {
  if [ "$2" -eq 0 ]; then
    passes=$((passes + 1))
    echo "ok   $1"
  else
    [ -z "${3:-}" ] || echo "  $1: $3"
    failures=$((failures + 1))
    echo "FAIL $1"
  fi
}

# eventually NAME WHY COMMAND...: passes once COMMAND holds, asking for up to
# ten seconds (the server acts after the client has gone); fails with WHY
# (worked out before the waiting) when it never does.
eventually() {
  local name=$1 why=$2 i
  shift 2
  for i in $(seq 100); do
    if "$@"; then
      passes=$((passes + 1))
      echo "ok   $name"
      return
    fi
    sleep 0.1
  done
  echo "  $name: $why"
  failures=$((failures + 1))
  echo "FAIL $name"
}

# want NAME: a fresh file for an expected output, filled from stdin.
want() {
  cat >"$work/out/$1.want"
  echo "$work/out/$1.want"
}

none() { echo "$work/empty"; }

fixture_summary() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
