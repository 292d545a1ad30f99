#!/usr/bin/env bash
# A replay that wins world 3, played in the window: it ends with the checksum of its golden
# run, chapter 11 follows with its caption, and Esc leads to the ACCOMPLISHED panel, whose SAVE
# GAME stores the next world and whose CONTINUE starts it.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
make_replay world3_fast_won
move 1000 700
launch --replay "$WORK/world3_fast_won.rep"

wait_game_screen
# The story screen: the game screen gone, a picture, and the caption in white on the line at
# half height + 140.
chapter() { ! is_pixel $MAP_X 400 808080 && [ "$(count_colour 128 520 768 50 FFFFFF)" -gt 200 ] && [ "$(count_lit 0 0 1024 500)" -gt 5000 ]; }
wait_for 120 chapter || fail "no chapter picture with its caption after the won world"

want=$(sed -n 's/^checksum //p' "$E2E_GOLDEN_DIR/world3_fast_won.expected")
got=$(sed -n 's/^checksum //p' "$WORK/game.log")
[ "$got" = "$want" ] || fail "the replay in the window ends with checksum '$got', its golden run with $want"

key Escape
wait_end_panel
# The title "ACCOMPLISHED" is wide: it reaches the left part of the title line.
[ "$(count_colour 280 268 140 45 FFFFFF)" -gt 50 ] || fail "the end panel's title is not ACCOMPLISHED"

click $((END_X + 111)) $((END_SAVE_Y + 12))
wait_button $SLOT_CANCEL_X $SLOT_CANCEL_Y 155 "CANCEL" 5
slot_click 0
wait_file "$GAME/orvanto.sav"
# Slot 0: world 4, hero 1, score 4; the time is the whole seconds played, more than 0.
rec=$(hexdump_file "$GAME/orvanto.sav" | cut -c1-26)
[ "${rec:0:14}" = "04 00 01 04 00" ] || fail "slot 0 holds [$rec], expected world 4, hero 1, score 4"
seconds=$(od -An -tf4 -j5 -N4 "$GAME/orvanto.sav" | tr -d ' ')
awk -v s="$seconds" 'BEGIN { exit !(s > 20 && s < 100 && s == int(s)) }' || fail "slot 0 holds the time $seconds"

click $((SLOT_CANCEL_X + 77)) $((SLOT_CANCEL_Y + 12))  # CANCEL
wait_end_panel
click $((END_X + 111)) $((END_AGAIN_Y + 12))  # CONTINUE
wait_game_screen
stop_game  # and the program ends cleanly
echo "replay win: ok"
