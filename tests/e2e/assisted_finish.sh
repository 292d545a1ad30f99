#!/usr/bin/env bash
# The game finished at an assist speed: the winning replay of world 18, made a 60 % replay,
# plays the same game in the window (the golden checksum), only slower; the finished-game panel
# says that the run enters no high score, CONTINUE shows the table without asking for a name,
# and orvanto.hig keeps its bytes.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
# A table a finished game with the cheats' score of -208 would enter at the top.
write_zed_table "$GAME/orvanto.hig"
cp "$GAME/orvanto.hig" "$WORK/table.before"
make_replay last_world_won
# The same replay at 60 %: version 2 of the file, with the speed after the hero (byte 13).
{ head -c 8 "$WORK/last_world_won.rep"; printf '\x02\x00'; tail -c +11 "$WORK/last_world_won.rep" | head -c 3
  printf '\x3c'; tail -c +14 "$WORK/last_world_won.rep"; } >"$WORK/slow.rep"
# The same game as at 100 % (the golden checksum), then the note in yellow just under the
# finished-game panel.
play_to_finished_game "$WORK/slow.rep"
[ "$(count_colour 348 556 329 21 FFFF00)" -gt 100 ] || fail "no note under the finished-game panel"
click 513 540
move 1000 700
# Straight to the table (its MAIN MENU where CONTINUE was, the note gone, row 1 still Zed's):
# no name box, and the file untouched.
wait_for 5 eval 'is_button 436 528 155 && [ "$(count_colour 348 556 329 21 FFFF00)" = 0 ]' ||
  fail "CONTINUE did not lead to the high-score table"
[ "$(count_colour 348 $((208 + 27 + 13)) 120 20 FFFFFF)" -gt 0 ] || fail "row 1 of the table shows no name"
cmp -s "$GAME/orvanto.hig" "$WORK/table.before" || fail "an assisted run changed orvanto.hig"
echo "assisted finish: ok"
