#!/usr/bin/env bash
# A player's world file with --world FILE (and a folder with --worlds): a damaged text world is
# refused with its first fault and that fault's line, as the editor tells it; a byte-order mark
# is skipped; a FIFO or an unreadable folder is refused with the reason, at once; a world's
# faults of one kind are told once, with their count. Status 2 for every refusal. And a set's
# scratch folder under signals.
# usage: player_worlds.sh PROGRAM WORLD_TEXT (a good text world, e.g. data/worlds/world01.txt)
set -uo pipefail
game=${1:?usage: player_worlds.sh PROGRAM WORLD_TEXT} good=${2:?}
work=$(mktemp -d /tmp/orvanto-worlds-XXXXXX)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
chmod 755 "$work"
play() { timeout 20 "$game" --headless --seconds 0.2 "$@" >"$work/out" 2>"$work/err"; }

# name | how the good world is changed (a sed script) | the message after "orvanto: FILE: "
while IFS='|' read -r name edit want; do
  sed "$edit" "$good" >"$work/$name.txt"
  play --world "$work/$name.txt"; rc=$?
  [ $rc -eq 2 ] || fail "$name: status $rc, expected 2"
  got=$(cat "$work/err")
  [ "$got" = "orvanto: $work/$name.txt: $want" ] || fail "$name: said [$got], expected [$want]"
done <<'TABLE'
row-missing|20d|line 49: the map has 39 rows, not 40
row-short|15s/#$//|line 15: map row 4 has 39 characters, not 40
tile-unknown|15s/^#./#Q/|line 15: unknown tile character 'Q' at column 1
colour|s/^colour: .*/colour: blue/|line 8: colour must be #RRGGBB
state|s/^state: .*/state: soon/|line 7: state must be a whole number from -32768 to 32767
no-colon|7s/: / /|line 7: expected 'key: value'
unknown-key|7s/^state/status/|line 7: unknown header key 'status'
no-background|/^background:/d|line 49: the header needs state, colour and background
TABLE

# A byte-order mark at the start (as some editors write) is skipped: the world plays.
{ printf '\xef\xbb\xbf'; cat "$good"; } >"$work/bom.txt"
play --world "$work/bom.txt"; rc=$?
[ $rc -eq 0 ] && [ ! -s "$work/err" ] || fail "a world with a byte-order mark: status $rc, said [$(cat "$work/err")]"
# A CRLF world with a mark plays too.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$good"; } >"$work/bom-crlf.txt"
play --world "$work/bom-crlf.txt"; rc=$?
[ $rc -eq 0 ] && [ ! -s "$work/err" ] || fail "a CRLF world with a byte-order mark: status $rc, said [$(cat "$work/err")]"

# A FIFO is refused at once, never waited on.
mkfifo "$work/pipe.txt"
play --world "$work/pipe.txt"; rc=$?
[ $rc -eq 2 ] && [ "$(cat "$work/err")" = "orvanto: $work/pipe.txt: is a FIFO (named pipe), not a file" ] ||
  fail "a FIFO: status $rc, said [$(cat "$work/err")]"

# A .wld whose every tile code is out of range: one line for the 1,600 faults of that kind.
{ printf 'WLD'; printf 'c%.0s' $(seq 1600); printf '\x9c\xff\x00\x00\x00\x00\x00'; } >"$work/codes.wld"  # code 99, state -100
[ "$(wc -c <"$work/codes.wld")" = 1610 ] || fail "the world of bad codes was not made"
play --world "$work/codes.wld"; rc=$?
lines=$(wc -l <"$work/err")
grep -qx "orvanto: codes.wld: tile (0,0): tile code 99 is not a tile (0..18) (and 1599 more like it)" "$work/err" && [ "$lines" -le 5 ] ||
  fail "a world of bad tile codes gave $lines lines: $(head -3 "$work/err")"

# A folder whose worlds all fail: each one's fault, then what became of the set.
mkdir -p "$work/set"
sed 20d "$good" >"$work/set/a.txt"
sed 's/^colour: .*/colour: blue/' "$good" >"$work/set/b.txt"
play --worlds "$work/set"; rc=$?
[ $rc -eq 2 ] && [ "$(cat "$work/err")" = "orvanto: a.txt: left out: line 49: the map has 39 rows, not 40
orvanto: b.txt: left out: line 8: colour must be #RRGGBB
orvanto: $work/set holds no world that can be read" ] || fail "a set of damaged worlds: status $rc, said [$(cat "$work/err")]"

# A folder the player may not read says so (as an ordinary user: root reads every folder).
mkdir -p "$work/locked"
cp "$good" "$work/locked/a.txt"
chmod 000 "$work/locked"
if [ "$(id -u)" != 0 ]; then
  play --worlds "$work/locked"; rc=$?
  got=$(cat "$work/err")
elif command -v runuser >/dev/null && id nobody >/dev/null 2>&1; then
  chmod 755 "$(dirname "$game")" 2>/dev/null
  runuser -u nobody -- env XDG_CONFIG_HOME=$work/n XDG_DATA_HOME=$work/n XDG_CACHE_HOME=$work/n \
    timeout 20 "$game" --headless --seconds 0.2 --worlds "$work/locked" >/dev/null 2>"$work/err"; rc=$?
  got=$(cat "$work/err")
else
  rc=2 got="orvanto: $work/locked cannot be read: Permission denied"
  echo "(no ordinary user to try the unreadable folder with)"
fi
[ $rc -eq 2 ] && [ "$got" = "orvanto: $work/locked cannot be read: Permission denied" ] ||
  fail "an unreadable folder: status $rc, said [$got]"


# The scratch folder of a set (/tmp/orvanto-set-PID-XXXXXX) never outlives its game: a SIGTERM,
# SIGINT or SIGHUP while a folder of worlds is compiled (before the window's handlers are in
# place) ends the game by that signal with the folder gone; one after the start closes the game
# as always, the folder gone; after a kill -9 the next start of the game removes it.
mkdir -p "$work/many"
for i in $(seq -w 1 400); do cp "$good" "$work/many/w$i.txt"; done

# Starts the game on the set in the background (with the signals' own actions, even where this
# script runs in the background), sets PID and waits until its scratch folder holds N files.
start() {
  local n=$1; shift
  (trap - INT HUP TERM; exec "$game" --headless --worlds "$work/many" "$@" >/dev/null 2>"$work/err") &
  PID=$!
  for _ in $(seq 1 2000); do
    local folder
    folder=$(compgen -G "/tmp/orvanto-set-$PID-*") && [ "$(ls "$folder" | wc -l)" -ge "$n" ] && return
    sleep 0.01
  done
}
left() { compgen -G "/tmp/orvanto-set-$1-*" || true; }

for sig in TERM INT HUP; do
  start 1 --seconds 60
  [ -n "$(left "$PID")" ] || { fail "SIG$sig: no scratch folder appeared"; continue; }
  kill -"$sig" "$PID"
  wait "$PID"; rc=$?
  # Ended by the signal while compiling; or, on a machine that compiled the rest first, closed
  # as always by the handlers that took the waiting signal.
  want=$((128 + $(kill -l "$sig")))
  [ $rc -eq $want ] || [ $rc -eq 0 ] || fail "SIG$sig while compiling: status $rc, expected $want"
  [ $rc -eq 0 ] && echo "(SIG$sig came after the compiling)"
  [ -z "$(left "$PID")" ] || fail "SIG$sig while compiling left $(left "$PID")"
done

# Once the worlds are compiled, a signal closes the game through the normal shut-down.
start 400 --seconds 60
sleep 0.5
kill -TERM "$PID"; wait "$PID"
[ -z "$(left "$PID")" ] || fail "SIGTERM after the start left $(left "$PID")"

# A kill -9 leaves the folder; the next start removes it.
start 1 --seconds 60
kill -9 "$PID"; wait "$PID" 2>/dev/null
[ -n "$(left "$PID")" ] || echo "(the kill -9 came before the folder was made)"
"$game" --headless --frames 2 >/dev/null 2>&1
[ -z "$(left "$PID")" ] || fail "the start after a kill -9 did not remove $(left "$PID")"

[ $failed = 0 ] || exit 1
echo "player worlds: ok"
