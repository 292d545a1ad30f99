# Helpers for the window tests: a private Xvfb at 1024x768, a copy of the game folder, the
# real program with dummy audio, xdotool for input and ImageMagick for screenshots.
# Every test sources this file; the trap leaves no process behind.
set -euo pipefail

E2E_GAME_DIR=${E2E_GAME_DIR:?set E2E_GAME_DIR to the built game folder}
WORK=$(mktemp -d /tmp/orvanto-e2e-XXXXXX)
XVFB_PID=""
GAME_PID=""

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$WORK/last.png" ] && cp "$WORK/last.png" "/tmp/orvanto-e2e-fail-$(basename "$0" .sh).png"; exit 1; }

# Xvfb picks a free display number itself and writes it down once it is ready, so tests
# started side by side never share a display. The screen is 1024x768 unless given (WxH).
start_display() {
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 300); do
    grep -q '[0-9]' "$WORK/display" 2>/dev/null && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  local n; n=$(tr -dc 0-9 <"$WORK/display")
  [ -n "$n" ] || fail "Xvfb did not start"
  export DISPLAY=":$n"
}

# A fresh copy of the game folder (the program and its data, without files a player wrote).
copy_game() {
  mkdir -p "$WORK/game"
  cp -r "$E2E_GAME_DIR"/. "$WORK/game/"
  rm -f "$WORK/game"/orvanto.ini "$WORK/game"/orvanto2.ini "$WORK/game"/orvanto.sav "$WORK/game"/orvanto.hig "$WORK/game"/tempfile.tmp
  GAME="$WORK/game"
}

# The program's own settings and its cache come from the test's folder, never from the machine's.
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"

launch() {
  (cd "$GAME" && SDL_AUDIODRIVER=dummy exec ./orvanto "$@" >"$WORK/game.log" 2>&1) &
  GAME_PID=$!
  # A loaded machine (the whole suite side by side) can take a while to bring the window up.
  local end=$((SECONDS + 60))
  while [ $SECONDS -lt $end ]; do
    xdotool search --name '^Orvanto$' >/dev/null 2>&1 && return 0
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      local rc=0; wait "$GAME_PID" 2>/dev/null || rc=$?
      fail "the game ended at start (status $rc, after $((SECONDS - end + 60)) s): $(cat "$WORK/game.log")"
    fi
    sleep 0.1
  done
  fail "the game window did not appear in 60 s (state $(awk '{print $3}' /proc/$GAME_PID/stat 2>/dev/null), waiting in $(cat /proc/$GAME_PID/wchan 2>/dev/null)): $(tail -5 "$WORK/game.log")"
}

# Waits for the program to end (EXIT, or a close request), at most $1 seconds, and expects the
# exit status $2 (0 unless told; "0|143" allows either): a crash on the way out fails the test.
# $3 names the step.
wait_exit() {
  local t=${1:-10} want=${2:-0} what=${3:+$3: } rc=0
  for _ in $(seq 1 $((t * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID" 2>/dev/null || rc=$?
      GAME_PID=""
      [[ "$rc" =~ ^($want)$ ]] || fail "${what}the program ended with status $rc, expected $want: $(tail -n 20 "$WORK/game.log")"
      return 0
    fi
    sleep 0.1
  done
  fail "${what}the program did not end"
}
# Asks the program to close as a desktop does at logout (SIGTERM) and expects a clean end.
stop_game() { kill -TERM "$GAME_PID"; wait_exit "${1:-10}"; }

shot() { import -window root "$WORK/last.png" 2>/dev/null; }
# The colour at (x, y) of the last screenshot as RRGGBB.
pixel() { convert "$WORK/last.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
expect_pixel() {
  local got; got=$(pixel "$1" "$2")
  [ "${got^^}" = "${3^^}" ] || fail "pixel ($1,$2) is $got, expected $3 ${4:-}"
}
key() { xdotool key --delay 60 "$@"; sleep 0.15; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.15; }
move() { xdotool mousemove "$1" "$2"; sleep 0.15; }
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.25; }
hexdump_file() { od -An -tx1 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }

# How many pixels of the w x h rectangle at (x, y) of the last screenshot have the colour RRGGBB.
count_colour() {
  convert "$WORK/last.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "#$5" -fill white -opaque "#$5" \
    -format "%[fx:round(mean*w*h)]" info:
}
# How many pixels of the rectangle are not black.
count_lit() {
  convert "$WORK/last.png" -crop "$3x$4+$1+$2" +repage -threshold 0 -format "%[fx:round(mean*w*h)]" info:
}
# A fingerprint of the rectangle, to see whether it changed.
region_sum() { convert "$WORK/last.png" -crop "$3x$4+$1+$2" +repage rgb:- | md5sum | cut -c1-32; }

# Polls (screenshots every 0.1 s) until the command succeeds, at most $1 seconds; the last
# screenshot stays for the checks that follow.
wait_for() {
  local t=$1; shift
  local end=$((SECONDS + t))
  while :; do
    shot
    "$@" && return 0
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}
is_pixel() { local got; got=$(pixel "$1" "$2"); [ "${got^^}" = "${3^^}" ]; }
# The colours at several points of the last screenshot in one go: pixels x1 y1 x2 y2 ...
pixels() {
  local f=""
  while [ $# -ge 2 ]; do f="$f%[hex:p{$1,$2}] "; shift 2; done
  convert "$WORK/last.png" -format "$f" info: | sed 's/\([0-9A-Fa-f]\{6\}\)[0-9A-Fa-f]*/\1/g;s/ $//'
}
# An unlit button exactly at x, y, w x 25: its 1-px white border on all four sides, the dark
# inside, and no border one pixel further out.
is_button() {
  local x=$1 y=$2 w=$3 r=$(($1 + $3 - 1)) b=$(($2 + 24)) got
  got=$(pixels $x $y $r $b $((x + 1)) $((y + 1)) $((r - 1)) $((b - 1)) $((x - 1)) $((y + 12)) $((r + 1)) $((y + 12)) \
    $((x + 10)) $((y - 1)) $((x + 10)) $((b + 1)))
  set -- ${got^^}
  [ "$1 $2 $3 $4" = "FFFFFF FFFFFF $BUTTON_BACK $BUTTON_BACK" ] && [ "$5" != FFFFFF ] && [ "$6" != FFFFFF ] &&
    [ "$7" != FFFFFF ] && [ "$8" != FFFFFF ]
}
wait_button() {
  wait_for "${5:-10}" is_button "$1" "$2" "$3" ||
    fail "no button ${4:-} at $1,$2 (${3} x 25): the colours there are $(pixels $1 $2 $(($1 + 1)) $(($2 + 1)) $(($1 - 1)) $(($2 + 12)))"
}
wait_pixel() { wait_for "${4:-10}" is_pixel "$1" "$2" "$3" || fail "pixel ($1,$2) is $(pixel "$1" "$2"), expected $3 ${5:-}"; }
wait_file() {
  local end=$((SECONDS + ${2:-10}))
  until [ -s "$1" ]; do [ $SECONDS -ge $end ] && fail "no file $1"; sleep 0.1; done
}
expect_bytes() {
  [ -f "$1" ] || fail "$1 was not written"
  local got; got=$(hexdump_file "$1")
  [ "$got" = "$2" ] || fail "$(basename "$1") holds [$got], expected [$2]"
}

# Screen places of the front end at 1024 x 768: every panel is centred, and a button's
# rectangle is its panel's place plus its own, to the nearest pixel (halves to even).
BUTTON_BACK=000040
BUTTON_LIT=0000C0
# Main menu (panel 462 x 557 at 281, 105.5): the left column of each button, 155 x 25.
MENU_X=433
NEW_GAME_Y=402 LOAD_GAME_Y=434 STORY_Y=466 HOW_TO_PLAY_Y=498 HIGH_SCORES_Y=530 OPTIONS_Y=562 ABOUT_Y=594 EXIT_Y=626
# Centre of a main-menu button.
menu_click() { click $((MENU_X + 77)) $(($1 + 12)); }
# Waits for the story screen's first pictures (the intro at start-up).
wait_intro() { wait_for 15 eval '[ "$(count_lit 0 0 1024 768)" -gt 5000 ]' || fail "the intro shows nothing"; }
# Waits for the main menu: NEW GAME and EXIT unlit at their places (the pointer is kept off them).
wait_main_menu() {
  wait_button $MENU_X $NEW_GAME_Y 155 "NEW GAME" "${1:-15}"
  is_button $MENU_X $EXIT_Y 155 || fail "no EXIT button at $MENU_X,$EXIT_Y"
}
# The end-of-world panel (473 x 233 at 275.5, 267.5): its three buttons 222 x 25 at x 404.
END_X=404 END_AGAIN_Y=396 END_SAVE_Y=428 END_MENU_Y=460
wait_end_panel() {
  wait_button $END_X $END_SAVE_Y 222 "SAVE GAME" "${1:-15}"
  is_button $END_X $END_AGAIN_Y 222 && is_button $END_X $END_MENU_Y 222 ||
    fail "the end panel's CONTINUE/AGAIN and MAIN MENU are not at $END_X,$END_AGAIN_Y and $END_X,$END_MENU_Y"
}
# The slot list (433 x 417 at 295.5, 175.5): row i is 363 x 25 at (328, 232 + 32 i); CANCEL at (432, 560).
SLOT_CANCEL_X=432 SLOT_CANCEL_Y=560
slot_click() { click 509 $((232 + 32 * $1 + 12)); }
# The game screen: the map view (433 x 433 with a 2-px sunken border) at 296, 168.
MAP_X=296 MAP_Y=168
wait_game_screen() {
  wait_for "${1:-20}" eval 'is_pixel $MAP_X 400 808080 && is_pixel $((MAP_X + 1)) 400 404040 && is_pixel 500 $MAP_Y 808080 && is_pixel $((MAP_X + 431)) 400 C0C0C0 && is_pixel $((MAP_X + 432)) 400 FFFFFF && is_pixel 500 $((MAP_Y + 432)) FFFFFF' ||
    fail "no map view with its sunken border at $MAP_X,$MAP_Y"
}

# Compiles a golden replay script into $WORK/NAME.rep.
make_replay() {
  "${E2E_REPLAY_TOOL:?set E2E_REPLAY_TOOL to orvanto_replay_script}" make \
    "${E2E_GOLDEN_DIR:?set E2E_GOLDEN_DIR to the golden replays}/$1.script" "$WORK/$1.rep" || fail "cannot make the replay $1"
}

# The high-score table of the finished-game tests: ten rows "Zed", hero 0, score -1000,
# time 999, and the 42-byte trailer. ZED_ROW holds one row's bytes as hexdump_file shows them.
ZED_ROW_BYTES='\x03\x00Zed\x00\x18\xfc\x00\xc0\x79\x44'
ZED_ROW="03 00 5a 65 64 00 18 fc 00 c0 79 44"
write_zed_table() { { for _ in $(seq 1 10); do printf "$ZED_ROW_BYTES"; done; printf '%042d' 0; } >"$1"; }
# Plays a replay that wins world 18 in the window, up to the finished-game panel (329 x 337 at
# 347.5, 215.5) with CONTINUE at (436, 528): the closing chapter, and the checksum of the
# golden replay last_world_won.
play_to_finished_game() {
  move 1000 700
  launch --replay "$1"
  wait_game_screen
  # The closing chapter: the game screen gone and a picture shown.
  wait_for 200 eval '! is_pixel $MAP_X 400 808080 && [ "$(count_lit 0 0 1024 768)" -gt 5000 ]' ||
    fail "no closing chapter after the last world"
  local want got
  want=$(sed -n 's/^checksum //p' "$E2E_GOLDEN_DIR/last_world_won.expected")
  got=$(sed -n 's/^checksum //p' "$WORK/game.log")
  [ "$got" = "$want" ] || fail "the replay in the window ends with checksum '$got', its golden run with $want"
  key Escape
  wait_button 436 528 155 "CONTINUE (finished-game panel)" 10
}
# Display tests: a window manager in the test's Xvfb (openbox; it ends with the display).
start_wm() {
  command -v openbox >/dev/null || fail "openbox is not installed (scripts/setup.sh installs it)"
  openbox >/dev/null 2>&1 &
  # Ready once it has claimed the screen.
  for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0; sleep 0.05; done
  fail "openbox did not start"
}
# "X Y W H" of the game window's inside, and of its frame (the window manager's, or the same).
game_window() { xdotool search --name '^Orvanto$' | head -1; }
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
frame_geometry() {
  local parent; parent=$(xwininfo -tree -id "$1" | awk '/Parent window id/ {print $4}')
  if xwininfo -tree -id "$1" | grep -q 'Parent window id: .*(the root window)'; then window_geometry "$1"; else window_geometry "$parent"; fi
}
# Waits until the game window's inside is (not) W x H: wait_window_size W H [not] [seconds].
wait_window_size() {
  local want="$1 $2" neg=${3:-} end=$((SECONDS + ${4:-5})) x y w h
  while :; do
    read -r x y w h < <(window_geometry "$(game_window)")
    if [ "$neg" = not ]; then [ "$w $h" != "$want" ] && return 0; else [ "$w $h" = "$want" ] && return 0; fi
    [ $SECONDS -ge $end ] && fail "the game window is $w x $h at $x,$y (wanted ${neg:+not }$want)"
    sleep 0.1
  done
}
