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
echo "help: ok"
