# The world editor in a real window: a small world drawn by mouse and keys, a hole in its
# border marked and mended, saved as text and as .wld, proven by the autopilot, flown and left
# with Esc Esc, and the undo history still there afterwards. The files are checked byte by byte.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
export XDG_DATA_HOME="$WORK/data"
WORLDS="$XDG_DATA_HOME/orvanto/worlds"

# At 1024 x 768 the whole map is 640 x 640 at (8, 8): tiles of 16 pixels.
tile_x() { echo $((16 * $1 + 16)); }
at() { echo "$(tile_x "$1") $(tile_x "$2")"; }
drag() {  # drag from tile ($1,$2) to tile ($3,$4) with the left button
  xdotool mousemove $(at "$1" "$2") mousedown 1
  sleep 0.1
  xdotool mousemove $(at "$(( ($1 + $3) / 2 ))" "$(( ($2 + $4) / 2 ))")
  sleep 0.1
  xdotool mousemove $(at "$3" "$4")
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}
# The fault mark: a red ring just inside the tile's edge (the keyboard's tile frame may lie on the edge).
marked() { is_pixel $((8 + 16 * $1 + 1)) $((8 + 16 * $2 + 8)) FF2828; }
not_marked() { ! marked "$@"; }
# A pixel well inside a tile, the same spot of every tile.
inside() { pixel $((8 + 16 * $1 + 5)) $((8 + 16 * $2 + 5)); }
PANEL_X=1010 PANEL_Y=600  # the editor's panel; black on the game screen

launch --edit
wait_for 10 is_pixel $PANEL_X $PANEL_Y 101016 || fail "the editor did not show"

# Walls everywhere with the filled rectangle, then a room of 6 x 4 cleared out of them.
type_text '#'
key 4
drag 0 0 39 39
type_text '.'
drag 1 1 6 4
# The start by the keys: Home, two right, two down, Space with the brush.
type_text 'S'
key 1
key Home Right Right Down Down space
# The exit by the mouse.
type_text 'E'
click $(at 5 3)
shot
wall=$(inside 20 20) room=$(inside 3 3)
[ "$wall" = "$(inside 0 0)" ] || fail "tile (20,20) is not drawn as the border's wall ($wall)"
[ "$room" != "$wall" ] || fail "the room is drawn as wall"

# A hole in the border is a fault, marked on its tile; a wall there mends it.
key 7
click $(at 0 2)
wait_for 5 marked 0 2 || fail "the hole in the border at (0,2) is not marked"
type_text '#'
click $(at 0 2)
wait_for 5 not_marked 0 2 || fail "the mended border is still marked"

# Save as text, prove (the proof goes into the text), save again, then save as .wld.
key ctrl+shift+s
sleep 0.5
type_text 'myworld.txt'
key Return
wait_for 5 test -f "$WORLDS/myworld.txt" || fail "myworld.txt was not saved"
key F6
key ctrl+s
wait_for 90 grep -q '^; proven: ' "$WORLDS/myworld.txt" || fail "the proof is not in the saved text: $(head -5 "$WORLDS/myworld.txt")"
key ctrl+shift+s
sleep 0.5
type_text 'myworld.wld'
key Return
wait_for 5 test -f "$WORLDS/myworld.wld" || fail "myworld.wld was not saved"

# The text, byte by byte (the par times are the pilot's and are only checked for their form).
proven=$(grep '^; proven: ' "$WORLDS/myworld.txt")
[[ "$proven" =~ ^\;\ proven:\ Mr\ Zarvell\ [0-9]+\.[0-9][0-9]\ s\ health\ [0-9]+,\ Quillon\ [0-9]+\.[0-9][0-9]\ s\ health\ [0-9]+$ ]] ||
  fail "the proof line is '$proven'"
{
  printf '; Legend: . empty  # wall  S start  h hatch  R strong rival  + repair  %% breakable wall\n'
  printf ';         B bomb  M magnet  o shield  * score item  E exit  L launcher  r rival\n'
  printf ';         z stun emitter  k key  D door  x mine  U ufo\n'
  printf '%s\n' "$proven"
  printf 'title: New world\nstate: -100\ncolour: #3C9CFF\nbackground: space01.jpg\nmap:\n'
  walls='########################################'
  printf '%s\n' "$walls" '#......#################################' '#.S....#################################' \
    '#....E.#################################' '#......#################################'
  for _ in $(seq 5 39); do printf '%s\n' "$walls"; done
} >"$WORK/want.txt"
cmp "$WORK/want.txt" "$WORLDS/myworld.txt" || { diff "$WORK/want.txt" "$WORLDS/myworld.txt" >&2; fail "the saved text differs"; }

# The binary world, byte by byte: "WLD", the map row by row, state -100, colour 0x00BBGGRR, the name.
{
  printf 'WLD'
  for y in $(seq 0 39); do
    for x in $(seq 0 39); do
      c=1
      if [ "$x" -ge 1 ] && [ "$x" -le 6 ] && [ "$y" -ge 1 ] && [ "$y" -le 4 ]; then c=0; fi
      [ "$x,$y" = "2,2" ] && c=2
      [ "$x,$y" = "5,3" ] && c=11
      printf "\\x$(printf %02x $c)"
    done
  done
  printf '\x9c\xff\x3c\x9c\xff\x00\x0bspace01.jpg'
} >"$WORK/want.wld"
[ "$(hexdump_file "$WORK/want.wld")" = "$(hexdump_file "$WORLDS/myworld.wld")" ] || fail "the saved .wld differs"

# A test flight: the game screen, then Esc Esc back to the editor at the same place.
shot
before=$(region_sum 8 8 640 640)
key F5
wait_for 10 is_pixel $PANEL_X $PANEL_Y 000000 || fail "the test flight did not start"
sleep 1
key Escape
key Escape
wait_for 10 is_pixel $PANEL_X $PANEL_Y 101016 || fail "Esc Esc did not return to the editor"
sleep 0.3
shot
[ "$(region_sum 8 8 640 640)" = "$before" ] || fail "the map is not as it was before the flight"

# The history is kept: undo the proof, then the mended wall, and the fault is back.
key ctrl+z
key ctrl+z
wait_for 5 marked 0 2 || fail "undo after the flight did not bring the hole back"

# The colour picker: the first hue is pure red, the first shade of it nearly black; the
# colour's box beside its hex value shows each, and undo brings the blue back.
COLOUR_BOX="995 346"
click $((660 + 7)) 364
wait_for 5 is_pixel $COLOUR_BOX FF0000 || fail "the red hue did not become the world's colour"
click $((660 + 11)) 380
wait_for 5 is_pixel $COLOUR_BOX 260000 || fail "the darkest shade did not become the world's colour"
key ctrl+z
key ctrl+z
wait_for 5 is_pixel $COLOUR_BOX 3C9CFF || fail "undo did not bring the colour back"

# Leaving with changes not saved asks once; the second Esc leaves.
key Escape
sleep 0.5
kill -0 "$GAME_PID" 2>/dev/null || fail "the first Esc left although the world has unsaved changes"
key Escape
wait_exit 10

# Closing the window (SIGTERM, as at logout) keeps the changes not saved beside the world, as
# text: the saved world with a mine at (3,3), and no proof, which any change drops.
launch --edit myworld.txt
wait_for 10 is_pixel $PANEL_X $PANEL_Y 101016 || fail "the editor did not show on myworld.txt"
type_text 'x'
click $(at 3 3)
pid=$GAME_PID
kill -TERM "$pid"
wait_exit 10
wait "$pid" 2>/dev/null && rc=0 || rc=$?
[ "$rc" -eq 0 ] || fail "the editor ended with status $rc on SIGTERM"
grep -v '^; proven: ' "$WORK/want.txt" | sed 's/^#\.\.\.\.E\.#/#..x.E.#/' >"$WORK/unsaved.txt"
cmp "$WORK/unsaved.txt" "$WORLDS/myworld.txt.unsaved" || fail "myworld.txt.unsaved is not the world as it was left"
cmp "$WORK/want.txt" "$WORLDS/myworld.txt" || fail "closing the window changed myworld.txt"
# Saving the world again makes the kept copy old: it goes.
launch --edit myworld.txt
wait_for 10 is_pixel $PANEL_X $PANEL_Y 101016 || fail "the editor did not show on myworld.txt again"
key ctrl+s
wait_for 5 eval '[ ! -e "$WORLDS/myworld.txt.unsaved" ]' || fail "saving left myworld.txt.unsaved"
key Escape
wait_exit 10
echo "editor: ok"
