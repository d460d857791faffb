#!/usr/bin/env bash
# A private Wine session for running the Windows build: a temporary prefix
# with its own persistent wineserver, booted once, and a Shift JIS locale
# for scripts/wine-run.sh. Everything goes when the session ends.
#
#   scripts/wine-env.sh COMMAND [ARGS...]   runs COMMAND inside a session
#   . scripts/wine-env.sh; wine_session_start; ...; wine_session_stop
#
# Wine's helper processes inherit the descriptors of whoever starts them
# and can keep a pipe open long after: the server and the boot write to
# files in the session folder, never to the caller's output.

wine_session_start() {
  VELDIN_WINE_SESSION=$(mktemp -d /tmp/veldin-wine.XXXXXX)
  export VELDIN_WINE_SESSION
  export WINEPREFIX=$VELDIN_WINE_SESSION/prefix
  export VELDIN_WINE_LOCPATH=$VELDIN_WINE_SESSION/locale
  export WINEDEBUG=-all
  mkdir -p "$WINEPREFIX" "$VELDIN_WINE_LOCPATH"
  wine_make_locale || return 1
  # The server must find the prefix folder, or it exits and every program
  # start boots a new one.
  wineserver -p </dev/null >"$VELDIN_WINE_SESSION/wineserver.log" 2>&1
  if ! wineboot -i </dev/null >"$VELDIN_WINE_SESSION/wineboot.out" \
    2>"$VELDIN_WINE_SESSION/wineboot.err"; then
    echo "wine-env.sh: wineboot failed:" >&2
    tail -n 20 "$VELDIN_WINE_SESSION/wineboot.err" >&2
    return 1
  fi
}

# Wine 8 does not know the code set name SHIFT_JIS but knows SJIS: the
# locale is built from a copy of the charmap under that name.
wine_make_locale() {
  local charmap=$VELDIN_WINE_SESSION/SJIS
  zcat /usr/share/i18n/charmaps/SHIFT_JIS.gz |
    sed 's/^<code_set_name> .*/<code_set_name> SJIS/' >"$charmap"
  if ! localedef -c --no-warnings=ascii -i ja_JP -f "$charmap" \
    "$VELDIN_WINE_LOCPATH/ja_JP.SJIS" >"$VELDIN_WINE_SESSION/localedef.log" 2>&1; then
    echo "wine-env.sh: localedef failed:" >&2
    cat "$VELDIN_WINE_SESSION/localedef.log" >&2
    return 1
  fi
}

wine_session_stop() {
  [ -n "${VELDIN_WINE_SESSION:-}" ] && [ -d "$VELDIN_WINE_SESSION" ] || return 0
  # Ends this prefix's server and every program still running in it.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  rm -rf "$VELDIN_WINE_SESSION"
  unset VELDIN_WINE_SESSION
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
  fi
  trap wine_session_stop EXIT
  trap 'exit 130' INT TERM
  wine_session_start || exit 1
  "$@"
  exit $?
fi
