#!/usr/bin/env bash
# A replay that wins world 18 (with cheats, so the score is -204) finishes the game: the closing
# chapter, the finished-game panel, CONTINUE, the name box, and the new row 1 in orvanto.hig
# above a table of still lower scores; the old rows move down by one.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
write_zed_table "$GAME/orvanto.hig"
old_row=$ZED_ROW
make_replay last_world_won
play_to_finished_game "$WORK/last_world_won.rep"

# The finished-game panel's text.
[ "$(count_colour 348 216 329 300 FFFFFF)" -gt 2000 ] || fail "the finished-game panel shows no text"
click 513 540
sleep 0.5
type_text "Ada"
key Return
move 1000 700
wait_button 436 528 155 "MAIN MENU (high-score table)" 5
[ "$(count_colour 348 $((208 + 27 + 13)) 120 20 FFFFFF)" -gt 0 ] || fail "row 1 of the table shows no name"

hig=$(hexdump_file "$GAME/orvanto.hig")
# Row 1: "Ada", hero 1, score -204 (34 ff), then the time; rows 2..10 are the old rows 1..9.
[ "${hig:0:23}" = "03 00 41 64 61 01 34 ff" ] || fail "orvanto.hig row 1 is [${hig:0:36}], expected Ada, hero 1, score -204"
seconds=$(od -An -tf4 -j8 -N4 "$GAME/orvanto.hig" | tr -d ' ')
awk -v s="$seconds" 'BEGIN { exit !(s > 20 && s < 200 && s == int(s)) }' || fail "row 1 holds the time $seconds"
want_rows=""
for i in $(seq 1 9); do want_rows="$want_rows${want_rows:+ }$old_row"; done
[ "${hig:36:$((9 * 36 - 1))}" = "$want_rows" ] || fail "rows 2..10 of orvanto.hig are not the old rows 1..9: ${hig:36:120}..."
size=$(stat -c %s "$GAME/orvanto.hig")
[ "$size" = 162 ] || fail "orvanto.hig has $size bytes, expected ten rows of 12 and the 42-byte trailer"
stop_game  # and the program ends cleanly
echo "finished game: ok"
