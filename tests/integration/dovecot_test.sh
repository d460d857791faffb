#!/bin/bash
# Runs the program in every mode against a real POP3 server (Dovecot) that
# holds the sample Maildir, and compares its output byte for byte with the
# messages the server was given.
#
#   dovecot_test.sh GROUP VELDIN SCRIPTS_DIR NETWORK
#
# VELDIN is the program to test unless the environment variable
# VELDIN_PROGRAM names another (the Windows build's launcher, for example).
#
# GROUP: read (every mode, nothing deleted), delete ("-d"), login (refused
# logins, no server, restart), tls (every mode over implicit TLS and STLS,
# "-d", and the certificate failures), ipv6 (a server on ::1 only, reached
# by IPv6 literals with and without brackets, plain and over TLS), uidl
# (runs with a UIDL file: only new mail, across deliveries and deletions by
# another client), pipelining (every mode with "--pipelining", in plain
# text and after STLS, then "-d"), oauth (XOAUTH2 and OAUTHBEARER in every
# mode with tokens the server checks at a local introspection endpoint, and
# the token fetched by the program from a local token endpoint, then "-d").
# Each group starts its own server on port
# 110 (and 995 for tls and ipv6) of a free address NETWORK.N (NETWORK like
# 127.0.3), or on ::1.
# Exit 0 all passed, 1 a check failed, 77 skipped (no server installed).
set -uo pipefail
group=$1
veldin=${VELDIN_PROGRAM:-$2}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/pop3_fixture.sh"
case $group in tls | ipv6 | pipelining) fixture_tls=1 ;; oauth) fixture_oauth=1 ;; esac
fixture_start "$3" "$4"

# Failure lines on the error channel, code page 932.
connect_failed=$'\x83\x54\x81\x5b\x83\x6f\x90\xda\x91\xb1\x83\x47\x83\x89\x81\x5b'
receive_failed=$'\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x8e\xf3\x90\x4d\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd'
header_failed=$'\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x83\x77\x83\x62\x83\x5f\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd'
size_failed=$'\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x83\x54\x83\x43\x83\x59\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd'

login=(-s "$address" -u "$user" -p "$password")
sep='----- next message -----'

count_is() { printf '%d\r\n' "${#held[@]}" | want "count-$1"; }

# check_modes NAME ARGS...: headers and whole messages with a separator,
# sizes, and message 2 alone, each byte for byte, for one way in.
check_modes() {
  local name=$1
  shift
  check "$name-headers" 0 "$(headers_asc "$sep" | want "$name-headers")" "$(none)" \
    -- "$@" -h -b "$sep"
  check "$name-sizes" 0 "$(size_lines | want "$name-sizes")" "$(none)" -- "$@" -m
  check "$name-whole" 0 "$(whole_desc "$sep" | want "$name-whole")" "$(none)" \
    -- "$@" -b "$sep"
  check "$name-whole-r2" 0 "$(whole 2 | want "$name-whole-r2")" "$(none)" -- "$@" -r 2
}

maildir_count() { find "$work/Maildir/cur" "$work/Maildir/new" -type f | wc -l; }
maildir_holds() { [ "$(maildir_count)" -eq "$1" ]; }

# After a deletion the program waits for the server's answer to "Quit",
# which the server sends once it has removed the files: the Maildir holds
# what is expected as soon as the run has ended.
check_maildir_count() {
  if maildir_holds "${#held[@]}"; then
    passes=$((passes + 1))
    echo "ok   $1"
  else
    echo "  $1: the Maildir holds $(maildir_count) messages, expected ${#held[@]}"
    failures=$((failures + 1))
    echo "FAIL $1"
  fi
}

read_group() {
  local n count=${#held[@]} missing=$((${#held[@]} + 90))

  check count 0 "$(count_is count)" "$(none)" -- "${login[@]}" -n
  check count-wins-over-all 0 "$(count_is wins)" "$(none)" -- "${login[@]}" -m -h -d -n
  check headers 0 "$(headers_asc | want headers)" "$(none)" -- "${login[@]}" -h
  check headers-separator 0 "$(headers_asc "$sep" | want headers-sep)" "$(none)" \
    -- "${login[@]}" -b "$sep" -h
  check headers-win-over-sizes 0 "$(headers_asc | want headers-m)" "$(none)" -- "${login[@]}" -m -h
  check sizes 0 "$(size_lines | want sizes)" "$(none)" -- "${login[@]}" -m
  check sizes-ignore-delete 0 "$(size_lines | want sizes-d)" "$(none)" -- "${login[@]}" -m -d
  check count-after-sizes-with-delete 0 "$(count_is after-m-d)" "$(none)" -- "${login[@]}" -n
  check whole 0 "$(whole_desc | want whole)" "$(none)" -- "${login[@]}"
  check whole-separator 0 "$(whole_desc "$sep" | want whole-sep)" "$(none)" \
    -- "${login[@]}" -b "$sep"
  check whole-empty-separator 0 "$(whole_desc | want whole-empty-sep)" "$(none)" \
    -- "${login[@]}" -b ""
  check whole-r-zero 0 "$(whole_desc "$sep" | want whole-r0)" "$(none)" \
    -- "${login[@]}" -r 0 -b "$sep"
  check whole-r-negative 0 "$(whole_desc | want whole-r-neg)" "$(none)" -- "${login[@]}" -r -3

  # One message chosen with "-r": no separator line even when one is set.
  for ((n = 1; n <= count; n++)); do
    check "whole-r$n" 0 "$(whole "$n" | want "whole-r$n")" "$(none)" \
      -- "${login[@]}" -b "$sep" -r "$n"
    check "header-r$n" 0 "$(header "$n" | want "header-r$n")" "$(none)" \
      -- "${login[@]}" -h -b "$sep" -r "$n"
    check "size-r$n" 0 "$(printf '%d\r\n' "$(size_of "$n")" | want "size-r$n")" "$(none)" \
      -- "${login[@]}" -m -r "$n"
  done

  # A number above the count goes to the server, which refuses it.
  check whole-r-missing 2 "$(none)" "$(printf '%d%s\r\n' "$missing" "$receive_failed" | want e-whole)" \
    -- "${login[@]}" -b "$sep" -r "$missing"
  check header-r-missing 2 "$(none)" "$(printf '%d%s\r\n' "$missing" "$header_failed" | want e-header)" \
    -- "${login[@]}" -h -r "$missing"
  check size-r-missing 2 "$(none)" "$(printf '%d%s\r\n' "$missing" "$size_failed" | want e-size)" \
    -- "${login[@]}" -m -r "$missing"

  # The same session set up from an INI file instead of switches.
  printf '[VELDIN]\nSERVER=%s\nUSER=%s\nPASSWORD=%s\nGetMailSize=1\n' \
    "$address" "$user" "$password" >"$work/veldin.ini"
  check ini-sizes 0 "$(size_lines | want ini-sizes)" "$(none)" -- -i "$work/veldin.ini"
  check count-at-end 0 "$(count_is end)" "$(none)" -- "${login[@]}" -n
}

delete_group() {
  # "-r 2 -d": message 2 printed, then deleted; the others stay.
  check delete-r2 0 "$(whole 2 | want delete-r2)" "$(none)" -- "${login[@]}" -b "$sep" -d -r 2
  forget_message 2
  check_maildir_count maildir-after-delete-r2
  check count-after-delete-r2 0 "$(count_is after-r2)" "$(none)" -- "${login[@]}" -n
  check whole-after-delete-r2 0 "$(whole_desc "$sep" | want whole-after-r2)" "$(none)" \
    -- "${login[@]}" -b "$sep"
  check headers-after-delete-r2 0 "$(headers_asc | want headers-after-r2)" "$(none)" \
    -- "${login[@]}" -h
  check sizes-after-delete-r2 0 "$(size_lines | want sizes-after-r2)" "$(none)" -- "${login[@]}" -m

  # "-d" alone: every message printed, last first, each deleted after.
  check delete-all 0 "$(whole_desc "$sep" | want delete-all)" "$(none)" -- "${login[@]}" -b "$sep" -d
  held=()
  check_maildir_count maildir-after-delete-all
  check count-after-delete-all 0 "$(count_is after-all)" "$(none)" -- "${login[@]}" -n
  check whole-of-empty 0 "$(none)" "$(none)" -- "${login[@]}" -b "$sep"
  check headers-of-empty 0 "$(none)" "$(none)" -- "${login[@]}" -h -b "$sep"
  check sizes-of-empty 0 "$(none)" "$(none)" -- "${login[@]}" -m
  check whole-r1-of-empty 2 "$(none)" "$(printf '1%s\r\n' "$receive_failed" | want e-r1)" \
    -- "${login[@]}" -r 1
}

login_group() {
  local refused
  refused=$(printf '%s\r\n' "$connect_failed" | want refused)
  check wrong-password 1 "$(none)" "$refused" -- -s "$address" -u "$user" -p "not-$password" -n
  check wrong-password-delete 1 "$(none)" "$refused" -- -s "$address" -u "$user" -p "x$password" -d
  check wrong-user 1 "$(none)" "$refused" -- -s "$address" -u "no-such-user" -p "$password" -h
  check empty-password 1 "$(none)" "$refused" -- -s "$address" -u "$user" -p "" -m
  check nothing-deleted-by-refused-login 0 "$(whole_desc | want kept)" "$(none)" -- "${login[@]}"
  login_mechanisms
  bash "$scripts/stop-dovecot.sh" -d "$work/state"
  check no-server 1 "$(none)" "$refused" -- "${login[@]}" -n

  # Started again on the same state: the same mailbox, served as before.
  if bash "$scripts/start-dovecot.sh" -m "$work/Maildir" -a "$address" -u "$user" \
    -p "$password" -d "$work/state" >/dev/null; then
    check count-after-restart 0 "$(count_is restart)" "$(none)" -- "${login[@]}" -n
  else
    failures=$((failures + 1))
    echo "FAIL restart: the server did not start a second time"
  fi
}

# The other ways in, and the other sources of the password.
login_mechanisms() {
  local refused mechanism
  refused=$(printf '%s\r\n' "$connect_failed" | want mechanism-refused)
  for mechanism in plain apop; do
    check "$mechanism" 0 "$(count_is "$mechanism")" "$(none)" -- "${login[@]}" --auth "$mechanism" -n
    check_modes "$mechanism" "${login[@]}" --auth "$mechanism"
    check "$mechanism-wrong-password" 1 "$(none)" "$refused" \
      -- -s "$address" -u "$user" -p "not-$password" --auth "$mechanism" -n
  done
  printf '%s\r\n' "$password" >"$work/password.txt"
  check password-file 0 "$(count_is password-file)" "$(none)" \
    -- -s "$address" -u "$user" --password-file "$work/password.txt" --auth plain -n
  # The same command for /bin/sh and cmd.exe.
  check password-command 0 "$(count_is password-command)" "$(none)" \
    -- -s "$address" -u "$user" --password-command "echo $password" --auth apop -n
}

# Sessions the server saw end before any login attempt.
unauthenticated() { grep -c 'no auth attempts' "$work/state/dovecot.log" 2>/dev/null || true; }

more_unauthenticated_than() { [ "$(unauthenticated)" -gt "$1" ]; }

# check_no_login NAME BEFORE: one more session than BEFORE ended without a
# login attempt, so neither "USER" nor "PASS" was taken. The server logs
# after the client has gone, so wait for it (bounded).
check_no_login() {
  eventually "$1" "the server logged no session without a login attempt" \
    more_unauthenticated_than "$2"
}

# check_refused NAME ARGS...: the run fails as a connection failure before
# logging in.
check_refused() {
  local name=$1 before
  shift
  before=$(unauthenticated)
  check "$name" 1 "$(none)" "$(printf '%s\r\n' "$connect_failed" | want "$name")" -- "$@"
  check_no_login "$name-no-login" "$before"
}

# Logins the server saw over an encrypted connection.
tls_logins() { grep -c 'Login: .*, TLS' "$work/state/dovecot.log" 2>/dev/null || true; }
more_tls_logins_than() { [ "$(tls_logins)" -gt "$1" ]; }

tls_group() {
  local mode name n count=${#held[@]} ca=(--cafile "$work/tls/ca.pem") before
  for mode in --tls --starttls; do
    local tls=(-s "$address" -u "$user" -p "$password" "${ca[@]}" "$mode")
    name=${mode#--}
    before=$(tls_logins)
    check "$name-count" 0 "$(count_is "$name")" "$(none)" -- "${tls[@]}" -n
    eventually "$name-logged-in-encrypted" "the server saw no login over TLS" \
      more_tls_logins_than "$before"
    check "$name-headers" 0 "$(headers_asc "$sep" | want "$name-headers")" "$(none)" \
      -- "${tls[@]}" -h -b "$sep"
    check "$name-sizes" 0 "$(size_lines | want "$name-sizes")" "$(none)" -- "${tls[@]}" -m
    check "$name-whole" 0 "$(whole_desc "$sep" | want "$name-whole")" "$(none)" \
      -- "${tls[@]}" -b "$sep"
    for ((n = 1; n <= count; n++)); do
      check "$name-whole-r$n" 0 "$(whole "$n" | want "$name-whole-r$n")" "$(none)" \
        -- "${tls[@]}" -r "$n"
      check "$name-header-r$n" 0 "$(header "$n" | want "$name-header-r$n")" "$(none)" \
        -- "${tls[@]}" -h -r "$n"
      check "$name-size-r$n" 0 "$(printf '%d\r\n' "$(size_of "$n")" | want "$name-size-r$n")" \
        "$(none)" -- "${tls[@]}" -m -r "$n"
    done
  done

  # The same sessions set up from INI files, and switches over them.
  printf '[VELDIN]\nSERVER=%s\nUSER=%s\nPASSWORD=%s\nCAFile=%s\nTLS=starttls\nGetMailSize=1\n' \
    "$address" "$user" "$password" "$work/tls/ca.pem" >"$work/starttls.ini"
  check ini-starttls 0 "$(size_lines | want ini-starttls)" "$(none)" -- -i "$work/starttls.ini"
  printf '[VELDIN]\nSERVER=%s\nUSER=%s\nPASSWORD=%s\nCAFile=%s\nTLS=Implicit\nPort=995\n' \
    "$address" "$user" "$password" "$work/tls/ca.pem" >"$work/implicit.ini"
  check ini-implicit 0 "$(whole_desc | want ini-implicit)" "$(none)" -- -i "$work/implicit.ini"
  check switches-over-ini 0 "$(count_is over-ini)" "$(none)" \
    -- -i "$work/implicit.ini" --starttls --port 110 -n
  check explicit-port 0 "$(count_is explicit-port)" "$(none)" \
    -- -s "$address" -u "$user" -p "$password" "${ca[@]}" --port 995 --tls -n

  # Nothing is trusted that the CA file does not vouch for.
  local login=(-s "$address" -u "$user" -p "$password")
  check_refused untrusted-ca-tls "${login[@]}" --tls -n
  check_refused untrusted-ca-starttls "${login[@]}" --starttls -n
  check_refused cafile-without-certificates "${login[@]}" --cafile "$work/msg/1" --tls -n
  check_refused tls-to-plain-port "${login[@]}" "${ca[@]}" --tls --port 110 -n

  # "-d" over TLS, then nothing is left.
  check tls-delete-all 0 "$(whole_desc "$sep" | want tls-delete-all)" "$(none)" \
    -- "${login[@]}" "${ca[@]}" --tls -b "$sep" -d
  held=()
  check_maildir_count maildir-after-tls-delete
  check starttls-count-after-delete 0 "$(count_is after-delete)" "$(none)" \
    -- "${login[@]}" "${ca[@]}" --starttls -n

  # A certificate from the trusted CA, but for another name.
  bash "$scripts/make-test-certs.sh" "$work/tls" other DNS:other.test
  bash "$scripts/stop-dovecot.sh" -d "$work/state"
  if bash "$scripts/start-dovecot.sh" -m "$work/Maildir" -a "$address" -u "$user" \
    -p "$password" -d "$work/state" -c "$work/tls/other.pem" -k "$work/tls/other.key" >/dev/null; then
    check_refused other-name-tls "${login[@]}" "${ca[@]}" --tls -n
    check_refused other-name-starttls "${login[@]}" "${ca[@]}" --starttls -n
  else
    failures=$((failures + 1))
    echo "FAIL other-name: the server did not start with the other certificate"
  fi
}

# The server listens on ::1 only, with a certificate for that address.
ipv6_group() {
  local user_login=(-u "$user" -p "$password") ca=(--cafile "$work/tls/ca.pem") form
  local refused
  refused=$(printf '%s\r\n' "$connect_failed" | want v6-refused)
  for form in ::1 '[::1]'; do
    check "count-$form" 0 "$(count_is "v6-$form")" "$(none)" -- -s "$form" "${user_login[@]}" -n
    check "headers-$form" 0 "$(headers_asc "$sep" | want "v6-headers-$form")" "$(none)" \
      -- -s "$form" "${user_login[@]}" -h -b "$sep"
    check "whole-$form" 0 "$(whole_desc | want "v6-whole-$form")" "$(none)" \
      -- -s "$form" "${user_login[@]}"
    check "tls-count-$form" 0 "$(count_is "v6-tls-$form")" "$(none)" \
      -- -s "$form" "${user_login[@]}" "${ca[@]}" --tls -n
    check "starttls-sizes-$form" 0 "$(size_lines | want "v6-starttls-$form")" "$(none)" \
      -- -s "$form" "${user_login[@]}" "${ca[@]}" --starttls -m
  done
  check ipv6-switch 0 "$(count_is v6-switch)" "$(none)" -- -s ::1 "${user_login[@]}" --ipv6 -n
  printf '[VELDIN]\nSERVER=localhost\nUSER=%s\nPASSWORD=%s\nAddressFamily=6\nGetNumOnly=1\n' \
    "$user" "$password" >"$work/v6.ini"
  check localhost-over-ipv6-ini 0 "$(count_is v6-ini)" "$(none)" -- -i "$work/v6.ini"
  check ipv4-switch-refuses-ipv6-address 1 "$(none)" "$refused" \
    -- -s ::1 "${user_login[@]}" --ipv4 -n

  # A certificate from the trusted CA, but for 127.0.0.1 alone: the IPv6
  # address connected to is what the certificate must name.
  bash "$scripts/make-test-certs.sh" "$work/tls" other IP:127.0.0.1
  bash "$scripts/stop-dovecot.sh" -d "$work/state"
  if bash "$scripts/start-dovecot.sh" -m "$work/Maildir" -a "$address" -u "$user" \
    -p "$password" -d "$work/state" -c "$work/tls/other.pem" -k "$work/tls/other.key" >/dev/null; then
    check other-address-tls 1 "$(none)" "$refused" -- -s ::1 "${user_login[@]}" "${ca[@]}" --tls -n
    check other-address-starttls 1 "$(none)" "$refused" \
      -- -s '[::1]' "${user_login[@]}" "${ca[@]}" --starttls -n
  else
    failures=$((failures + 1))
    echo "FAIL other-address: the server did not start with the other certificate"
  fi
}

# deliver NAME: a new message in the Maildir, as a delivery agent puts it,
# kept as the next original number.
deliver() {
  local m=$(($(ls "$work/msg" | sort -n | tail -1) + 1))
  printf 'From: sender@example.net\nSubject: %s\n\nDelivered between two runs: %s.\n' \
    "$1" "$1" >"$work/msg/$m"
  cp "$work/msg/$m" "$work/Maildir/tmp/$m.delivery"
  chown --reference="$work/Maildir/new" "$work/Maildir/tmp/$m.delivery"
  mv "$work/Maildir/tmp/$m.delivery" "$work/Maildir/new/$m.delivery.veldin-test"
  held+=("$m")
}

records() { tail -n +2 "$seen" | wc -l; }

uidl_group() {
  seen=$work/seen
  local uidl=(--uidl-file "$seen") first_id
  check uidl-first-run 0 "$(whole_desc "$sep" | want uidl-first)" "$(none)" \
    -- "${login[@]}" "${uidl[@]}" -b "$sep"
  check uidl-nothing-new 0 "$(none)" "$(none)" -- "${login[@]}" "${uidl[@]}" -b "$sep"
  check uidl-count-nothing-new 0 "$(printf '0\r\n' | want uidl-count0)" "$(none)" \
    -- "${login[@]}" "${uidl[@]}" -n
  # Printed last, so recorded last: message 1.
  first_id=$(tail -n 1 "$seen" | cut -d' ' -f1)

  deliver "one more"
  check uidl-only-the-delivered 0 "$(whole "${held[-1]}" | want uidl-delivered)" "$(none)" \
    -- "${login[@]}" "${uidl[@]}"

  # Another client takes message 1 away; the next run drops its id.
  check other-client-deletes 0 "$(whole 1 | want other-client)" "$(none)" -- "${login[@]}" -r 1 -d
  forget_message 1
  check_maildir_count maildir-after-other-client
  check uidl-after-other-client 0 "$(none)" "$(none)" -- "${login[@]}" "${uidl[@]}"
  if grep -q "^$first_id " "$seen" || [ "$(records)" -ne "${#held[@]}" ]; then
    failures=$((failures + 1))
    echo "FAIL uidl-file-without-deleted-id: $(records) records for ${#held[@]} messages"
  else
    passes=$((passes + 1))
    echo "ok   uidl-file-without-deleted-id"
  fi

  # "-d" with the file: the new message printed, every message deleted.
  deliver "and the last"
  check uidl-delete 0 "$(whole "${held[-1]}" | want uidl-delete)" "$(none)" \
    -- "${login[@]}" "${uidl[@]}" -d
  held=()
  check_maildir_count maildir-after-uidl-delete
  check uidl-of-empty 0 "$(none)" "$(none)" -- "${login[@]}" "${uidl[@]}"
  if [ "$(records)" -eq 0 ]; then
    passes=$((passes + 1))
    echo "ok   uidl-file-empty-at-end"
  else
    failures=$((failures + 1))
    echo "FAIL uidl-file-empty-at-end: $(records) records left"
  fi
}

# The server lists PIPELINING, so the loops send their commands ahead; the
# output is byte for byte that of one command at a time.
pipelining_group() {
  local ahead=(-s "$address" -u "$user" -p "$password" --pipelining)
  local mode stls=(--cafile "$work/tls/ca.pem" --starttls)
  for mode in plain starttls; do
    local args=("${ahead[@]}")
    [ "$mode" = plain ] || args+=("${stls[@]}")
    check_modes "pipelined-$mode" "${args[@]}"
  done
  check pipelined-delete-all 0 "$(whole_desc "$sep" | want pipelined-delete-all)" "$(none)" \
    -- "${ahead[@]}" -b "$sep" -d
  held=()
  check_maildir_count maildir-after-pipelined-delete
  check count-after-pipelined-delete 0 "$(count_is after-pipelined)" "$(none)" \
    -- "${login[@]}" -n
}

# Requests the endpoints answered with VERDICT (a line of their log).
endpoint_saw() { grep -cx "$1" "$work/oauth/requests.log" 2>/dev/null || true; }
saw_more_than() { [ "$(endpoint_saw "$1")" -gt "$2" ]; }

# Sessions the server has seen begin.
sessions() { grep -c 'pop3-login: Info: ' "$work/state/dovecot.log" 2>/dev/null || true; }

# check_secret_kept NAME FILE SECRET...: none of the secrets is in FILE.
check_secret_kept() {
  local name=$1 file=$2 secret
  shift 2
  for secret in "$@"; do
    if grep -qF -- "$secret" "$file"; then
      verdict "$name" 1 "a secret shows in $(basename "$file")"
      return
    fi
  done
  verdict "$name" 0
}

oauth_group() {
  local mech refused in fetch before granted
  refused=$(printf '%s\r\n' "$connect_failed" | want oauth-refused)
  printf '%s\n' "$token" >"$work/token.txt"
  printf '%s\n' "$client_secret" >"$work/client-secret.txt"
  for mech in xoauth2 oauthbearer; do
    in=(-s "$address" -u "$user" --auth "$mech")
    check "$mech-count" 0 "$(count_is "$mech")" "$(none)" -- "${in[@]}" -p "$short_token" -n
    check_modes "$mech" "${in[@]}" -p "$short_token"
    # Over 255 octets: "AUTH MECH", the continuation, then the response.
    check "$mech-long-token-from-file" 0 "$(whole_desc | want "$mech-long")" "$(none)" \
      -- "${in[@]}" --password-file "$work/token.txt"
    check "$mech-inactive-token" 1 "$(none)" "$refused" -- "${in[@]}" -p "expired-$short_token" -n
  done

  # The token the program fetches itself: the grant over HTTPS, then the
  # login with what it handed out.
  fetch=(-s "$address" -u "$user" --auth xoauth2 --cafile "$work/oauth/ca.pem"
    --oauth-token-url "https://127.0.0.1:$token_port/token" --oauth-client-id "$client_id"
    --oauth-scope "$scope")
  granted=$(endpoint_saw "grant ok")
  check fetched-token-headers 0 "$(headers_asc | want fetched-headers)" "$(none)" \
    -- "${fetch[@]}" --oauth-client-secret-file "$work/client-secret.txt" -h
  check fetched-token-sizes 0 "$(size_lines | want fetched-sizes)" "$(none)" \
    -- "${fetch[@]}" --oauth-client-secret-command "echo $client_secret" -m
  eventually fetched-token-granted-twice "the token endpoint granted no second token" \
    saw_more_than "grant ok" "$((granted + 1))"
  printf '[VELDIN]\nSERVER=%s\nUSER=%s\nAuth=OAuthBearer\nCAFile=%s\nOAuthTokenURL=%s\nOAuthClientId=%s\nOAuthClientSecretFile=%s\nOAuthScope=%s\nGetNumOnly=1\n' \
    "$address" "$user" "$work/oauth/ca.pem" "https://127.0.0.1:$token_port/token" \
    "$client_id" "$work/client-secret.txt" "$scope" >"$work/oauth.ini"
  check fetched-token-from-ini 0 "$(count_is fetched-ini)" "$(none)" -- -i "$work/oauth.ini"

  # A refused grant: the POP3 server never hears of the run.
  before=$(sessions)
  check wrong-client-secret 1 "$(none)" "$refused" \
    -- "${fetch[@]}" --oauth-client-secret "not-$client_secret" -n
  [ "$(sessions)" -eq "$before" ] && [ "$(endpoint_saw "grant refused: client")" -eq 1 ]
  verdict wrong-client-secret-reaches-no-server $? "$(($(sessions) - before)) sessions"

  # The trace of the whole chain shows neither the secret nor the token.
  local out=$work/out/traced.out err=$work/out/traced.err rc=0
  timeout 120 "$veldin" "${fetch[@]}" --oauth-client-secret-file "$work/client-secret.txt" \
    --verbose -n >"$out" 2>"$err" </dev/null || rc=$?
  [ "$rc" -eq 0 ] && cmp -s "$out" "$(count_is traced)" && grep -q '^> \*\*\*\*' "$err"
  verdict traced-chain $? "exit code $rc, standard error: $(cat "$err")"

  # The response as it goes on the wire, in base64.
  local response
  response=$(printf 'user=%s\001auth=Bearer %s\001\001' "$user" "$token" | base64 -w0)
  check_secret_kept traced-chain-secrets "$err" "$client_secret" "$token" "${response:0:40}"

  check fetched-token-delete-all 0 "$(whole_desc "$sep" | want fetched-delete)" "$(none)" \
    -- "${fetch[@]}" --oauth-client-secret-file "$work/client-secret.txt" -b "$sep" -d
  held=()
  check_maildir_count maildir-after-fetched-token-delete
}

case $group in
  read) read_group ;;
  oauth) oauth_group ;;
  ipv6) ipv6_group ;;
  delete) delete_group ;;
  login) login_group ;;
  tls) tls_group ;;
  uidl) uidl_group ;;
  pipelining) pipelining_group ;;
  *) echo "unknown group $group" >&2; exit 2 ;;
esac
fixture_summary
