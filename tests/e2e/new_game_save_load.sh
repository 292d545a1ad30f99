#!/usr/bin/env bash
# NEW GAME with the second hero, the game screen, thrust, Esc Esc to the FAILED panel, SAVE GAME
# into slot 3, and LOAD GAME of that slot from the main menu.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
# Ten saved games that are none of the defaults: world 7, hero 0, score 0x1234, time 2.5.
for i in $(seq 0 9); do printf '\x07\x00\x00\x34\x12\x00\x00\x20\x40'; done >"$GAME/orvanto.sav"
old_record="07 00 00 34 12 00 00 20 40"
move 1000 700
launch
wait_intro
key Escape
wait_main_menu
menu_click $NEW_GAME_Y

# The hero panel (521 x 489 at 251.5, 139.5): tabs 195 x 31 at (299.5, 227.5) and (499.5, 227.5),
# BEGIN GAME 222 x 25 at (284, 572).
wait_button 284 572 222 "BEGIN GAME" 5
is_button 516 572 222 || fail "no MAIN MENU button at 516,572 on the hero panel"
click 596 242
click 395 584
wait_game_screen
# The map view's inside above the speed dial (which sits in its bottom-left corner).
view() { region_sum $((MAP_X + 2)) $((MAP_Y + 2)) 429 325; }
sleep 0.3; shot; start_view=$(view)
sleep 0.3; shot; [ "$(view)" = "$start_view" ] || fail "the view changes with no key held"
xdotool keydown Up; sleep 0.6; xdotool keyup Up
wait_for 3 eval '[ "$(view)" != "$start_view" ]' || fail "thrust did not move the view"

key Escape
key Escape
wait_end_panel
# The title "FAILED" is short: nothing of it in the left part of the title line.
title_left() { count_colour 280 268 140 45 FFFFFF; }
title_mid() { count_colour 440 268 140 45 FFFFFF; }
[ "$(title_left)" -eq 0 ] && [ "$(title_mid)" -gt 50 ] || fail "the end panel's title is not FAILED"
expect_pixel $((END_X + 8)) $((END_AGAIN_Y + 8)) $BUTTON_BACK "(AGAIN)"
expect_pixel $((END_X + 8)) $((END_MENU_Y + 8)) $BUTTON_BACK "(MAIN MENU)"

click $((END_X + 111)) $((END_SAVE_Y + 12))
wait_button $SLOT_CANCEL_X $SLOT_CANCEL_Y 155 "CANCEL" 5
expect_pixel 336 $((232 + 32 * 3 + 5)) 000080 "(the slot list's row 3)"
slot_click 3
# A failed world saves the record it was started with: world 1, hero 1, score 0, time 0; the
# other nine records are written back as they were.
saved() { [ "$(hexdump_file "$GAME/orvanto.sav" | cut -c82-107)" != "$old_record" ]; }
wait_for 5 saved || fail "SAVE GAME did not write slot 3"
want=""
for i in $(seq 0 9); do
  [ "$i" = 3 ] && rec="01 00 01 00 00 00 00 00 00" || rec=$old_record
  want="$want${want:+ }$rec"
done
expect_bytes "$GAME/orvanto.sav" "$want"

# CANCEL goes back to the end panel, MAIN MENU to the main menu; LOAD GAME slot 3 starts world 1
# with the second hero again: the view is the one the new game started with.
click $((SLOT_CANCEL_X + 77)) $((SLOT_CANCEL_Y + 12))
wait_end_panel
click $((END_X + 111)) $((END_MENU_Y + 12))
move 1000 700
wait_main_menu
menu_click $LOAD_GAME_Y
wait_pixel 336 $((232 + 32 * 3 + 5)) 000080 5 "(the slot list's row 3)"
slot_click 3
wait_game_screen
sleep 0.3
wait_for 3 eval '[ "$(view)" = "$start_view" ]' || fail "the loaded game does not start as world 1 with the second hero did"
stop_game  # and the program ends cleanly
echo "new game, save and load: ok"
