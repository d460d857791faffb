#!/usr/bin/env bash
# The Windows pass: cross-builds veldin.exe and the portable unit tests in
# build-windows/ and runs those tests under Wine; then runs the Linux
# build's end-to-end and integration tests a second time, against
# veldin.exe under Wine (through its launcher build-windows/wine/veldin.exe).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "test-windows.sh: $*" >&2
  exit 1
}

bash scripts/install-deps.sh --windows
cmake --preset windows >/dev/null ||
  fail "the Windows build cannot be configured (reason above)"
cmake --build build-windows -j2 --target veldin ||
  fail "veldin.exe does not build (errors above)"
cmake --build build-windows -j2
# The tests that drive the program are Linux programs.
cmake -S . -B build >/dev/null
cmake --build build -j2

. scripts/wine-env.sh
trap wine_session_stop EXIT
wine_session_start || fail "no Wine session"
export VELDIN_REQUIRE_DOVECOT=1
status=0
ctest --test-dir build-windows --output-on-failure --timeout 600 || status=1
VELDIN_PROGRAM=$PWD/build-windows/wine/veldin.exe \
  ctest --test-dir build --output-on-failure -j2 --timeout 600 -L 'e2e|integration' ||
  status=1
exit "$status"
