#!/bin/bash
# The certificates of test_net_tls_schannel, made afresh in DIR:
# ca.pem signs name, wild and ip; other/ holds a second CA and a
# certificate of its own; both.pem holds both CAs.
#   certs.sh DIR
set -euo pipefail
dir=$1
make=$(dirname "${BASH_SOURCE[0]}")/../../../scripts/make-test-certs.sh
rm -rf "$dir"
bash "$make" "$dir" name DNS:pop.veldin.test
bash "$make" "$dir" wild 'DNS:*.veldin.test'
bash "$make" "$dir" ip IP:127.0.0.7
bash "$make" "$dir/other" name DNS:pop.veldin.test
cat "$dir/ca.pem" "$dir/other/ca.pem" >"$dir/both.pem"
