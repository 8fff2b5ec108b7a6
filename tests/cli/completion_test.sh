#!/usr/bin/env bash
# The bash completion of quillet: commands, options and file names, and every command that
# quillet --help shows is completed.  Usage: completion_test.sh COMPLETION-FILE QUILLET
set -u
source "$1"
quillet=$(realpath "$2")
failures=0
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch plan.doc plan.doc.nef notes.txt -- -odd

# complete WORD... : what completing the last word offers, sorted, on one line
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  _quillet
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local want=$1; shift
  local got
  got=$(complete_words "$@")
  if [[ $got != "$want" ]]; then
    echo "FAIL: quillet ${*:2}: got [$got], want [$want]" >&2
    failures=$((failures + 1))
  fi
}

expect "decrypt decrypt-text" quillet dec
expect "--version" quillet --v
expect "-- --force --help --output --pass --quiet --verbose" quillet decrypt --
expect "--strong" quillet encrypt --st
expect "--check" quillet md5 --ch
expect "--strict" quillet md5 --st
expect "plan.doc plan.doc.nef" quillet decrypt plan
expect "plan.doc plan.doc.nef" quillet encrypt -p env:PW plan
expect "env: file:" quillet encrypt -p ""
expect "env:HOME" quillet encrypt --pass env:HOM
expect "aes blf" quillet encrypt-text --cipher ""
expect "" quillet encrypt-text plan
expect "split" quillet help spl
expect "-odd" quillet encrypt -p env:PW -- -

# Every command the help shows is completed.
for command in $("$quillet" --help | sed -n 's/^  quillet \([a-z][a-z0-9-]*\).*/\1/p' | sort -u); do
  if [[ " $(complete_words quillet "") " != *" $command "* ]]; then
    echo "FAIL: the command $command is not completed" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
