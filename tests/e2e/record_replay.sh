#!/usr/bin/env bash
# A world played by hand with --record, then played back: headless (--timedemo) and in the
# window (--replay) the recording ends in the same state, the one the quit left.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
move 1000 700
launch --world 1 --hero 1 --record "$WORK/played.rep"
wait_game_screen
xdotool keydown Up; sleep 0.5; xdotool keydown Left; sleep 0.3; xdotool keyup Left; sleep 0.3; xdotool keyup Up
key space
sleep 0.3
key Escape
key Escape
wait_end_panel
wait_file "$WORK/played.rep"
stop_game

(cd "$GAME" && ./orvanto --timedemo "$WORK/played.rep") >"$WORK/timedemo.txt" || fail "the timedemo of the recording failed"
grep -q '^worldState -32000$' "$WORK/timedemo.txt" || fail "the recording does not end with the quit: $(tr '\n' ' ' <"$WORK/timedemo.txt")"
frames=$(sed -n 's/^frames //p' "$WORK/timedemo.txt")
[ "$frames" -gt 25 ] || fail "the recording holds only $frames frames"
want=$(sed -n 's/^checksum //p' "$WORK/timedemo.txt")

launch --replay "$WORK/played.rep"
wait_for 60 eval 'grep -q "^checksum" "$WORK/game.log"' || fail "the replay in the window printed no checksum"
got=$(sed -n 's/^checksum //p' "$WORK/game.log")
[ "$got" = "$want" ] || fail "the replay in the window ends with checksum $got, the timedemo with $want"
wait_end_panel
echo "record and replay: ok"
