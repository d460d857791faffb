#!/bin/bash
# Installs the POP3 server used by the integration tests and the quick start
# (Debian packages dovecot-core and dovecot-pop3d), quietly and idempotently.
# The system-wide service is never started: the tests run their own instance
# with a generated configuration (see start-dovecot.sh). Must run as root.
set -euo pipefail

packages=(dovecot-core dovecot-pop3d)

installed() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || return 1
  done
  command -v dovecot >/dev/null || [ -x /usr/sbin/dovecot ]
}

if installed; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-dovecot.sh: must run as root to install ${packages[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

# A package index that does not know the packages yet (fresh machine) needs
# one update; otherwise skip the network round trip.
candidate_missing() {
  local p
  for p in "${packages[@]}"; do
    apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [^(]' || return 0
  done
  return 1
}
log=$(mktemp)
run_quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
}
if candidate_missing; then
  run_quietly apt-get update -q
fi

# Refuse every service start while the packages install; an existing guard
# (container images often ship one) is put back afterwards.
guard=/usr/sbin/policy-rc.d
saved=""
if [ -e "$guard" ] || [ -L "$guard" ]; then
  saved=$(mktemp /usr/sbin/policy-rc.d.saved.XXXXXX)
  cp -a "$guard" "$saved"
fi
restore_guard() {
  rm -f "$log"
  if [ -n "$saved" ]; then
    mv -f "$saved" "$guard"
  else
    rm -f "$guard"
  fi
}
trap restore_guard EXIT
printf '#!/bin/sh\nexit 101\n' >"$guard"
chmod 755 "$guard"

run_quietly apt-get install -y -q --no-install-recommends "${packages[@]}"

if ! installed; then
  echo "install-dovecot.sh: ${packages[*]} not installed" >&2
  exit 1
fi
