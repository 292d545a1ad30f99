#!/usr/bin/env bash
# The assist speed: chosen on the controls panel (kept in the settings file) or by --speed,
# it stretches the time between two frames of a world (0.04 s at 100 %, 0.0444 at 90, 0.0533
# at 75, 0.0667 at 60). The intervals are read from the game's frame log, which notes the wall
# time each frame starts. A recording keeps its speed and plays back at it; the timedemo
# ignores it.
source "$(dirname "$0")/lib.sh"
start_display
conf=$XDG_CONFIG_HOME/orvanto/settings.conf

# The median time between two frames of a frame log, in milliseconds (the first half second
# left out).
median_interval() {
  awk 'NR > 13 { print ($1 - last) * 1000 } { last = $1 }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR < 20) print 0; else printf "%.2f\n", v[int((NR + 1) / 2)] }'
}
# A world (or replay) played for 6 s with a frame log (a loaded machine may take a few of them
# to start); its median frame interval must be within 2 % of the expected one.
expect_interval() {
  local want=$1 what=$2; shift 2
  rm -f "$WORK/frames.log"
  ORVANTO_FRAME_LOG=$WORK/frames.log launch "$@" --seconds 6
  wait_exit 20
  local got; got=$(median_interval "$WORK/frames.log")
  echo "$what: frames $got ms apart (expected $want; $(wc -l <"$WORK/frames.log") frames logged)"
  awk -v g="$got" -v w="$want" 'BEGIN { exit !(g > w * 0.98 && g < w * 1.02) }' ||
    fail "$what: frames $got ms apart, expected $want ms"
}

copy_game
move 1000 700
# The SPEED button of the controls panel (222 x 25 at 280, 452) goes 100, 90, 75, 60.
launch --controls
wait_button 523 516 222 "MAIN MENU of the controls panel"
click 391 464
wait_for 5 grep -qx 'speed = 90' "$conf" || fail "SPEED did not keep 90 %"
click 391 464
wait_for 5 grep -qx 'speed = 75' "$conf" || fail "SPEED did not keep 75 %"
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""

expect_interval 53.33 "75 % from the settings file" --world 1
expect_interval 40.00 "--speed 100 over the file's 75 %" --world 1 --speed 100
expect_interval 44.44 "--speed 90" --world 1 --speed 90
# A recording at 60 % keeps its speed: played back it runs at 60 % whatever the file says.
expect_interval 66.67 "a recording at --speed 60" --world 1 --speed 60 --record "$WORK/slow.rep"
[ -s "$WORK/slow.rep" ] || fail "the recording at 60 % was not written"
# Version 3 (it carries its world's check sum), the speed after the world and the hero.
[ "$(od -An -tu1 -j 8 -N 6 "$WORK/slow.rep" | tr -s ' ')" = " 3 0 1 0 0 60" ] || fail "the recording at 60 % is not a version 3 replay at 60 %"
expect_interval 66.67 "its replay" --replay "$WORK/slow.rep"

# The timedemo plays it as fast as the machine goes.
(cd "$GAME" && ./orvanto --timedemo "$WORK/slow.rep") >"$WORK/timedemo.txt" || fail "the timedemo failed"
frames=$(sed -n 's/^frames //p' "$WORK/timedemo.txt") seconds=$(sed -n 's/^seconds //p' "$WORK/timedemo.txt")
echo "timedemo: $frames frames in $seconds s"
awk -v f="$frames" -v s="$seconds" 'BEGIN { exit !(f > 50 && s < f * 0.04 / 4) }' ||
  fail "the timedemo took $seconds s for $frames frames: it is paced"
echo "assist speed: ok"
