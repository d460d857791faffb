#!/bin/bash
# Writes a sample Maildir whose messages exercise what a POP3 client must get
# right: dot-stuffed lines, empty bodies and empty last lines, a message that
# is only a header block, a very long line, 8-bit and code page 932 bytes,
# encoded and folded headers. Files use LF line ends only (the server sends
# CR LF). The output is the same bytes on every run: fixed names, fixed
# contents, no clock or randomness.
#
#   make-sample-maildir.sh MAILDIR
#
# MAILDIR must not exist yet or be empty. Messages go to MAILDIR/new, named so
# that the server numbers them in the order written here (1, 2, ...).
set -euo pipefail
export LC_ALL=C

if [ $# -ne 1 ]; then
  echo "usage: make-sample-maildir.sh MAILDIR" >&2
  exit 2
fi
maildir=$1
if [ -e "$maildir" ] && [ -n "$(ls -A "$maildir")" ]; then
  echo "make-sample-maildir.sh: $maildir exists and is not empty" >&2
  exit 1
fi
mkdir -p "$maildir/cur" "$maildir/new" "$maildir/tmp"

serial=0
file=""
# Names the next message file. The server numbers new mail in the order of
# the time stamp at the start of the name, so the stamps rise.
next_message() {
  serial=$((serial + 1))
  file="$maildir/new/$((1700000000 + serial)).M${serial}P1.sample"
}

# Common header block; $1 is the Subject value, $2 the date's day.
headers() {
  printf 'Return-Path: <sender@example.test>\n'
  printf 'Date: Mon, %d Jan 2024 10:00:00 +0900\n' "$2"
  printf 'From: Sender <sender@example.test>\n'
  printf 'To: receiver@example.test\n'
  printf 'Subject: %s\n' "$1"
  printf 'Message-ID: <sample-%d@example.test>\n' "$serial"
  printf 'MIME-Version: 1.0\n'
}

# 1: an ordinary short message.
next_message
{
  headers "Plain message" 1
  printf 'Content-Type: text/plain; charset=US-ASCII\n\n'
  printf 'Hello,\n\nthis is the first sample message.\nRegards\n'
} >"$file"

# 2: lines the server must dot-stuff, ending with a line that is only ".".
next_message
{
  headers "Dot lines" 2
  printf 'Content-Type: text/plain; charset=US-ASCII\n\n'
  printf 'next line is a single dot\n'
  printf '.\n'
  printf '..\n'
  printf '...\n'
  printf '.leading dot\n'
  printf '..two leading dots\n'
  printf ' .space then dot\n'
  printf '. dot then space\n'
  printf 'a dot at the end.\n'
  printf '.\n'
} >"$file"

# 3: an empty body: the header block, its empty line, nothing after.
next_message
{
  headers "Empty body" 3
  printf '\n'
} >"$file"

# 4: only a header block: no empty line after it and no body, as
# notifications often are. The server's answer to "TOP n 0" then ends with
# "." right after the header lines.
next_message
{
  headers "Header only" 4
} >"$file"

# 5: the last line of the body is empty.
next_message
{
  headers "Empty last line" 5
  printf 'Content-Type: text/plain; charset=US-ASCII\n\n'
  printf 'the line after this one is empty\n'
  printf '\n'
} >"$file"

# 6: one line of 140000 bytes (numbered so that a lost or doubled piece
# shows), between two short lines.
next_message
{
  headers "Long line" 6
  printf 'Content-Type: text/plain; charset=US-ASCII\n\n'
  printf 'before the long line\n'
  seq -f '%07g' 1 20000 | tr -d '\n'
  printf '\n'
  printf 'after the long line\n'
} >"$file"

# 7: 8-bit bytes: every byte value except NUL, CR and LF, in one header
# and in the body, plus a lone CR inside a line.
next_message
{
  headers "8-bit bytes" 7
  printf 'Content-Type: application/octet-stream\n'
  printf 'X-Raw: \xa0\xb1\xc2\xd3\xe4\xf5\xff\n\n'
  for ((b = 1; b < 256; b++)); do
    if ((b != 10 && b != 13)); then
      printf "\\x$(printf '%02x' "$b")"
    fi
    if ((b % 32 == 31)); then printf '\n'; fi
  done
  printf '\n'
  printf 'a lone CR\rinside a line\n'
  printf '\xff\xfe.\xff\n'
} >"$file"

# 8: a code page 932 (Shift_JIS) body, with trail bytes 0x5C among them.
next_message
{
  headers "Shift_JIS body" 8
  printf 'Content-Type: text/plain; charset=Shift_JIS\n'
  printf 'Content-Transfer-Encoding: 8bit\n\n'
  # 日本語のメール本文です。
  printf '\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x81\x81\x5b\x83\x8b\x96\x7b\x95\xb6\x82\xc5\x82\xb7\x81\x42\n'
  # 表示テスト：ソフト能力、十分予定。
  printf '\x95\x5c\x8e\xa6\x83\x65\x83\x58\x83\x67\x81\x46\x83\x5c\x83\x74\x83\x67\x94\x5c\x97\xcd\x81\x41\x8f\x5c\x95\xaa\x97\x5c\x92\xe8\x81\x42\n'
  # 改行コードはLFのみ（サーバがCRLFで送る）。
  printf '\x89\xfc\x8d\x73\x83\x52\x81\x5b\x83\x68\x82\xcd\x4c\x46\x82\xcc\x82\xdd\x81\x69\x83\x54\x81\x5b\x83\x6f\x82\xaa\x43\x52\x4c\x46\x82\xc5\x91\x97\x82\xe9\x81\x6a\x81\x42\n'
} >"$file"

# 9: a B-encoded ISO-2022-JP Subject (日本語の件名) and folded headers,
# one continued with a space, one with a TAB.
next_message
{
  printf 'Return-Path: <sender@example.test>\n'
  printf 'Date: Mon, 9 Jan 2024 10:00:00 +0900\n'
  printf 'From: "Sender, Sample" <sender@example.test>\n'
  printf 'To: receiver@example.test,\n'
  printf '\t"Second, Receiver" <second@example.test>\n'
  printf 'Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsJE43b0w+GyhC?=\n'
  printf 'X-Folded: =?ISO-2022-JP?B?GyRCQF4kakpWJDclWCVDJUAbKEI=?=\n'
  printf ' second part of a folded header\n'
  printf 'Message-ID: <sample-%d@example.test>\n' "$serial"
  printf 'MIME-Version: 1.0\n'
  printf 'Content-Type: text/plain; charset=ISO-2022-JP\n\n'
  printf 'The Subject of this message is encoded.\n'
} >"$file"

# 10: a short last message, so that the counts differ from message 9's.
next_message
{
  headers "Last" 10
  printf 'Content-Type: text/plain; charset=US-ASCII\n\n'
  printf 'the end\n'
} >"$file"
