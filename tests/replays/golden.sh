#!/usr/bin/env bash
# One golden replay: compiles the script, plays it with --timedemo in a private copy of the
# game folder (the bomb's snapshot is written beside the program) and compares the end of the
# game with the expected file. ORVANTO_UPDATE_GOLDEN=1 rewrites the expected file instead: do
# that only when the game was changed on purpose, and say so in the commit.
# usage: golden.sh TOOL GAME_DIR NAME.script NAME.expected
set -euo pipefail
tool=$1 game=$2 script=$3 expected=$4
work=$(mktemp -d /tmp/orvanto-golden-XXXXXX)
trap 'rm -rf "$work"' EXIT

cp "$game/orvanto" "$work/orvanto"
for f in "$game"/*; do
  case $(basename "$f") in
    orvanto | orvanto.ini | orvanto2.ini | orvanto.sav | orvanto.hig | tempfile.tmp) ;;
    *) ln -s "$f" "$work/" ;;
  esac
done

"$tool" make "$script" "$work/golden.rep"
"$work/orvanto" --timedemo "$work/golden.rep" >"$work/out.txt"
grep -E '^(frames|fps) ' "$work/out.txt" | tr '\n' ' ' | sed "s/^/$(basename "$script" .script): /;s/ $/\n/"
grep -E '^(checksum|worldState|health|score|keys) ' "$work/out.txt" >"$work/got.txt"

if [ "${ORVANTO_UPDATE_GOLDEN:-0}" = 1 ]; then
  cp "$work/got.txt" "$expected"
  echo "rewrote $expected"
  exit 0
fi
[ -f "$expected" ] || { echo "no expected file $expected (run with ORVANTO_UPDATE_GOLDEN=1 to make it)" >&2; exit 1; }
if ! diff -u "$expected" "$work/got.txt"; then
  echo "the replay $(basename "$script") ends differently: a changed game, or a fault" >&2
  exit 1
fi
