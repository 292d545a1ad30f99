#!/usr/bin/env bash
# The command line as a Linux program's: --version prints the name and the project's version,
# --help the usage on stdout; a bad option prints the usage on stderr with status 2; a replay
# that cannot be opened says why.
set -uo pipefail
game=${1:?usage: command_line.sh PROGRAM VERSION}
version=${2:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$game" --version 2>"$work/err"); rc=$?
[ $rc -eq 0 ] && [ "$out" = "orvanto $version" ] && [ ! -s "$work/err" ] || fail "--version gave [$out] with status $rc"

out=$("$game" --help 2>"$work/err"); rc=$?
[ $rc -eq 0 ] && [[ "$out" == usage:* ]] && [ ! -s "$work/err" ] || fail "--help gave status $rc"

# Unknown options, a missing value, values out of range.
for args in "--bogus" "--world" "--world 0" "--world x" "--hero 2" "--seconds -1" "--replay"; do
  # shellcheck disable=SC2086
  out=$("$game" $args 2>"$work/err"); rc=$?
  [ $rc -eq 2 ] || fail "'$args' ended with status $rc, expected 2"
  [ -z "$out" ] || fail "'$args' wrote to stdout: $out"
  grep -q '^usage: orvanto' "$work/err" || fail "'$args' printed no usage on stderr"
done

# A replay that is missing, or a folder: the reason, not a claim about the file's contents.
for what in "$work/none.rep:No such file or directory" "$work:Is a directory"; do
  path=${what%%:*} reason=${what#*:}
  for opt in --replay --timedemo; do
    "$game" "$opt" "$path" >/dev/null 2>"$work/err"; rc=$?
    [ $rc -eq 2 ] || fail "$opt $path ended with status $rc"
    grep -qx "orvanto: cannot open $path: $reason" "$work/err" || fail "$opt $path said: $(cat "$work/err")"
  done
done
echo "command line: ok"
