#!/bin/bash
# Starts a private POP3 server (Dovecot) for tests and the quick start, with
# a generated configuration and all its state in one folder. It listens on
# one loopback address, port 110, without TLS, and accepts USER/PASS, SASL
# PLAIN and APOP for one user whose mail is the given Maildir. No system-wide
# configuration or service is used.
#
#   start-dovecot.sh -m MAILDIR [-a ADDRESS] [-u USER] [-p PASSWORD]
#                    [-d STATE_DIR] [-o OWNER] [-w SECONDS] [-c CERT -k KEY]
#                    [-t INTROSPECTION_URL]
#
#   -a  loopback address to listen on: 127.x.x.x or ::1 (default 127.0.0.1)
#   -u  user name (default veldin)      -p  password (default veldin)
#   -d  state folder (default $TMPDIR/veldin-dovecot, or /tmp/...)
#   -o  unprivileged owner the mail is accessed as (default nobody)
#   -w  how long to wait for the greeting (default 15 seconds)
#   -c, -k  TLS mode: serve this PEM certificate (chain) and key, with
#       implicit TLS on port 995 and STLS offered on port 110 at once
#       (TLS 1.2 or newer). scripts/make-test-certs.sh makes a pair.
#   -t  also accept SASL XOAUTH2 and OAUTHBEARER, each access token checked
#       by a POST to this http://127.x.x.x URL (RFC 7662 token
#       introspection), whose answer must be active for USER
#
# The Maildir is handed to OWNER (chown -R). Must run as root, since the
# server binds port 110. Stop it with stop-dovecot.sh -d STATE_DIR.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/dovecot-common.sh"

usage() {
  sed -n '8,10p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2
  exit 2
}

address=127.0.0.1
user=veldin
password=veldin
state=$VELDIN_DOVECOT_DEFAULT_STATE
owner=nobody
wait_seconds=15
maildir=""
cert=""
key=""
introspection=""
while getopts 'a:u:p:d:m:o:w:c:k:t:' opt; do
  case $opt in
    a) address=$OPTARG ;;
    u) user=$OPTARG ;;
    p) password=$OPTARG ;;
    d) state=$OPTARG ;;
    m) maildir=$OPTARG ;;
    o) owner=$OPTARG ;;
    w) wait_seconds=$OPTARG ;;
    c) cert=$OPTARG ;;
    k) key=$OPTARG ;;
    t) introspection=$OPTARG ;;
    *) usage ;;
  esac
done
fail() {
  echo "start-dovecot.sh: $*" >&2
  exit 1
}

[ -n "$maildir" ] || usage
is_loopback_ipv4 "$address" || [ "$address" = ::1 ] ||
  fail "$address is not a loopback address (127.x.x.x or ::1)"
[[ $user =~ ^[A-Za-z0-9._-]+$ ]] || fail "user name must be letters, digits, '.', '_' or '-'"
# The passwd-file is colon separated, one entry a line.
[[ $password != *[:$'\n\r']* && -n $password ]] || fail "password must be non-empty, without ':' or line ends"
[[ $wait_seconds =~ ^[0-9]+$ ]] || fail "-w takes whole seconds"
if [[ -n $cert && -z $key || -z $cert && -n $key ]]; then
  fail "-c and -k go together"
fi
# The server must never ask anything but this machine.
[[ -z $introspection || $introspection =~ ^http://127\.[0-9.]+(:[0-9]+)?/[!-~]*$ ]] ||
  fail "-t takes an http://127.x.x.x URL"
if [ -n "$cert" ]; then
  [ -r "$cert" ] && [ -r "$key" ] || fail "cannot read $cert or $key"
  cert=$(cd "$(dirname "$cert")" && pwd)/$(basename "$cert")
  key=$(cd "$(dirname "$key")" && pwd)/$(basename "$key")
fi
[ "$(id -u)" -eq 0 ] || fail "must run as root (port $VELDIN_POP3_PORT)"
dovecot_bin=$(find_dovecot) || fail "dovecot is not installed; run scripts/install-dovecot.sh"

uid=$(id -u "$owner") || fail "no such user: $owner"
gid=$(id -g "$owner")
[ "$uid" -ne 0 ] || fail "the mail owner must not be root"

if pid=$(master_pid "$state"); then
  fail "a server (pid $pid) already runs from $state; stop it first"
fi
if port_accepts "$address"; then
  fail "$address:$VELDIN_POP3_PORT is already in use"
fi
if [ -n "$cert" ] && port_accepts "$address" "$VELDIN_POP3S_PORT"; then
  fail "$address:$VELDIN_POP3S_PORT is already in use"
fi

[ -d "$maildir/cur" ] && [ -d "$maildir/new" ] && [ -d "$maildir/tmp" ] ||
  fail "$maildir is not a Maildir (needs cur, new and tmp)"
maildir=$(cd "$maildir" && pwd)

mkdir -p "$state"
state=$(cd "$state" && pwd)
# The login processes, the mail process (as OWNER) and the internal user
# all need to reach files in here.
chmod 755 "$state"
mkdir -p "$state/run" "$state/lib" "$state/home"
chmod 755 "$state/run" "$state/lib"
chown "$uid:$gid" "$state/home"
chown -R "$uid:$gid" "$maildir"
setpriv --reuid="$uid" --regid="$gid" --clear-groups test -r "$maildir/new" -a -x "$maildir/new" ||
  fail "$owner cannot reach $maildir (check the permissions of its parent folders)"

printf '%s:{PLAIN}%s:%s:%s::%s::\n' "$user" "$password" "$uid" "$gid" "$state/home" >"$state/users"
chmod 644 "$state/users"
echo "$address" >"$state/address"

ssl_settings="ssl = no"
pop3s_listener=""
rm -f "$state/tls"
if [ -n "$cert" ]; then
  touch "$state/tls"
  ssl_settings="ssl = yes
ssl_cert = <$cert
ssl_key = <$key
ssl_min_protocol = TLSv1.2"
  pop3s_listener="inet_listener pop3s {
    address = $address
    port = $VELDIN_POP3S_PORT
    ssl = yes
  }"
fi

mechanisms="plain apop"
oauth_passdb=""
rm -f "$state/oauth2.conf"
if [ -n "$introspection" ]; then
  mechanisms="plain apop xoauth2 oauthbearer"
  # Answers must say active for the user; nothing else about a token counts.
  cat >"$state/oauth2.conf" <<OAUTH
introspection_mode = post
introspection_url = $introspection
force_introspection = yes
username_attribute = username
active_attribute = active
active_value = true
OAUTH
  oauth_passdb="passdb {
  driver = oauth2
  mechanisms = xoauth2 oauthbearer
  args = $state/oauth2.conf
}"
fi

cat >"$state/dovecot.conf" <<CONF
# Generated by start-dovecot.sh; overwritten at every start.
protocols = pop3
listen = $address
base_dir = $state/run
state_dir = $state/lib
log_path = $state/dovecot.log
$ssl_settings
disable_plaintext_auth = no
auth_mechanisms = $mechanisms
first_valid_uid = $uid
last_valid_uid = $uid
first_valid_gid = $gid
last_valid_gid = $gid
mail_location = maildir:$maildir
pop3_uidl_format = %08Xu%08Xv

passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $state/users
}
$oauth_passdb
userdb {
  driver = passwd-file
  args = username_format=%u $state/users
}
# Tests try wrong passwords on purpose: no penalty growing with each one.
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service pop3-login {
  inet_listener pop3 {
    address = $address
    port = $VELDIN_POP3_PORT
  }
  $pop3s_listener
}
CONF

# The server must not hold the caller's terminal or pipe: a caller reading
# this script's output through a pipe would otherwise wait for the server.
if ! "$dovecot_bin" -c "$state/dovecot.conf" </dev/null >"$state/start.out" 2>&1; then
  cat "$state/start.out" >&2
  fail "dovecot refused to start (see $state/dovecot.log)"
fi

deadline=$((SECONDS + wait_seconds))
until pop3_greets "$address"; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "start-dovecot.sh: no greeting from $address:$VELDIN_POP3_PORT within ${wait_seconds}s" >&2
    tail -n 20 "$state/dovecot.log" >&2 2>/dev/null || true
    "$here/stop-dovecot.sh" -d "$state" || true
    exit 1
  fi
  sleep 0.2
done
ports=$VELDIN_POP3_PORT
[ -z "$cert" ] || ports="$VELDIN_POP3_PORT (STLS) and $VELDIN_POP3S_PORT (TLS)"
echo "POP3 server on $address port $ports (pid $(master_pid "$state")), state in $state"
