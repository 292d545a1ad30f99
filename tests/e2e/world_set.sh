# A folder of two small worlds played with --worlds: the front end without the story, the first
# world (text) won by a hop onto the exit just above the start, its end panel, a saved game in
# the set's folder, and the second world (.wld, red walls) after CONTINUE. The game's own saves
# and high scores are not touched.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
export XDG_DATA_HOME="$WORK/data"
SET="$WORK/set"
mkdir -p "$SET"
# The game's own saved games: they must stay as they are.
for i in $(seq 0 9); do printf '\x07\x00\x00\x34\x12\x00\x00\x20\x40'; done >"$GAME/orvanto.sav"
game_saves=$(hexdump_file "$GAME/orvanto.sav")

# World 1: a walled room with the start at (5,6) and the exit right above it.
{
  printf 'title: Hop\nstate: -100\ncolour: #3C9CFF\nbackground: space01.jpg\nmap:\n'
  for y in $(seq 0 39); do
    row=""
    for x in $(seq 0 39); do
      c='#'
      if [ "$x" -ge 1 ] && [ "$x" -le 8 ] && [ "$y" -ge 1 ] && [ "$y" -le 8 ]; then c='.'; fi
      [ "$x,$y" = "5,6" ] && c='S'
      [ "$x,$y" = "5,5" ] && c='E'
      row="$row$c"
    done
    printf '%s\n' "$row"
  done
} >"$SET/a-hop.txt"
# World 2, as a binary file: the same room in pure red, the exit elsewhere.
{
  printf 'WLD'
  for y in $(seq 0 39); do
    for x in $(seq 0 39); do
      c=1
      if [ "$x" -ge 1 ] && [ "$x" -le 8 ] && [ "$y" -ge 1 ] && [ "$y" -le 8 ]; then c=0; fi
      [ "$x,$y" = "5,6" ] && c=2
      [ "$x,$y" = "2,2" ] && c=11
      printf "\\x$(printf %02x $c)"
    done
  done
  printf '\x9c\xff\xff\x00\x00\x00\x0bspace01.jpg'
} >"$SET/b-red.wld"

move 1000 700
launch --worlds "$SET"
# No story first: the main menu at once.
wait_main_menu 15
menu_click $NEW_GAME_Y
wait_button 284 572 222 "BEGIN GAME" 5
click 596 242  # Quillon: 0.6 a frame of thrust, so one or two frames stay under the landing speed
click 395 584
wait_game_screen
red_in_view() { [ "$(count_colour $((MAP_X + 2)) $((MAP_Y + 2)) 429 429 FF0000)" -gt 100 ]; }
shot
! red_in_view || fail "the first world shows red walls"

# A short push up: the vehicle drifts onto the exit slowly and lands. On a loaded machine a push
# can fall between two frames (no thrust) or span three (too fast to land, and nothing slows the
# vehicle): then the world is given up with Esc Esc and tried AGAIN from rest.
# A landing shows GOOD WORK in white across the view for six seconds before the end panel.
landed() { [ "$(count_colour $((MAP_X + 20)) $((MAP_Y + 140)) 393 70 FFFFFF)" -gt 400 ]; }
won=""
for attempt in 1 2 3 4 5 6; do
  xdotool keydown Up; sleep 0.06; xdotool keyup Up
  if wait_for 5 landed; then won=1; break; fi
  echo "world set: hop $attempt did not land; again" >&2
  key Escape
  key Escape
  wait_end_panel
  click $((END_X + 111)) $((END_AGAIN_Y + 12))
  move 1000 700
  wait_game_screen
  sleep 0.5
done
[ -n "$won" ] || fail "the hop onto the exit did not end the world"
wait_end_panel 20
# ACCOMPLISHED is long: its title reaches into the left part of the title line.
[ "$(count_colour 280 268 140 45 FFFFFF)" -gt 0 ] || fail "the end panel's title is not ACCOMPLISHED"

# SAVE GAME into slot 2: the set's own orvanto.sav holds world 2, hero 1.
click $((END_X + 111)) $((END_SAVE_Y + 12))
wait_button $SLOT_CANCEL_X $SLOT_CANCEL_Y 155 "CANCEL" 5
slot_click 2
wait_file "$SET/orvanto.sav" 5
record=$(hexdump_file "$SET/orvanto.sav" | cut -c55-68)
[ "$record" = "02 00 01 00 00" ] || fail "slot 2 of the set's orvanto.sav begins [$record], expected world 2, hero 1, score 0"
[ "$(hexdump_file "$GAME/orvanto.sav")" = "$game_saves" ] || fail "the game's own orvanto.sav was changed"

# CANCEL, then CONTINUE: the second world of the set, with its red walls.
click $((SLOT_CANCEL_X + 77)) $((SLOT_CANCEL_Y + 12))
wait_end_panel
click $((END_X + 111)) $((END_AGAIN_Y + 12))
move 1000 700
wait_game_screen
wait_for 5 red_in_view || fail "CONTINUE did not start the set's second world"

key Escape
key Escape
wait_end_panel
click $((END_X + 111)) $((END_MENU_Y + 12))
move 1000 700
wait_main_menu
menu_click $EXIT_Y
wait_exit 10
[ "$(hexdump_file "$GAME/orvanto.sav")" = "$game_saves" ] || fail "the game's own orvanto.sav was changed"
[ ! -e "$GAME/orvanto.hig" ] || fail "the game's folder got a high-score table"
[ ! -e "$GAME/tempfile.tmp" ] || fail "the game's folder got a bomb snapshot"
echo "world set: ok"
