#!/usr/bin/env bash
# Options: music switched off and on again, sound off, language to Dutch; EXIT writes both
# settings files in place (a longer file keeps its tail) and remembers the hero tab.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
printf '\x00\x00\xff\xff\xff\xff\xaa\xbb' >"$GAME/orvanto2.ini"  # English, music on, sound on, and a tail
printf '\x02\x00\xcc' >"$GAME/orvanto.ini"                       # the second hero's tab, and a tail
move 1000 700
launch
wait_intro
key Escape
wait_main_menu

menu_click $OPTIONS_Y
# The options panel (257 x 249 at 383.5, 259.5): MUSIC, SOUND, LANGUAGE at x 432, y 332, 364, 396;
# MAIN MENU at y 476.
OPT_X=432 MUSIC_Y=332 SOUND_Y=364 LANGUAGE_Y=396 OPT_MENU_Y=476
wait_button $OPT_X $MUSIC_Y 155 "MUSIC" 5
for y in $SOUND_Y $LANGUAGE_Y $OPT_MENU_Y; do is_button $OPT_X $y 155 || fail "no options button at $OPT_X,$y"; done
# The main menu is hidden: black where EXIT was (below the options panel).
expect_pixel $((MENU_X + 8)) $((EXIT_Y + 8)) 000000 "(the main menu should be hidden)"
opt_click() { click $((OPT_X + 77)) $(($1 + 12)); }
opt_click $MUSIC_Y
wait_pixel $((OPT_X + 8)) $((MUSIC_Y + 8)) $BUTTON_LIT 3 "(MUSIC under the pointer)"
opt_click $MUSIC_Y
opt_click $SOUND_Y
opt_click $LANGUAGE_Y
opt_click $OPT_MENU_Y
wait_main_menu
menu_click $EXIT_Y
wait_exit 10

expect_bytes "$GAME/orvanto2.ini" "01 00 ff ff 00 00 aa bb"
expect_bytes "$GAME/orvanto.ini" "02 00 cc"
[ ! -e "$GAME/tempfile.tmp" ] || fail "EXIT left tempfile.tmp"
echo "options: ok"
