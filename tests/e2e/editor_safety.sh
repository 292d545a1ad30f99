# The world editor never loses a drawing: opening what cannot be opened (a parent that is a
# file, a loop of links, a FIFO, a name of 300 bytes), a new world over changes not saved, and
# a proof of a world that cannot be won, stopped by Esc and ended by SIGTERM. The window stays
# live throughout, the drawing stays, and the game's settings file is left alone.
source "$(dirname "$0")/lib.sh"
start_display
copy_game
export XDG_DATA_HOME="$WORK/data"
WORLDS="$XDG_DATA_HOME/orvanto/worlds"
mkdir -p "$WORLDS"

# At 1024 x 768 the whole map is 640 x 640 at (8, 8): tiles of 16 pixels.
at() { echo "$((16 * $1 + 16)) $((16 * $2 + 16))"; }
inside() { pixel $((8 + 16 * $1 + 5)) $((8 + 16 * $2 + 5)); }
PANEL_X=1010 PANEL_Y=600  # the editor's panel
# The question box (440 x 170, centred): its white frame and the blue one inside it.
box_shown() { is_pixel 292 380 FFFFFF && is_pixel 294 380 0000C0; }
editor_shown() { is_pixel $PANEL_X $PANEL_Y 101016; }
# The game's settings file, short on purpose: the editor must neither extend nor rewrite it.
printf '\x01\x00' >"$GAME/orvanto2.ini"
settings_untouched() { expect_bytes "$GAME/orvanto2.ini" "01 00"; }
ms() { date +%s%3N; }

# A world whose exit is walled in: the pilot can never win it.
{
  printf 'title: Walled in\nstate: -100\ncolour: #3C9CFF\nbackground: space01.jpg\nmap:\n'
  printf '%s\n' '########################################'
  for y in $(seq 1 38); do
    row='#......................................#'
    [ "$y" = 2 ] && row='#.S....................................#'
    [ "$y" -ge 29 ] && [ "$y" -le 31 ] && row='#.............................###......#'
    [ "$y" = 30 ] && row='#.............................#E#......#'
    printf '%s\n' "$row"
  done
  printf '%s\n' '########################################'
} >"$WORLDS/walled.txt"

# ---- A 300-byte name on the command line: the editor opens on a new world with the message.
long="$WORK/$(printf 'n%.0s' $(seq 1 300)).txt"
launch --edit "$long"
wait_for 10 editor_shown || fail "the editor did not open on a 300-byte name"
key Escape
wait_exit 10 0 "Esc after the 300-byte name"

# ---- Opening what cannot be opened keeps the drawing, and the window answers.
touch "$WORK/plain"
ln -s loop-b "$WORK/loop-a"
ln -s loop-a "$WORK/loop-b"
mkfifo "$WORK/pipe.txt"
launch --edit
wait_for 10 editor_shown || fail "the editor did not show"
type_text '#'
click $(at 12 12)
wait_for 5 eval '[ "$(inside 12 12)" != "$(inside 13 12)" ]' || fail "the wall at (12,12) was not drawn"
drawn=$(inside 12 12)
for bad in "$WORK/plain/world.txt" "$WORK/loop-a" "$WORK/pipe.txt"; do
  key ctrl+o
  sleep 0.5
  type_text "$bad"
  key Return
  sleep 0.5
  kill -0 "$GAME_PID" 2>/dev/null || fail "Ctrl+O on $bad ended the editor: $(tail -3 "$WORK/game.log")"
  wait_for 5 eval '[ "$(inside 12 12)" = "$drawn" ]' || fail "Ctrl+O on $bad lost the wall at (12,12)"
done
# Still live: a wall drawn after the refusals shows.
click $(at 14 12)
wait_for 5 eval '[ "$(inside 14 12)" = "$drawn" ]' || fail "the window did not take a drawing after the refusals"

# ---- Ctrl+N with changes asks; Esc keeps the world, and its undo still works.
key ctrl+n
wait_for 5 box_shown || fail "Ctrl+N with changes did not ask"
key Escape
wait_for 5 eval '! box_shown' || fail "Esc did not close the question"
[ "$(inside 12 12)" = "$drawn" ] || fail "refusing Ctrl+N lost the drawing"
key ctrl+z
wait_for 5 eval '[ "$(inside 14 12)" != "$drawn" ]' || fail "undo after a refused Ctrl+N did not take the last wall back"
[ "$(inside 12 12)" = "$drawn" ] || fail "undo took more than the last wall"
# Leaving: Esc Esc keeps the changes as untitled.txt.unsaved.
key Escape
key Escape
wait_exit 10 0 "Esc Esc with changes"
[ -s "$WORLDS/untitled.txt.unsaved" ] || fail "Esc Esc did not keep the changes in untitled.txt.unsaved"
settings_untouched

# ---- The proof of a world that cannot be won: Esc stops it and the editor goes on.
launch --edit walled.txt
wait_for 10 editor_shown || fail "the editor did not show on walled.txt"
pid=$GAME_PID
proof_folder() { compgen -G "/tmp/orvanto-proof-$pid-*" >/dev/null; }
key F6
wait_for 10 proof_folder || fail "no proof folder /tmp/orvanto-proof-$pid-* while proving"
sleep 1
t0=$(ms)
xdotool key Escape
end=$((SECONDS + 10))
while proof_folder; do [ $SECONDS -lt $end ] || fail "Esc did not stop the proof"; sleep 0.02; done
echo "editor_safety: Esc stopped the proof in $(($(ms) - t0)) ms"
kill -0 "$pid" 2>/dev/null || fail "Esc during the proof ended the editor"
type_text '#'
click $(at 20 20)
wait_for 5 eval '[ "$(inside 20 20)" != "$(inside 21 20)" ]' || fail "the editor did not take a drawing after the proof stopped"

# ---- And SIGTERM during a proof ends the editor through its shut-down: the changes are kept,
# the proof's folder is removed, the exit status is 0.
key F6
wait_for 10 proof_folder || fail "no proof folder for the second proof"
sleep 1
t0=$(ms)
kill -TERM "$pid"
wait_exit 10 0 "SIGTERM during the proof"
echo "editor_safety: SIGTERM during the proof ended the editor in $(($(ms) - t0)) ms"
proof_folder && fail "SIGTERM left /tmp/orvanto-proof-$pid-*"
# The kept copy has the wall drawn at (20,20): row 20 is the only one with a wall there.
grep -qF "#$(printf '.%.0s' $(seq 1 19))#" "$WORLDS/walled.txt.unsaved" 2>/dev/null ||
  fail "SIGTERM during the proof did not keep walled.txt.unsaved: $(tail -3 "$WORK/game.log")"
settings_untouched

# ---- A kill -9 during a proof leaves its folder; the next start of the editor clears it.
launch --edit walled.txt
wait_for 10 editor_shown || fail "the editor did not show on walled.txt"
pid=$GAME_PID
key F6
wait_for 10 proof_folder || fail "no proof folder for the proof killed"
kill -KILL "$pid"
wait_exit 10 137 "kill -9"
proof_folder || fail "kill -9 left no folder (the test needs one)"
launch --edit
wait_for 10 editor_shown || fail "the editor did not show after the kill -9"
proof_folder && fail "the editor's start did not clear /tmp/orvanto-proof-$pid-*"
stop_game

# ---- A close signal while the question is open: the box gives way, the changes are kept.
# And without a settings file the editor makes none.
rm "$GAME/orvanto2.ini" "$WORLDS/untitled.txt.unsaved"
launch --edit
wait_for 10 editor_shown || fail "the editor did not show"
type_text '#'
click $(at 12 12)
key ctrl+n
wait_for 5 box_shown || fail "Ctrl+N with changes did not ask"
stop_game
[ -s "$WORLDS/untitled.txt.unsaved" ] || fail "SIGTERM with the question open did not keep the changes"
[ ! -e "$GAME/orvanto2.ini" ] || fail "the editor wrote orvanto2.ini"
echo "editor_safety: ok"
