#!/usr/bin/env bash
# A replay that wins world 18 (with cheats, so the score is -204) finishes the game: the closing
# chapter, the finished-game panel, CONTINUE, the name box, and the new row 1 in orvanto.hig
# above a table of still lower scores; the old rows move down by one.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
# Ten rows "Zed", hero 0, score -1000, time 999, and a 42-byte trailer.
row='\x03\x00Zed\x00\x18\xfc\x00\xc0\x79\x44'
{ for i in $(seq 1 10); do printf "$row"; done; printf '%042d' 0; } >"$GAME/orvanto.hig"
old_row=$(printf "$row" | od -An -tx1 -v | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')
make_replay last_world_won
move 1000 700
launch --replay "$WORK/last_world_won.rep"

wait_game_screen
# The closing chapter: the game screen gone and a picture shown.
wait_for 120 eval '! is_pixel $MAP_X 400 808080 && [ "$(count_lit 0 0 1024 768)" -gt 5000 ]' ||
  fail "no closing chapter after the last world"
want=$(sed -n 's/^checksum //p' "$E2E_GOLDEN_DIR/last_world_won.expected")
got=$(sed -n 's/^checksum //p' "$WORK/game.log")
[ "$got" = "$want" ] || fail "the replay in the window ends with checksum '$got', its golden run with $want"
key Escape

# The finished-game panel (329 x 337 at 347.5, 215.5): its text, and CONTINUE at (436, 528).
wait_button 436 528 155 "CONTINUE (finished-game panel)" 10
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
echo "finished game: ok"
