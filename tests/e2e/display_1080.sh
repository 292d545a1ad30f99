#!/usr/bin/env bash
# A 1920x1080 display shows the logical screen 1280x720 at 1.5. The main menu's buttons act at
# their scaled places, to their last pixel row and column and not one pixel further; the map
# view is at least 640 px tall on the screen; F11 and Alt+Enter give a window inside the screen
# and back to the full picture, without a window manager and with one; a resized window shows
# the same layout with black bars that hit nothing. The settings file's scale and --scale choose
# the scale.
source "$(dirname "$0")/lib.sh"
start_display 1920x1080
copy_game
# The physical pixel that shows the middle of logical pixel $1 at 1.5.
p() { echo $(((2 * $1 + 1) * 3 / 4)); }
# The main menu at 1280x720: the panel (462 x 557) at 409, 81.5; buttons 155 x 25 at x 561.
M_X=561 M_NEW=378 M_OPT=538 M_EXIT=602
menu_lit() { is_pixel "$(p $((M_X + 8)))" "$(p $((M_OPT + 8)))" $BUTTON_LIT; }
menu_unlit() { is_pixel "$(p $((M_X + 8)))" "$(p $((M_OPT + 8)))" $BUTTON_BACK; }

move 5 5
launch
wait_for 15 eval '[ "$(count_lit 0 0 1920 1080)" -gt 20000 ]' || fail "the intro shows nothing"
key Escape
wait_pixel "$(p $((M_X + 8)))" "$(p $((M_NEW + 8)))" $BUTTON_BACK 15 "(NEW GAME at its scaled place)"
# OPTIONS is logical [561, 716) x [538, 563): physical columns 841..1073 and rows 807..843
# hold a pixel centre inside it.
for at in "841 807 lit" "840 807 unlit" "841 806 unlit" "1073 843 lit" "1074 843 unlit" "1073 844 unlit"; do
  set -- $at
  move "$1" "$2"
  wait_for 3 "menu_$3" || fail "OPTIONS is not $3 with the pointer at $1,$2"
done
click 1073 843
# The options panel (257 x 249 at 511.5, 235.5): MUSIC at 560, 308; MAIN MENU at 560, 452.
wait_pixel "$(p 568)" "$(p 316)" $BUTTON_BACK 5 "(the options opened by a click on OPTIONS' last pixel)"
expect_pixel "$(p $((M_X + 8)))" "$(p $((M_EXIT + 8)))" 000000 "(the main menu should be hidden)"
click "$(p 637)" "$(p 464)"
wait_pixel "$(p $((M_X + 8)))" "$(p $((M_NEW + 8)))" $BUTTON_BACK 5 "(MAIN MENU brought the menu back)"
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true

# The settings file's `scale = sharp` shows the screen 1:1 (NEW GAME at 881, 558 of the
# 1920 x 1080 layout); --scale on the command line wins over it.
mkdir -p "$XDG_CONFIG_HOME/orvanto"
echo "scale = sharp" >"$XDG_CONFIG_HOME/orvanto/settings.conf"
launch
wait_for 15 eval '[ "$(count_lit 0 0 1920 1080)" -gt 20000 ]' || fail "the intro shows nothing"
key Escape
wait_button 881 558 155 "NEW GAME at 1:1 (scale = sharp in the settings file)" 15
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
launch --scale fill
wait_for 15 eval '[ "$(count_lit 0 0 1920 1080)" -gt 20000 ]' || fail "the intro shows nothing"
key Escape
wait_pixel "$(p $((M_X + 8)))" "$(p $((M_NEW + 8)))" $BUTTON_BACK 15 "(--scale fill over the settings file)"
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
rm "$XDG_CONFIG_HOME/orvanto/settings.conf"

# The map view (433 x 433, a 2-px sunken border) at logical 424, 144: grey on top, white below.
map_full() { is_pixel 960 "$(p 144)" 808080 && is_pixel 960 "$(p 576)" FFFFFF && is_pixel "$(p 424)" 500 808080; }
in_world() {
  launch --world 1
  wait_for 20 map_full || fail "no map view at its scaled place: $(pixels 960 216 960 864 636 500)"
}
in_world
# Its height on the screen: from the top border's first row to the bottom border's last.
read -r top bottom < <(convert "$WORK/last.png" -crop 1x1080+960+0 +repage txt:- |
  awk -F'[,: ]+' '/#808080/ && !t {t = $2} /#FFFFFF/ {b = $2} END {print t, b}')
[ $((bottom - top + 1)) -ge 640 ] || fail "the map view is $((bottom - top + 1)) px tall on the screen (rows $top..$bottom)"
echo "map view on the screen: rows $top..$bottom, $((bottom - top + 1)) px"

# Full screen -> window -> full screen. The window shows the same logical screen at 1 and lies
# inside the screen, frame and all.
toggle_round() {  # the key that toggles
  key "$1"
  wait_window_size 1920 1080 not
  local x y w h fx fy fw fh
  read -r x y w h < <(window_geometry "$(game_window)")
  read -r fx fy fw fh < <(frame_geometry "$(game_window)")
  [ "$w $h" = "1280 720" ] || fail "the window is $w x $h, expected 1280 x 720"
  [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le 1920 ] && [ $((fy + fh)) -le 1080 ] ||
    fail "the window's frame ($fw x $fh at $fx,$fy) is not inside the 1920 x 1080 screen"
  wait_for 5 is_pixel $((x + 424)) $((y + 300)) 808080 || fail "the window does not show the map view at 1:1"
  key "$1"
  wait_window_size 1920 1080
  wait_for 5 map_full || fail "back in full screen the picture is not the full-screen one"
}
toggle_round F11
toggle_round alt+Return
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true

# A window the player resizes: the picture keeps its layout and fits with black bars, which
# hit nothing (a click anywhere on the picture leaves the intro, one on a bar must not).
launch --windowed
wait_window_size 1280 720
W=$(game_window)
xdotool windowmove "$W" 0 0 windowsize "$W" 1280 1000
wait_window_size 1280 1000
read -r WX WY WW WH < <(window_geometry "$W")
# The picture is 1280 x 720 at 1, from row 140.
wait_for 15 eval '[ "$(count_lit $WX $((WY + 140)) 1280 720)" -gt 20000 ]' || fail "the intro shows nothing in the resized window"
[ "$(count_lit $WX $WY 1280 140)" = 0 ] && [ "$(count_lit $WX $((WY + 860)) 1280 140)" = 0 ] || fail "the bars above and below the picture are not black"
click $((WX + 640)) $((WY + 70))
click $((WX + 640)) $((WY + 930))
sleep 1
shot
is_button $((WX + M_X)) $((WY + 140 + M_NEW)) 155 && fail "a click on a black bar left the intro"
click $((WX + 640)) $((WY + 145))
wait_button $((WX + M_X)) $((WY + 140 + M_NEW)) 155 "NEW GAME (a click on the picture's top rows left the intro)" 5
# Smaller than the logical screen: 1000 x 1000 shows it 1000 x 563 from row 218.
xdotool windowsize "$W" 1000 1000
wait_window_size 1000 1000
q() { echo $(((2 * $1 + 1) * 1000 / 2560)); }
wait_pixel $((WX + $(q $((M_X + 8))))) $((WY + 218 + $(q $((M_NEW + 8))))) $BUTTON_BACK 5 "(NEW GAME in the 1000 x 1000 window)"
click $((WX + $(q $((M_X + 77))))) $((WY + 218 + $(q $((M_OPT + 12)))))
wait_pixel $((WX + $(q 568))) $((WY + 218 + $(q 316))) $BUTTON_BACK 5 "(OPTIONS clicked in the 1000 x 1000 window)"
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true

start_wm
in_world
toggle_round F11
toggle_round alt+Return
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true

# --windowed --scale sharp under the window manager: the logical screen is cut to the room the
# work area leaves inside the frame, and the window shows it at 1, never shrunk. The window and
# its frame fill the screen; the main menu's NEW GAME is a crisp 155 x 25 button where a 1:1
# layout of that size puts it.
launch --windowed --scale sharp
wait_window_size 1920 1080 not 10
sleep 1
read -r x y w h < <(window_geometry "$(game_window)")
read -r fx fy fw fh < <(frame_geometry "$(game_window)")
echo "sharp window: $w x $h at $x,$y; frame $fw x $fh at $fx,$fy"
[ "$fw $fh" = "1920 1080" ] && [ "$fx $fy" = "0 0" ] || fail "the frame is $fw x $fh at $fx,$fy, not the whole screen"
wait_for 15 eval '[ "$(count_lit $x $y $w $h)" -gt 20000 ]' || fail "the intro shows nothing"
key Escape
# The panel (462 x 557) centred on the w x h screen, halves to even; NEW GAME at (152, 296).
even() { awk -v v="$1" 'BEGIN { f = int(v); if (v - f == 0.5 && f % 2 == 0) print f; else printf "%d\n", v + 0.5 }'; }
px=$(even "$(awk -v w="$w" 'BEGIN { print (w - 462) / 2 }')") py=$(even "$(awk -v h="$h" 'BEGIN { print (h - 557) / 2 }')")
wait_button $((x + px + 152)) $((y + py + 296)) 155 "NEW GAME at 1:1 in the sharp window" 10
echo "display_1080: ok"
