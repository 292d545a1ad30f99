#!/usr/bin/env bash
# Every way out keeps the player's choices: Alt+F4 through the window manager and SIGTERM (as at
# logout) run the same shut-down as EXIT, and a close request during a world gives the world up,
# writes the settings and leaves no bomb snapshot behind. A second signal ends the program as
# soon as the settings are written.
source "$(dirname "$0")/lib.sh"
start_display
command -v openbox >/dev/null || fail "openbox is needed (apt-get install openbox)"
openbox >/dev/null 2>&1 &
WM_PID=$!
trap 'kill $WM_PID 2>/dev/null || true; cleanup' EXIT
sleep 0.5

OPT_X=432 LANGUAGE_Y=396 OPT_MENU_Y=476
# To the options, LANGUAGE pressed (Dutch), back to the main menu.
choose_dutch() {
  wait_intro
  key Escape
  wait_main_menu
  menu_click $OPTIONS_Y
  wait_button $OPT_X $LANGUAGE_Y 155 "LANGUAGE" 5
  click $((OPT_X + 77)) $((LANGUAGE_Y + 12))
  click $((OPT_X + 77)) $((OPT_MENU_Y + 12))
  move 1000 700
  wait_main_menu
}
# Waits for the program to end and checks that it ended well (status 0).
ended_well() { wait_exit "$1" 0 "$2"; }

# 1. Alt+F4 on the main menu after changing the language.
copy_game
move 1000 700
launch
choose_dutch
xdotool key --window "$(xdotool search --name '^Orvanto$' | head -n 1)" alt+F4 2>/dev/null || key alt+F4
ended_well 10 "Alt+F4"
expect_bytes "$GAME/orvanto2.ini" "01 00 ff ff ff ff"
expect_bytes "$GAME/orvanto.ini" "01 00"

# 2. SIGTERM, as a desktop sends at logout.
rm -rf "$WORK/game"
copy_game
launch
choose_dutch
kill -TERM "$GAME_PID"
ended_well 10 "SIGTERM"
expect_bytes "$GAME/orvanto2.ini" "01 00 ff ff ff ff"

# 3. A close request during a world: given up, settings written, no snapshot left, no save.
rm -rf "$WORK/game"
copy_game
printf 'stale' >"$GAME/tempfile.tmp"
launch --world 1
wait_game_screen
key alt+F4
ended_well 10 "Alt+F4 in a world"
expect_bytes "$GAME/orvanto2.ini" "00 00 ff ff ff ff"
[ ! -e "$GAME/tempfile.tmp" ] || fail "the bomb snapshot was left behind"
[ ! -e "$GAME/orvanto.sav" ] || fail "the world given up was saved"

# 4. A second signal before the first is taken waits only for the shut-down's writes, then ends
#    the program at once (tests/e2e/two_signals.sh runs this twenty times).
rm -rf "$WORK/game"
copy_game
launch --world 1
wait_game_screen
pid=$GAME_PID
kill -TERM "$pid"; kill -TERM "$pid"
# Two signals sent together may arrive as one, which is then a plain close request.
wait_exit 5 "143|0" "two signals"
expect_bytes "$GAME/orvanto2.ini" "00 00 ff ff ff ff"

# 5. Another desktop shown: the world pauses; with pause_on_focus_loss = 0 it plays on.
paused_text() { [ "$(count_colour 427 330 50 45 FFFFFF)" -gt 300 ]; }
for setting in on off; do
  rm -rf "$WORK/game" "$XDG_CONFIG_HOME"
  copy_game
  if [ $setting = off ]; then mkdir -p "$XDG_CONFIG_HOME/orvanto"; echo "pause_on_focus_loss = 0" >"$XDG_CONFIG_HOME/orvanto/settings.conf"; fi
  launch --world 1
  wait_game_screen
  xdotool set_desktop 1; sleep 0.5; xdotool set_desktop 0
  if [ $setting = on ]; then
    wait_for 5 paused_text || fail "the world did not pause when the window lost the focus"
  else
    sleep 1; shot
    paused_text && fail "the world paused though pause_on_focus_loss = 0"
  fi
  kill -TERM "$GAME_PID"
  ended_well 10 "SIGTERM after the focus came back"
done
echo "close_requests: ok"
