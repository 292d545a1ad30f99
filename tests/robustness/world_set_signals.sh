#!/usr/bin/env bash
# The scratch folder of a set (/tmp/orvanto-set-PID-XXXXXX) never outlives its game: a SIGTERM,
# SIGINT or SIGHUP while a folder of worlds is compiled (before the window's handlers are in
# place) ends the game by that signal with the folder gone; one after the start closes the game
# as always, the folder gone; after a kill -9 the next start of the game removes it.
# usage: world_set_signals.sh PROGRAM WORLD_TEXT
set -uo pipefail
game=${1:?usage: world_set_signals.sh PROGRAM WORLD_TEXT} good=${2:?}
work=$(mktemp -d /tmp/orvanto-signals-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$work/set"
for i in $(seq -w 1 400); do cp "$good" "$work/set/w$i.txt"; done

# Starts the game on the set in the background (with the signals' own actions, even where this
# script runs in the background), sets PID and waits until its scratch folder holds N files.
start() {
  local n=$1; shift
  (trap - INT HUP TERM; exec "$game" --headless --worlds "$work/set" "$@" >/dev/null 2>"$work/err") &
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
echo "world set signals: ok"
