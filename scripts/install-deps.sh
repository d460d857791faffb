#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, quietly and
# only when missing. Run as root (or through sudo).
#   scripts/install-deps.sh            the Linux build
#   scripts/install-deps.sh --windows  also the cross build of veldin.exe
#                                      and Wine to test it
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# clang and its run-time library build the libFuzzer targets (scripts/fuzz.sh);
# curl and GNU time are the peer and the meter of bench/compare.py and
# bench/tls_bench.sh. libssl-dev: encrypted sessions; ca-certificates: the
# system's trust store; openssl: throw-away test certificates; dpkg-dev,
# lintian and man-db: the package and man page checks; nlohmann-json3-dev:
# reading what token endpoints answer (header-only, also for the cross build);
# python3: the local OAuth endpoints of the integration tests.
packages=(cmake g++ make googletest libgtest-dev libgmock-dev clang libclang-rt-14-dev curl time
  libssl-dev ca-certificates openssl dpkg-dev lintian man-db nlohmann-json3-dev python3)
if [ "${1:-}" = "--windows" ]; then
  # googletest (above) holds the sources the cross build compiles; locales
  # holds the definitions the Wine session's Shift JIS locale is built from;
  # Wine's Schannel does its TLS with GnuTLS, loaded only when used. Without
  # the preloader, wine64's randomised heap now and then covers the fixed
  # address of Wine's shared user-data page and a start fails before the
  # program runs (exit code 1, "failed to map the shared user data").
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 wine64-preloader locales libgnutls30)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The real POP3 server the integration tests run against.
if [ -f scripts/install-dovecot.sh ]; then
  $SUDO bash scripts/install-dovecot.sh
fi
