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
for args in "--bogus" "--world" "--hero 2" "--seconds -1" "--frames 0" "--frames 2.5" "--replay" "--speed" "--speed 50" "--speed 75.5" \
  "--scale" "--scale 9" "--scale 0" "--scale Fill"; do
  # shellcheck disable=SC2086
  out=$("$game" $args 2>"$work/err"); rc=$?
  [ $rc -eq 2 ] || fail "'$args' ended with status $rc, expected 2"
  [ -z "$out" ] || fail "'$args' wrote to stdout: $out"
  grep -q '^usage: orvanto' "$work/err" || fail "'$args' printed no usage on stderr"
done

# A world the game does not have: status 2 and the range, before any window.
for what in "0:" "19:" "99:" "-1:" "2.5:" "x: or a world file"; do
  n=${what%%:*} tail=${what#*:}
  out=$("$game" --headless --world "$n" --seconds 0.5 2>"$work/err"); rc=$?
  [ $rc -eq 2 ] || fail "--world $n ended with status $rc, expected 2"
  grep -qx -- "orvanto: --world: $n is not a world; 1 to 18$tail" "$work/err" || fail "--world $n said: $(cat "$work/err")"
done
for n in 0 19; do
  "$game" --headless --edit "$n" --seconds 0.5 >/dev/null 2>"$work/err"; rc=$?
  [ $rc -eq 2 ] && grep -qx -- "orvanto: --edit: $n is not a world; 1 to 18" "$work/err" || fail "--edit $n: status $rc, said $(cat "$work/err")"
done
out=$("$game" --help); grep -q -- '--world N      start world N (1..18)' <<<"$out" || fail "--help no longer gives the worlds' range"

# A replay that is missing, a folder, a FIFO, a device or a link to nothing: the reason, at
# once (a FIFO is never waited on), not a claim about the file's contents.
mkfifo "$work/pipe.rep"
ln -s "$work/gone.rep" "$work/dangling.rep"
for what in "$work/none.rep:No such file or directory" "$work:is a folder, not a file" \
  "$work/pipe.rep:is a FIFO (named pipe), not a file" "/dev/null:is a device, not a file" \
  "$work/dangling.rep:is a link to nothing"; do
  path=${what%%:*} reason=${what#*:}
  for opt in --replay --timedemo; do
    timeout 20 "$game" "$opt" "$path" >/dev/null 2>"$work/err"; rc=$?
    [ $rc -eq 2 ] || fail "$opt $path ended with status $rc"
    grep -qx "orvanto: cannot open $path: $reason" "$work/err" || fail "$opt $path said: $(cat "$work/err")"
  done
done
# A player's world file or folder of worlds that is not there: the reason, before any window.
for args in "--world $work/none.txt" "--worlds $work/none"; do
  # shellcheck disable=SC2086
  "$game" $args >/dev/null 2>"$work/err"; rc=$?
  [ $rc -eq 2 ] || fail "'$args' ended with status $rc"
  grep -qx "orvanto: ${args#* } is neither a world file nor a folder of worlds" "$work/err" || fail "'$args' said: $(cat "$work/err")"
done

# A damaged settings file, or one value in it that does not read: the defaults and exactly one
# line on stderr, and the game plays.
mkdir -p "$work/config/orvanto"
for content in 'bind.left = Left\nnot a setting\n' 'bind.fire = Space, Nonsense\n' 'speed = 55\n' 'speed = fast\n'; do
  printf "$content" >"$work/config/orvanto/settings.conf"
  XDG_CONFIG_HOME=$work/config "$game" --headless --world 1 --seconds 0.5 >/dev/null 2>"$work/err"; rc=$?
  [ $rc -eq 0 ] || fail "a settings file holding '$content' ended the game with status $rc"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "a settings file holding '$content' gave: $(cat "$work/err")"
done
echo "command line: ok"
