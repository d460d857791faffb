#!/bin/bash
# The bash completion: its switch list is the one `veldin --help` shows,
# with the same kinds of value, and completing walks the words as the
# program reads them.
#
#   completion_test.sh COMPLETION_FILE PROGRAM
set -uo pipefail
export LC_ALL=C.UTF-8
completion=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passes=0
failures=0
verdict() { # verdict NAME STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then
    passes=$((passes + 1))
    echo "ok   $1"
  else
    failures=$((failures + 1))
    echo "FAIL $1 ${3:-}"
  fi
}

# An option line of the help text is two blanks, the switch, and when it
# takes a value one blank and a word in capitals: FILE for a file name.
help_switches() {
  "$program" --help | tr -d '\r' |
    sed -nE 's/^  (-[-a-z0-9]+)( ([A-Z]+))?( .*)?$/\1 \3/p' |
    while read -r name value; do
      case $value in
        "") echo "$name -" ;;
        FILE) echo "$name file" ;;
        *) echo "$name value" ;;
      esac
    done | sort
}

. "$completion"
listed=$(printf '%s\n' "${_veldin_switches[@]}" | sort)
shown=$(help_switches)
[ -n "$shown" ] && [ "$listed" = "$shown" ]
verdict list-matches-the-help-text $? \
  "only in the completion file: $(comm -23 <(echo "$listed") <(echo "$shown") | paste -sd,);\
 only in --help: $(comm -13 <(echo "$listed") <(echo "$shown") | paste -sd,)"

# complete WORD... : what completing the last word offers, one a line, sorted.
complete_words() {
  COMP_WORDS=(veldin "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _veldin
  [ "${#COMPREPLY[@]}" -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}

cd "$work" && touch a.ini b.pem
all_names=$(printf '%s\n' "${_veldin_switches[@]%% *}" | sort)
# name|words, blank-separated, the last one being completed|what is offered
# (lines joined by blanks)
cases=(
  "long-option-by-prefix|--caf|--cafile"
  "after-a-flag|--starttls --vers|--version"
  "every-switch-for-a-dash|-|$(echo $all_names)"
  "file-for-ini|-i a|a.ini"
  "file-for-ini-by-first-two-characters|-ifile b|b.pem"
  "file-for-cafile|--cafile |a.ini b.pem"
  "nothing-for-a-server|-s a|"
  "nothing-for-a-port-even-if-it-looks-like-a-switch|--port --c|"
  "a-value-is-never-a-switch|-p -i a|"
  "a-switch-taken-as-a-value-leaves-the-next-word-free|-p --cafile --caf|--cafile"
  "nothing-for-a-plain-word|a|"
  "long-option-only-as-a-whole-word|--cafilex a|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name words expected <<<"$entry"
  read -ra argv <<<"$words"
  [[ $words == *" " ]] && argv+=("")
  got=$(complete_words "${argv[@]}" | tr '\n' ' ')
  [ "${got% }" = "$expected" ]
  verdict "$name" $? "offered '${got% }', expected '$expected'"
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
