#!/usr/bin/env bash
# Esc on the FAILED and ACCOMPLISHED panels presses their MAIN MENU, as on every panel with one:
# the main menu comes back, and nothing of the world is saved.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
move 1000 700

# FAILED: a world given up with Esc Esc.
launch --world 1
wait_game_screen
key Escape
key Escape
wait_end_panel
key Escape
wait_main_menu 10
is_button $END_X $END_SAVE_Y 222 && fail "the end panel is still shown under the main menu"
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""

# ACCOMPLISHED: a replay that wins world 3; Esc ends its chapter, the next Esc leaves the panel.
make_replay world3_fast_won
launch --replay "$WORK/world3_fast_won.rep"
wait_game_screen
chapter() { ! is_pixel $MAP_X 400 808080 && [ "$(count_lit 0 0 1024 500)" -gt 5000 ]; }
wait_for 120 chapter || fail "no chapter after the won world"
key Escape
wait_end_panel
[ "$(count_colour 280 268 140 45 FFFFFF)" -gt 50 ] || fail "the end panel's title is not ACCOMPLISHED"
key Escape
wait_main_menu 10
[ ! -e "$GAME/orvanto.sav" ] || fail "Esc on the end panel saved the game"
stop_game
echo "end panels esc: ok"
