#!/usr/bin/env bash
# A first run in an empty folder: the intro plays, Esc leads to the main menu, which shows its
# panel alone on black, the pupils of the logo follow the pointer, a button lights exactly while the pointer is over it, and EXIT
# writes the default settings.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
move 1000 700
launch

# The intro draws its pictures within a second or so.
wait_intro
key Escape
wait_main_menu

# Only the main menu's panel (462 x 557 at 281, 106) is visible; the rest of the window is black.
shot
for r in "0 0 1024 106" "0 663 1024 105" "0 106 281 557" "743 106 281 557"; do
  [ "$(count_lit $r)" = 0 ] || fail "the main menu's screen is not black outside its panel ($r: $(count_lit $r) pixels lit)"
done

# Eye 0 sits at (218, 70) on the logo; its pupil moves 5 px toward the pointer.
eye() { region_sum 488 168 23 16; }
move 10 176
wait_for 3 true; left=$(eye)
move 1010 176
wait_for 3 eval '[ "$(eye)" != "$left" ]' || fail "the pupils did not follow the pointer to the right"
right=$(eye)
move 10 176
wait_for 3 eval '[ "$(eye)" = "$left" ]' || fail "the pupils did not come back when the pointer went back"
[ "$left" != "$right" ] || fail "the eye looks the same both ways"

# Lit under the pointer, from the top-left edge on; not on the right or bottom edge.
for place in "$MENU_X $NEW_GAME_Y lit" "$((MENU_X + 154)) $((NEW_GAME_Y + 24)) lit" \
             "$((MENU_X + 155)) $((NEW_GAME_Y + 10)) unlit" "$((MENU_X + 70)) $((NEW_GAME_Y + 25)) unlit" \
             "$((MENU_X - 1)) $((NEW_GAME_Y + 10)) unlit"; do
  set -- $place
  move "$1" "$2"
  [ "$3" = lit ] && want=$BUTTON_LIT || want=$BUTTON_BACK
  wait_pixel $((MENU_X + 20)) $((NEW_GAME_Y + 6)) $want 3 "(NEW GAME with the pointer at $1,$2)"
  # Only the button under the pointer lights: LOAD GAME below stays dark.
  expect_pixel $((MENU_X + 20)) $((LOAD_GAME_Y + 6)) $BUTTON_BACK "(LOAD GAME)"
done
move $((MENU_X + 70)) $((EXIT_Y + 10))
wait_pixel $((MENU_X + 20)) $((EXIT_Y + 6)) $BUTTON_LIT 3 "(EXIT under the pointer)"
expect_pixel $((MENU_X + 20)) $((NEW_GAME_Y + 6)) $BUTTON_BACK "(NEW GAME once the pointer left it)"

# EXIT on a first run writes the defaults: English, music and sound on, the first hero's tab.
[ ! -e "$GAME/orvanto2.ini" ] && [ ! -e "$GAME/orvanto.ini" ] || fail "settings were written before EXIT"
menu_click $EXIT_Y
wait_exit 10
expect_bytes "$GAME/orvanto2.ini" "00 00 ff ff ff ff"
expect_bytes "$GAME/orvanto.ini" "01 00"
echo "first run: ok"
