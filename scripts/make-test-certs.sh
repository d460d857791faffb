#!/bin/bash
# Makes throw-away certificates for tests: a private CA (made once per
# folder) and a server certificate signed by it.
#
#   make-test-certs.sh DIR NAME SUBJECT_ALT_NAME
#
# DIR/ca.pem and DIR/ca.key: the CA, made when missing.
# DIR/NAME.pem and DIR/NAME.key: a server certificate whose subject
# alternative name is SUBJECT_ALT_NAME ("IP:127.0.0.1", "DNS:host.test").
# Nothing here is secret or lasting: keys are unencrypted, valid for 2 days.
set -euo pipefail
[ $# -eq 3 ] || { sed -n '5p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2; exit 2; }
dir=$1 name=$2 san=$3
command -v openssl >/dev/null || { echo "make-test-certs.sh: openssl is not installed" >&2; exit 1; }
mkdir -p "$dir"
cd "$dir"

# The CA key is RSA: Wine's certificate functions (the Windows build's
# tests) refuse an ECDSA signature whose r or s is shorter than the curve,
# about one certificate in a hundred.
if [ ! -f ca.pem ] || [ ! -f ca.key ]; then
  openssl req -x509 -newkey rsa:2048 -nodes \
    -keyout ca.key -out ca.pem -days 2 -subj "/CN=veldin test CA" \
    -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
fi

openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$name.key" -out "$name.csr" -subj "/CN=veldin test server" 2>/dev/null
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
  "$san" >"$name.ext"
openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
  -days 2 -out "$name.pem" -extfile "$name.ext" 2>/dev/null
rm -f "$name.csr" "$name.ext"
chmod 644 "$name.pem" ca.pem
