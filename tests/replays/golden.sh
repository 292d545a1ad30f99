#!/usr/bin/env bash
# One golden replay: compiles the script, plays it with --timedemo in a private copy of the
# game folder (the bomb's snapshot is written beside the program) and compares the end of the
# game with the expected file. The end the script states ("# expect:" lines) is checked first,
# on its own. ORVANTO_UPDATE_GOLDEN=1 rewrites the expected file instead (still only when the
# stated end holds): do that only when the game was changed on purpose, and say so in the
# commit. make check refuses to run with it.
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

"$tool" make "$script" "$work/golden.rep" "$work"
"$work/orvanto" --timedemo "$work/golden.rep" >"$work/out.txt"
grep -E '^(frames|fps) ' "$work/out.txt" | tr '\n' ' ' | sed "s/^/$(basename "$script" .script): /;s/ $/\n/"
grep -E '^(checksum|worldState|health|score|keys) ' "$work/out.txt" >"$work/got.txt"

# The outcome the script states ("# expect: ..." lines), checked on its own before any
# comparison or rewrite, so a rewritten expected file cannot lock in a broken end:
#   won | bomb | destroyed | playing     how the world stands at the end (exactly one)
#   health|score|keys N, ... above N, ... below N, ... at least N   (N a whole number)
value() { sed -n "s/^$1 //p" "$work/got.txt"; }
state=$(value worldState) health=$(value health)
[[ "$state" =~ ^-?[0-9]+$ && "$health" =~ ^-?[0-9]+$ ]] || { echo "the timedemo gave no end state:" >&2; cat "$work/out.txt" >&2; exit 1; }
ends=0 wrong=()
while IFS= read -r want; do
  set -- $want
  case "$1" in
    won) ends=$((ends + 1)); ((state <= -400 && state >= -406)) || wrong+=("won: worldState $state") ;;
    bomb) ends=$((ends + 1)); ((state >= -6 && state <= 0)) || wrong+=("bomb: worldState $state") ;;
    destroyed) ends=$((ends + 1)); ((state >= -300 && state <= -294 && health <= 0)) || wrong+=("destroyed: worldState $state, health $health") ;;
    playing) ends=$((ends + 1)); ((state > 0 || (state < -6 && state > -294))) || wrong+=("playing: worldState $state") ;;
    health | score | keys)
      got=$(value "$1") n=${!#}
      [[ "$n" =~ ^-?[0-9]+$ ]] || { wrong+=("cannot read '# expect: $want'"); continue; }
      case "$#:${*:2:$#-2}" in
        2:) ((got == n)) || wrong+=("$want: $got") ;;
        3:above) ((got > n)) || wrong+=("$want: $got") ;;
        3:below) ((got < n)) || wrong+=("$want: $got") ;;
        4:"at least") ((got >= n)) || wrong+=("$want: $got") ;;
        *) wrong+=("cannot read '# expect: $want'") ;;
      esac ;;
    *) wrong+=("cannot read '# expect: $want'") ;;
  esac
done < <(sed -n 's/^# expect: *//p' "$script")
[ "$ends" = 1 ] || wrong+=("the script must state one end (won, bomb, destroyed or playing), it states $ends")
if [ ${#wrong[@]} -gt 0 ]; then
  printf 'the replay %s does not end as its script says:\n' "$(basename "$script")" >&2
  printf '  %s\n' "${wrong[@]}" >&2
  exit 1
fi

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
