#!/usr/bin/env bash
# The controls panel: keys rebound by clicking a box and pressing the new key (a key another
# action holds is swapped), kept in the program's settings file, and a world played with them:
# the recording of the world holds the key codes the game's rules know. DEFAULTS brings the
# game's own keys back.
source "$(dirname "$0")/lib.sh"
start_display
conf=$XDG_CONFIG_HOME/orvanto/settings.conf

# The panel (497 x 393 at 264, 188): row a of boxes at y 260 + 32 a, the two key boxes at
# x 396 and 510 (110 wide); DEFAULTS and MAIN MENU (222 wide) at (280, 516) and (523, 516).
KEY1_X=396 KEY2_X=510 LEFT=0 THRUST=2 FIRE=3
box_click() { click $(($1 + 55)) $((260 + 32 * $2 + 12)); }
setting_is() { grep -qx "$1 = $2" "$conf" 2>/dev/null; }
expect_setting() { wait_for 5 setting_is "$1" "$2" || fail "the settings file does not hold '$1 = $2': $(cat "$conf" 2>&1)"; }

# The key codes of the key presses a replay file holds, in order (the game's Windows codes:
# 27 Esc, 32 Space, 37 Left, 38 Up, 39 Right). The header is 39 bytes, 40 with a speed
# (version 2), 50 with the speed, the rules version and the world's check sum (version 3).
replay_key_downs() {
  local b i f e n frames
  b=($(od -An -tu1 -v "$1"))
  case $((b[8] | b[9] << 8)) in 1) i=39 ;; 2) i=40 ;; *) i=50 ;; esac
  frames=$((b[i - 4] | b[i - 3] << 8 | b[i - 2] << 16 | b[i - 1] << 24))
  for ((f = 0; f < frames; f++)); do
    n=$((b[i] | b[i + 1] << 8)); i=$((i + 2))
    for ((e = 0; e < n; e++)); do
      [ "${b[i]}" = 0 ] && echo $((b[i + 1] | b[i + 2] << 8))
      i=$((i + 3))
    done
  done
}

copy_game
move 1000 700
launch --controls
wait_button 523 516 222 "MAIN MENU of the controls panel"
# Thrust on W instead of Up; turn left on Right, which turn right held: the two swap.
box_click $KEY1_X $THRUST
key w
expect_setting bind.thrust W
box_click $KEY1_X $LEFT
key Right
expect_setting bind.left Right
expect_setting bind.right Left
# A second key for fire.
box_click $KEY2_X $FIRE
key Control_L
expect_setting bind.fire "Space, Left Ctrl"
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""

# A world with the new keys: Up is no game key any more, Right turns left, W thrusts, Ctrl fires.
launch --world 1 --record "$WORK/played.rep"
wait_game_screen
key Up
key Right
xdotool keydown w; sleep 0.3; xdotool keyup w; sleep 0.15
key Control_L
key Escape
key Escape
wait_end_panel
wait_file "$WORK/played.rep"
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""
# Each code once, in the order it first came (a held key may repeat).
got=$(replay_key_downs "$WORK/played.rep" | awk '!seen[$1]++' | tr '\n' ' ')
echo "key codes of the recording: $got"
[ "$got" = "37 38 32 27 " ] ||
  fail "the world got the key codes [$got], expected 37 (from Right), 38 (W), 32 (Ctrl) and 27 (Esc)"

# DEFAULTS: the game's own keys again, in the file too.
launch --controls
wait_button 523 516 222 "MAIN MENU of the controls panel"
click 391 528
expect_setting bind.thrust Up
expect_setting bind.left Left
expect_setting bind.right Right
expect_setting bind.fire Space
for f in orvanto.sav orvanto.hig; do
  [ ! -e "$GAME/$f" ] || fail "the controls panel wrote $f"
done
echo "controls: ok"
