#!/usr/bin/env bash
# HOW TO PLAY hands the help file, as a .html copy, to the desktop's browser (a stand-in here
# that notes what it was given): orvanto.hlp in English, norvanto.hlp in Dutch. The copy is the
# one help.html of the user's cache folder, gone when the program ends; none lands in the
# temporary folder.
source "$(dirname "$0")/lib.sh"
start_display
cat >"$WORK/browser" <<'SH'
#!/bin/sh
cp "$1" "$BROWSER_NOTES.html"
printf '%s\n' "$@" >"$BROWSER_NOTES.args"
SH
chmod +x "$WORK/browser"
export BROWSER="$WORK/browser" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/tmp"
mkdir -p "$TMPDIR"
copy=$XDG_CACHE_HOME/orvanto/help.html

for case in "0 orvanto.hlp" "1 norvanto.hlp"; do
  set -- $case
  copy_game
  printf "\\x0$1\\x00\\xff\\xff\\xff\\xff" >"$GAME/orvanto2.ini"
  export BROWSER_NOTES="$WORK/notes-$1"
  move 1000 700
  launch
  wait_intro
  key Escape
  wait_main_menu
  menu_click $HOW_TO_PLAY_Y
  wait_file "$BROWSER_NOTES.args" 10
  [ "$(wc -l <"$BROWSER_NOTES.args")" = 1 ] || fail "the browser got more than the file: $(cat "$BROWSER_NOTES.args")"
  [ "$(cat "$BROWSER_NOTES.args")" = "$copy" ] || fail "the browser was given $(cat "$BROWSER_NOTES.args"), not $copy"
  cmp -s "$BROWSER_NOTES.html" "$GAME/$2" || fail "the browser did not get a copy of $2 (language $1)"
  stop_game
  [ ! -e "$copy" ] || fail "the help copy $copy is left after the program ended"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "the temporary folder holds $(ls -A "$TMPDIR")"
  rm -rf "$GAME"
done

# No browser: the launcher fails with a page of complaints. They stay out of the game's
# terminal (unless --verbose), and the error box comes up with its error icon, a red disc
# with a white cross (panel 420 x 150 centred, icon 36 x 36 at 322, 355); Enter closes it.
cat >"$WORK/no-browser" <<'SH'
#!/bin/sh
for i in 1 2 3 4 5 6 7; do echo "no-browser: no method available for opening $1" >&2; done
echo "no-browser: giving up"
exit 3
SH
chmod +x "$WORK/no-browser"
export BROWSER="$WORK/no-browser"
for verbose in "" --verbose; do
  copy_game
  move 1000 700
  launch $verbose
  wait_intro
  key Escape
  wait_main_menu
  menu_click $HOW_TO_PLAY_Y
  wait_for 10 eval '[ "$(count_colour 322 355 36 36 D01010)" -gt 600 ]' ||
    fail "no error icon in the box (${verbose:-quiet}): $(count_colour 322 355 36 36 D01010) red pixels"
  [ "$(count_colour 322 355 36 36 FFFFFF)" -gt 60 ] || fail "the error icon has no white cross"
  is_button 434 419 155 || fail "the error box has no OK button at 434, 419"
  if [ -z "$verbose" ]; then
    ! grep -q no-browser "$WORK/game.log" || fail "the launcher's output reached the terminal: $(cat "$WORK/game.log")"
  else
    [ "$(grep -c no-browser "$WORK/game.log")" = 8 ] || fail "--verbose did not pass the launcher's output on: $(cat "$WORK/game.log")"
  fi
  key Return
  wait_main_menu 5
  kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""
  rm -rf "$GAME"
done
echo "help: ok"
