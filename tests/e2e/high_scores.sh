#!/usr/bin/env bash
# HIGH SCORES without a file shows the default table (blank names, alternating heroes, scores
# 0) and writes nothing.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
move 1000 700
launch
wait_intro
key Escape
wait_main_menu
menu_click $HIGH_SCORES_Y
move 1000 700

# The table (329 x 353 at 347.5, 207.5): MAIN MENU 155 x 25 at (436, 528); heading at y 208,
# row r at y 208 + 27 r + 13; columns name 348, icon 478, score 558, time 608.
wait_button 436 528 155 "MAIN MENU (high-score table)" 5
[ "$(count_colour 348 208 329 20 FFFF00)" -gt 30 ] || fail "no yellow heading on the table"
row_y() { echo $((208 + 27 * $1 + 13)); }
[ "$(count_colour 348 $(row_y 1) 120 $((27 * 10)) FFFFFF)" -eq 0 ] || fail "the default names are not blank"
icon() { region_sum 478 $(row_y $1) 32 22; }
for r in 1 2 3 4 5 6 7 8 9 10; do
  [ "$(count_colour 558 $(row_y $r) 40 20 FFFFFF)" -gt 0 ] || fail "row $r shows no score"
  [ "$(count_colour 608 $(row_y $r) 60 20 FFFFFF)" -gt 0 ] || fail "row $r shows no time"
  [ "$(count_lit 478 $(row_y $r) 32 22)" -gt 20 ] || fail "row $r shows no hero icon"
done
# Quillon's icon in rows 1, 3, ...; Mr Zarvell's in rows 2, 4, ...
[ "$(icon 1)" = "$(icon 3)" ] && [ "$(icon 2)" = "$(icon 4)" ] && [ "$(icon 1)" != "$(icon 2)" ] ||
  fail "the default table's hero icons do not alternate"
# Both scores and times are drawn the same way in every row: all rows alike.
scores() { region_sum 558 $(row_y $1) 110 20; }
[ "$(scores 1)" = "$(scores 10)" ] || fail "row 10 shows other numbers than row 1"

click 513 540
wait_main_menu
menu_click $EXIT_Y
wait_exit 10
[ ! -e "$GAME/orvanto.hig" ] || fail "HIGH SCORES wrote orvanto.hig"
echo "high scores: ok"
