#!/bin/sh
# Runs a Windows program under Wine in the session set up by
# scripts/wine-env.sh. Wine converts the command line through the Unix
# locale, so the session's Shift JIS locale lets code page 932 bytes in
# arguments reach the program unchanged.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# Wine writes its own messages to the program's standard error, which the
# tests compare byte for byte. Every run logs harmless errors on some
# channels (no NTLM helper, say), so only the channels that report a start
# gone wrong are kept: "virtual" (the process's memory, such as a page Wine
# could not map) and "module" (the program or a library it needs could not
# be loaded). Such a line appears only when the program never ran, and then
# it shows in the failing test's output.
if [ -z "${WINEPREFIX:-}" ] || [ -z "${VELDIN_WINE_LOCPATH:-}" ]; then
  echo "wine-run.sh: no Wine session; run the command through scripts/wine-env.sh" >&2
  exit 125
fi
export WINEDEBUG=-all,err+virtual,err+module LOCPATH="$VELDIN_WINE_LOCPATH" LC_ALL=ja_JP.SJIS
exec wine "$@"
