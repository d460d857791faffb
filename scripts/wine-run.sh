#!/bin/sh
# Runs a Windows program under Wine in the session set up by
# scripts/wine-env.sh. Wine converts the command line through the Unix
# locale, so the session's Shift JIS locale lets code page 932 bytes in
# arguments reach the program unchanged.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
if [ -z "${WINEPREFIX:-}" ] || [ -z "${VELDIN_WINE_LOCPATH:-}" ]; then
  echo "wine-run.sh: no Wine session; run the command through scripts/wine-env.sh" >&2
  exit 125
fi
export WINEDEBUG=-all LOCPATH="$VELDIN_WINE_LOCPATH" LC_ALL=ja_JP.SJIS
exec wine "$@"
