#!/usr/bin/env bash
# Two close signals sent together (a desktop's logout sending SIGHUP and SIGTERM at once): the
# second waits for the shut-down's writes, so both settings files are written every time, and
# the program ends at once after them. Twenty runs, starting without either file.
source "$(dirname "$0")/lib.sh"
start_display
RUNS=${TWO_SIGNAL_RUNS:-20}
written=0
for run in $(seq 1 "$RUNS"); do
  rm -rf "$WORK/game"
  copy_game
  # Neither file is there at the start: only the shut-down makes them.
  launch
  sleep 0.3
  if [ $((run % 2)) = 0 ]; then kill -HUP "$GAME_PID"; kill -TERM "$GAME_PID"; else kill -TERM "$GAME_PID"; kill -INT "$GAME_PID"; fi
  wait_exit 10 "0|129|130|143" "run $run"
  if [ "$(hexdump_file "$GAME/orvanto2.ini" 2>/dev/null)" = "00 00 ff ff ff ff" ] &&
     [ "$(hexdump_file "$GAME/orvanto.ini" 2>/dev/null)" = "01 00" ]; then
    written=$((written + 1))
  fi
  ls "$GAME" | grep -q '\.tmp-' && fail "run $run left a temporary file: $(ls "$GAME" | grep '\.tmp-')"
done
echo "both settings files written in $written of $RUNS runs"
[ "$written" = "$RUNS" ] || fail "the settings were written in only $written of $RUNS runs"
