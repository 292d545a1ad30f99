#!/usr/bin/env bash
# Records the game's own output with SDL's disk audio driver (raw 16-bit stereo at 44.1 kHz,
# the device the game opens) and measures each recording: no sample may reach full scale and
# the peaks stay at or under -1 dBFS (a second of ufo contact, alone, under -3 dBFS).
#   tools/mix/capture.sh BUILD OUT          the full set: the table of songs and effects
#                                            (orvanto_mix table), then start-up and menu 30 s, a world with
#                                            thrust into the walls and fire 30 s, ufo contact
#                                            10 s, a bomb going off over the music
#   tools/mix/capture.sh BUILD OUT --short  a few seconds of start-up and menu (make check)
# Each case plays in a copy of the game folder (links to the data, a staged world 1, its own
# settings), under SDL's dummy video driver, so no display is needed. The mix limiter's own
# count of its work is printed beside each case.
set -euo pipefail
build=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
short=${3:-}
game=$build/game
tools=$build/tools/mix
failed=0

scene() {
  local dir=$out/$1
  rm -rf "$dir"
  mkdir -p "$dir/config"
  for f in "$game"/*; do ln -s "$f" "$dir/"; done
  # What the game or a scene writes is the copy's own: never a link into the game folder.
  rm -f "$dir"/{orvanto,orvanto2.ini,orvanto.ini,orvanto.sav,orvanto.hig,tempfile.tmp,world1.wld}
  cp "$game/orvanto" "$dir/orvanto"  # the program finds its data beside itself
}

# run NAME PEAK_LIMIT SECONDS [game options...]
run() {
  local name=$1 limit=$2 seconds=$3 dir=$out/$1
  shift 3
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/$name.raw" SDL_VIDEODRIVER=dummy ORVANTO_MIX_LOG=1 \
    XDG_CONFIG_HOME="$dir/config" ORVANTO_ATTRACT_SECONDS=600 timeout 120 ./orvanto --seconds "$seconds" "$@" \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt") || true
  "$tools/orvanto_mix" capture "$dir/$name.raw" "$limit" || failed=1
  sed -n 's/^mix limiter: /    limiter: /p' "$dir/stderr.txt"
}

if [ "$short" = "--short" ]; then
  scene menu
  run menu -1 4
  exit $failed
fi

# The songs and the effects as made, against each other.
"$tools/orvanto_mix" table "$game" || failed=1
echo

scene menu
run menu -1 30

scene walls
"$tools/orvanto_mix_scenes" walls "$out/walls"
run walls -1 32 --replay walls.rpl

# Music off: the ufo's touch alone.
scene ufo
"$tools/orvanto_mix_scenes" ufo "$out/ufo"
run ufo -3 11 --world 1

scene bomb
"$tools/orvanto_mix_scenes" bomb "$out/bomb"
run bomb -1 10 --world 1
"$tools/orvanto_mix" over "$out/bomb/bomb.raw" || failed=1

exit $failed
