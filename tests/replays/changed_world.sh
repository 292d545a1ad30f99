#!/usr/bin/env bash
# A replay is played only on the world it was recorded on: recorded on world 1, played on a
# world1.wld with a wall added near the start, --timedemo and --replay stop before the first
# frame with status 2 and say so; on the world as it was it plays. A replay of the older
# format (no check sum) plays as before, and so do the replays the build records.
# usage: changed_world.sh TOOL GAME_DIR GOLDEN_DIR [BUILD_REPLAYS_DIR]
set -uo pipefail
tool=$1 game=$2 golden=$3 recorded=${4:-}
work=$(mktemp -d /tmp/orvanto-changed-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache

cp "$game/orvanto" "$work/orvanto"
for f in "$game"/*; do
  case $(basename "$f") in
    orvanto | orvanto.ini | orvanto2.ini | orvanto.sav | orvanto.hig | tempfile.tmp | world1.wld) ;;
    *) ln -s "$f" "$work/" ;;
  esac
done
cp "$game/world1.wld" "$work/world1.wld"
"$tool" make "$golden/flight_walls.script" "$work/new.rep" "$work" || fail "cannot make the replay"
"$tool" make "$golden/flight_walls.script" "$work/old.rep" || fail "cannot make the old-format replay"
[ "$(od -An -tu1 -j 8 -N 1 "$work/new.rep" | tr -d ' ')" = 3 ] || fail "the replay made with the game folder is not version 3"
[ "$(od -An -tu1 -j 8 -N 1 "$work/old.rep" | tr -d ' ')" = 1 ] || fail "the replay made without it is not version 1"

"$work/orvanto" --timedemo "$work/new.rep" >"$work/out" 2>"$work/err" || fail "the replay does not play on its own world: $(cat "$work/err")"
grep -q '^worldState -406$' "$work/out" || fail "the replay did not win world 1: $(cat "$work/out")"

# Walls across the row below the start (tile code 1 at columns 5..12 of row 9).
for x in 5 6 7 8 9 10 11 12; do printf '\x01' | dd of="$work/world1.wld" bs=1 seek=$((3 + 40 * 9 + x)) conv=notrunc status=none; done
for opt in --timedemo --replay; do
  args=("$opt" "$work/new.rep")
  [ "$opt" = --replay ] && args+=(--headless --seconds 5)
  "$work/orvanto" "${args[@]}" >"$work/out" 2>"$work/err"; rc=$?
  [ $rc -eq 2 ] || fail "$opt on a changed world ended with status $rc"
  [ ! -s "$work/out" ] || fail "$opt on a changed world played: $(cat "$work/out")"
  grep -q "^orvanto: $work/new.rep cannot be played: it was recorded on another world 1 than $work/world1.wld (world check sum [0-9a-f]\{16\}, the file's [0-9a-f]\{16\}); played on this one it would not show the game that was recorded$" "$work/err" ||
    fail "$opt on a changed world said: $(cat "$work/err")"
done
# The older format holds no sum: it plays on the world as it is, as it always did.
"$work/orvanto" --timedemo "$work/old.rep" >"$work/out" 2>"$work/err" || fail "the old-format replay no longer plays: $(cat "$work/err")"
grep -q '^frames ' "$work/out" || fail "the old-format replay gave: $(cat "$work/out")"

# A world the game does not have, in the file.
{ head -c 10 "$work/new.rep"; printf '\x13\x00'; tail -c +13 "$work/new.rep"; } >"$work/nineteen.rep"
"$work/orvanto" --timedemo "$work/nineteen.rep" >"$work/out" 2>"$work/err"; rc=$?
[ $rc -eq 2 ] && grep -qx "orvanto: $work/nineteen.rep cannot be played: it is a replay of world 19; this game has worlds 1 to 18" "$work/err" ||
  fail "a replay of world 19 ended with status $rc: $(cat "$work/err")"

# A set's world is checked the same way, and the message names the player's file.
text=$golden/../../../data/worlds/world01.txt
mkdir -p "$work/same" "$work/walled"
cp "$text" "$work/same/a.txt"
sed '12s/^#\.\.\.\.\.\.\.\.\.\.\./############/' "$text" >"$work/walled/a.txt"
"$work/orvanto" --timedemo "$work/new.rep" --worlds "$work/same" >"$work/out" 2>"$work/err" &&
  grep -q '^worldState -406$' "$work/out" || fail "the replay does not play on the set of its world: $(cat "$work/err")"
"$work/orvanto" --timedemo "$work/new.rep" --worlds "$work/walled" >"$work/out" 2>"$work/err"; rc=$?
[ $rc -eq 2 ] && grep -q "it was recorded on another world 1 than $work/walled/a.txt (" "$work/err" ||
  fail "the replay on a changed set world: status $rc, said $(cat "$work/err")"

# The replays the build records play on the game's worlds.
if [ -n "$recorded" ]; then
  for rep in "$recorded"/*.rep; do
    [ -f "$rep" ] || continue
    (cd "$game" && ./orvanto --timedemo "$rep") >"$work/out" 2>"$work/err" || fail "$(basename "$rep") does not play: $(cat "$work/err")"
  done
fi
echo "changed world: ok"
