#!/bin/bash
# The sample Maildir must hold what the tests against the real server rely
# on, and be the same bytes on every run.
#
#   sample_maildir_test.sh SCRIPTS_DIR
set -uo pipefail
export LC_ALL=C
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$scripts/make-sample-maildir.sh" "$work/a" || exit 1
bash "$scripts/make-sample-maildir.sh" "$work/b" || exit 1
files=("$work"/a/new/*)

passes=0
failures=0
verdict() { # verdict NAME STATUS
  if [ "$2" -eq 0 ]; then
    passes=$((passes + 1))
    echo "ok   $1"
  else
    failures=$((failures + 1))
    echo "FAIL $1"
  fi
}

# some_message NAME COMMAND...: COMMAND (given a file as last argument) holds
# for at least one message.
some_message() {
  local name=$1 f
  shift
  for f in "${files[@]}"; do
    if "$@" "$f"; then
      verdict "$name" 0
      return
    fi
  done
  verdict "$name" 1
}
every_message() {
  local name=$1 f
  shift
  for f in "${files[@]}"; do
    if ! "$@" "$f"; then
      echo "  $name: not so in $(basename "$f")"
      verdict "$name" 1
      return
    fi
  done
  verdict "$name" 0
}

body() { sed '1,/^$/d' "$1"; }
head_block() { sed '/^$/q' "$1"; }
body_has() { body "$2" | grep -qE -- "$1"; }
body_has_bytes() { body "$2" | grep -qP -- "$1"; }
header_has() { head_block "$2" | grep -qiE -- "$1"; }
empty_body() { grep -qx '' "$1" && [ -z "$(body "$1")" ]; }
empty_last_line() { [ -n "$(body "$1")" ] && [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\n\n' ]; }
longest_body_line_over() { [ "$(body "$2" | awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }')" -gt "$1" ]; }
ends_with_lf() { [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ]; }
no_crlf() { ! grep -q $'\r$' "$1"; }
last_line_is_dot() { [ "$(tail -n 1 "$1")" = . ]; }
header_has_bytes() { head_block "$2" | grep -qP -- "$1"; }
shift_jis_body() { header_has 'charset=Shift_JIS' "$1" && body_has_bytes '[\x81-\x9f\xe0-\xfc]\x5c' "$1"; }
has_header_end() { grep -qx '' "$1"; }
header_only() { ! has_header_end "$1" && head -n 1 "$1" | grep -q '^[A-Za-z-]*: '; }

[ "${#files[@]}" -ge 2 ]
verdict "several messages" $?
diff -r "$work/a" "$work/b" >/dev/null
verdict "same bytes on every run" $?
some_message "a body line beginning with one dot" body_has '^\.[^.]'
some_message "a body line beginning with two dots" body_has '^\.\.'
some_message "a body line that is only a dot" body_has '^\.$'
some_message "a message whose last line is only a dot" last_line_is_dot
some_message "an empty body" empty_body
some_message "an empty last line" empty_last_line
some_message "a line over 100 KB" longest_body_line_over 102400
some_message "8-bit bytes in a body" body_has_bytes '[\x80-\xff]'
some_message "8-bit bytes in a header" header_has_bytes '[\x80-\xff]'
some_message "a Shift_JIS body with a 0x5C trail byte" shift_jis_body
some_message "a B-encoded ISO-2022-JP Subject" header_has '^Subject: =\?ISO-2022-JP\?B\?'
some_message "a header folded with a space" header_has '^ [^ ]'
some_message "a header folded with a TAB" header_has $'^\t'
every_message "LF line ends only on disk" no_crlf
every_message "last line ended" ends_with_lf
some_message "a header block ended by an empty line" has_header_end
some_message "only a header block, no empty line after it" header_only

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
