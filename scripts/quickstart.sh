#!/bin/bash
# From a fresh clone to real output in one command: installs what is missing,
# builds the program, starts a private POP3 server (Dovecot) on
# 127.0.0.1:110 holding the sample mailbox, and runs the program against it
# once in each mode (the count, every size, one header block, one whole
# message) and once with a wrong password. The server keeps running for more
# tries; stop it with
#   bash scripts/stop-dovecot.sh
#
# Run as root:
#   bash scripts/quickstart.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "quickstart.sh: run it as root: it installs packages and the server" >&2
  echo "listens on port 110. As root:  bash scripts/quickstart.sh" >&2
  exit 1
fi

address=127.0.0.1
user=veldin
password=veldin
. scripts/dovecot-common.sh
state=$VELDIN_DOVECOT_DEFAULT_STATE

echo "== installing what is missing (quiet)"
bash scripts/install-deps.sh
bash scripts/install-dovecot.sh

echo "== building"
cmake -S . -B build >/dev/null
cmake --build build --target veldin -j2 >/dev/null
veldin=$root/build/veldin

echo "== starting the POP3 server with the sample mailbox"
bash scripts/stop-dovecot.sh -d "$state"
rm -rf "$state/Maildir"
mkdir -p "$state"
bash scripts/make-sample-maildir.sh "$state/Maildir"
bash scripts/start-dovecot.sh -m "$state/Maildir" -a "$address" -u "$user" -p "$password" -d "$state"

# Shows a command line, then runs it; the program's output is CR LF text.
show() {
  echo
  echo "\$ build/veldin $*"
  "$veldin" "$@" || echo "(exit code $?)"
}
show -s "$address" -u "$user" -p "$password" -n
show -s "$address" -u "$user" -p "$password" -m
show -s "$address" -u "$user" -p "$password" -h -r 8
show -s "$address" -u "$user" -p "$password" -r 2

# Failure lines are code page 932 bytes; shown converted when the terminal
# expects UTF-8, so that they read as text.
echo
echo "\$ build/veldin -s $address -u $user -p wrong-password -n"
err=$(mktemp)
rc=0
"$veldin" -s "$address" -u "$user" -p wrong-password -n 2>"$err" || rc=$?
if [ "$(locale charmap 2>/dev/null)" = UTF-8 ] && iconv -f CP932 -t UTF-8 <"$err" >"$err.utf8" 2>/dev/null; then
  echo "(standard error, converted from code page 932 for this terminal:)"
  cat "$err.utf8"
else
  cat "$err"
fi
echo "(exit code $rc)"
rm -f "$err" "$err.utf8"

echo
echo "The server is still running on $address:$VELDIN_POP3_PORT (user $user, password $password)."
echo "Try more, e.g. every message, last first, with a separator line, into a"
echo "temporary folder, then its first lines:"
echo "  out=\$(mktemp -d)"
echo "  build/veldin -s $address -u $user -p $password -b ----- > \"\$out/mail.txt\""
echo "  head -n 30 \"\$out/mail.txt\""
echo "Stop it with:"
echo "  bash scripts/stop-dovecot.sh"
