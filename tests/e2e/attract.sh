#!/usr/bin/env bash
# The menu by keys, and the attract mode: left alone on the main menu the game shows a world
# flown by its autopilot, with a DEMO line under the play area; a key, a click or a move of the
# pointer brings the menu back at once, and nothing is written.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
move 1000 700
export ORVANTO_ATTRACT_SECONDS=4
launch

wait_for 5 eval '[ "$(count_lit 0 0 1024 768)" -gt 5000 ]' || fail "the intro shows nothing"
key Escape
wait_main_menu

# The arrow keys move the highlight; Enter presses the lit button, Esc comes back.
key Down
wait_pixel $((MENU_X + 20)) $((NEW_GAME_Y + 6)) $BUTTON_LIT 2 "(NEW GAME after Down)"
key Down
wait_pixel $((MENU_X + 20)) $((LOAD_GAME_Y + 6)) $BUTTON_LIT 2 "(LOAD GAME after a second Down)"
expect_pixel $((MENU_X + 20)) $((NEW_GAME_Y + 6)) $BUTTON_BACK "(NEW GAME after a second Down)"
key Return
wait_button $SLOT_CANCEL_X $SLOT_CANCEL_Y 155 "CANCEL of the slot list" 3
key Escape
wait_main_menu 3

# Four quiet seconds later a world is flown, with its instruments, and "DEMO – press any key"
# under the map view (white text in the black strip below it, which a world leaves empty).
wait_game_screen 10
[ "$(count_colour $MAP_X $((MAP_Y + 435)) 433 40 FFFFFF)" -gt 200 ] || fail "no DEMO line under the map view"
[ "$(count_lit 0 $((MAP_Y + 475)) 1024 $((768 - MAP_Y - 475)))" = 0 ] || fail "something is drawn below the DEMO line"
first=$(region_sum $((MAP_X + 2)) $((MAP_Y + 2)) 429 429)
wait_for 3 eval '[ "$(region_sum $((MAP_X + 2)) $((MAP_Y + 2)) 429 429)" != "$first" ]' || fail "the world stands still"
key x
wait_main_menu 3

# Again, and a click ends it too.
wait_game_screen 10
click 20 20
wait_main_menu 3

# And a move of the pointer.
wait_game_screen 10
move 600 700
wait_main_menu 3

for f in orvanto.ini orvanto2.ini orvanto.sav orvanto.hig tempfile.tmp; do
  [ ! -e "$GAME/$f" ] || fail "the attract mode left $f behind"
done
stop_game  # and the program ends cleanly
echo "attract: ok"
