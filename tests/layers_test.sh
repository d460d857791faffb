#!/usr/bin/env bash
# The layering check itself: it must pass a tree whose includes run down the
# layers and fail, naming the file, each include that runs the wrong way.
#   layers_test.sh SCRIPTS_DIR
set -uo pipefail
check="$1/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

make_tree() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree"/{core,net/tls,message,pop3,app}
  printf '#include "core/text.h"\n#include <string>\n' >"$tree/net/tls/engine.cpp"
  printf '#include "net/a.h"\n#include "message/m.h"\n' >"$tree/pop3/pop3.cpp"
  printf '#include "pop3/pop3.h"\n#include "app/run.h"\n' >"$tree/app/main.cpp"
}

expect() {  # NAME WANT_STATUS WANT_TEXT
  local out status
  out=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [ "$status" -ne "$2" ] || ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL $1: status $status, output:" >&2
    echo "$out" >&2
    failed=1
  fi
}

make_tree
expect clean-tree 0 "every include follows the layers"

make_tree
printf '#include "pop3/pop3.h"\n' >>"$tree/net/tls/engine.cpp"
expect net-includes-pop3 1 "net/tls/engine.cpp:3: net/ must not include pop3/"

make_tree
printf '  #  include "app/run.h"\n' >"$tree/message/m.cpp"
expect message-includes-app-indented 1 "message/m.cpp:1: message/ must not include app/"

make_tree
printf '#include "net/socket_handle.h"\n' >"$tree/core/x.h"
expect core-includes-net 1 "core/x.h:1: core/ must not include net/"

make_tree
printf '#include "tests/support/fake.h"\n' >"$tree/pop3/p.cpp"
expect product-includes-tests 1 "pop3/p.cpp:1: pop3/ must not include tests/"

exit "$failed"
