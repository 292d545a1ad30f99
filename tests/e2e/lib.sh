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

start_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$XVFB_PID" 2>/dev/null; then export DISPLAY=":$n"; return 0; fi
  done
  fail "no free display for Xvfb"
}

# A fresh copy of the game folder (the program and its data, without files a player wrote).
copy_game() {
  mkdir -p "$WORK/game"
  cp -r "$E2E_GAME_DIR"/. "$WORK/game/"
  rm -f "$WORK/game"/orvanto.ini "$WORK/game"/orvanto2.ini "$WORK/game"/orvanto.sav "$WORK/game"/orvanto.hig "$WORK/game"/tempfile.tmp
  GAME="$WORK/game"
}

launch() {
  (cd "$GAME" && SDL_AUDIODRIVER=dummy exec ./orvanto "$@" >"$WORK/game.log" 2>&1) &
  GAME_PID=$!
  for _ in $(seq 1 100); do
    xdotool search --name '^Orvanto$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the game window did not appear"
}

# Waits for the program to end by itself (EXIT), at most $1 seconds.
wait_exit() {
  local t=${1:-10}
  for _ in $(seq 1 $((t * 10))); do
    kill -0 "$GAME_PID" 2>/dev/null || { wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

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
