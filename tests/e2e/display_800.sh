#!/usr/bin/env bash
# An 800x600 display shows the logical screen 800x600 at 1. The main menu's buttons act at their
# places, to their last pixel row and column and not one pixel further; F11 and Alt+Enter give a
# window that never reaches past the screen, without a window manager (as large as the screen)
# and with one (shrunk to fit inside the frame), and clicks in the shrunk window act at the
# buttons' scaled places.
source "$(dirname "$0")/lib.sh"
start_display 800x600
copy_game
# The main menu (462 x 557 at 169, 21.5): buttons 155 x 25 at x 321.
M_X=321 M_NEW=318 M_OPT=478 M_EXIT=542
# The options panel (257 x 249 at 271.5, 175.5): MUSIC at 320, 248; MAIN MENU at 320, 392.
O_X=320 O_MUSIC=248 O_MENU=392

move 5 5
launch
wait_for 15 eval '[ "$(count_lit 0 0 800 600)" -gt 5000 ]' || fail "the intro shows nothing"
key Escape
wait_button $M_X $M_NEW 155 "NEW GAME" 15
is_button $M_X $M_EXIT 155 || fail "no EXIT button at $M_X,$M_EXIT"
# OPTIONS is [321, 476) x [478, 503).
for at in "321 478 $BUTTON_LIT" "320 478 $BUTTON_BACK" "321 477 $BUTTON_BACK" "475 502 $BUTTON_LIT" \
  "476 502 $BUTTON_BACK" "475 503 $BUTTON_BACK"; do
  set -- $at
  move "$1" "$2"
  wait_pixel $((M_X + 8)) $((M_OPT + 8)) "$3" 3 "(OPTIONS with the pointer at $1,$2)"
done
click 475 502
wait_button $O_X $O_MUSIC 155 "MUSIC (the options, opened by a click on OPTIONS' last pixel)" 5
click $((O_X + 77)) $((O_MENU + 12))
wait_button $M_X $M_NEW 155 "NEW GAME (MAIN MENU brought the menu back)" 5

# Full screen -> window -> full screen. The window and its frame stay inside the screen; its
# picture is the whole logical screen at the window's scale.
WX=0 WY=0 WW=0 WH=0
window_round() {  # the key that toggles; [wm] when a window manager frames it
  key "$1"
  [ "${2:-}" = wm ] && wait_window_size 800 600 not
  # Settled: the same place and size three times running.
  local last="" same=0 end=$((SECONDS + 5)) fx fy fw fh
  while [ $same -lt 3 ] && [ $SECONDS -lt $end ]; do
    read -r WX WY WW WH < <(window_geometry "$(game_window)")
    read -r fx fy fw fh < <(frame_geometry "$(game_window)")
    [ "$WX $WY $WW $WH $fx $fy $fw $fh" = "$last" ] && same=$((same + 1)) || same=0
    last="$WX $WY $WW $WH $fx $fy $fw $fh"
    sleep 0.15
  done
  [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le 800 ] && [ $((fy + fh)) -le 600 ] ||
    fail "the window's frame ($fw x $fh at $fx,$fy) is not inside the 800 x 600 screen"
  [ $((WW * 600)) -le $((WH * 800 + 800)) ] && [ $((WW * 600)) -ge $((WH * 800 - 800)) ] ||
    fail "the window ($WW x $WH) does not keep the 4:3 shape"
  echo "$1: window $WW x $WH at $WX,$WY, frame $fw x $fh at $fx,$fy"
}
# Window pixel that shows logical (x, y) on a window WW wide (the picture fills it).
wx() { echo $((WX + (2 * $1 + 1) * WW / 1600)); }
wy() { echo $((WY + (2 * $1 + 1) * WH / 1200)); }
back_to_full() {
  key "$1"
  wait_window_size 800 600
  wait_for 5 eval 'is_button $M_X $M_NEW 155 && is_pixel 10 10 000000' ||
    fail "back in full screen the picture is not the full-screen one"
}
move 5 595
for k in F11 alt+Return; do
  window_round $k
  [ "$WW $WH" = "800 600" ] || fail "without a window manager the window is $WW x $WH, expected 800 x 600"
  back_to_full $k
done
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true

start_wm
launch
wait_for 15 eval '[ "$(count_lit 0 0 800 600)" -gt 5000 ]' || fail "the intro shows nothing"
key Escape
wait_button $M_X $M_NEW 155 "NEW GAME" 15
for k in F11 alt+Return; do
  window_round $k wm
  [ "$WW" -lt 800 ] || fail "with a window manager the window is $WW x $WH: its frame needs room"
  wait_for 5 is_pixel "$(wx $((M_X + 8)))" "$(wy $((M_NEW + 8)))" $BUTTON_BACK ||
    fail "the window ($WW x $WH at $WX,$WY) does not show NEW GAME at its scaled place"
  back_to_full $k
done
# In the window, a click at OPTIONS' scaled place opens the options.
window_round F11 wm
click "$(wx $((M_X + 77)))" "$(wy $((M_OPT + 12)))"
wait_for 5 is_pixel "$(wx $((O_X + 8)))" "$(wy $((O_MUSIC + 8)))" $BUTTON_BACK ||
  fail "a click at OPTIONS' place in the $WW x $WH window did not open the options"
echo "display_800: ok"
