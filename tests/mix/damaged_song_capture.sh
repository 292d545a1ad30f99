#!/usr/bin/env bash
# A damaged song cache as a player hears it, recorded through SDL's disk audio driver: the
# game's first launch renders the menu's song into a cache folder of its own, a second launch
# records it played from there (the music's level), then random bytes are written over most of
# the cached songs and a third launch records again: no block of it may be louder than the
# music's loudest, some must be silent (the damaged pages), and the next launch renders the song
# again, into the same bytes as the first time.
#   damaged_song_capture.sh BUILD OUT
set -euo pipefail
build=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
game=$build/game
dir=$out/game
rm -rf "$dir" "$out/cache" "$out/config"
mkdir -p "$dir" "$out/config"
for f in "$game"/*; do ln -s "$f" "$dir/"; done
rm -f "$dir"/{orvanto,orvanto2.ini,orvanto.ini,orvanto.sav,orvanto.hig,tempfile.tmp}
cp "$game/orvanto" "$dir/orvanto"
songs=$out/cache/orvanto/songs

run() {  # NAME SECONDS
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/$1.raw" SDL_VIDEODRIVER=dummy XDG_CACHE_HOME="$out/cache" \
    XDG_CONFIG_HOME="$out/config" ORVANTO_ATTRACT_SECONDS=600 timeout 120 ./orvanto --seconds "$2" \
    > "$out/$1.out" 2> "$out/$1.err") || true
}

# A launch that plays until the menu's song is rendered whole (at most 90 s).
render() {  # NAME
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/$1.raw" SDL_VIDEODRIVER=dummy XDG_CACHE_HOME="$out/cache" \
    XDG_CONFIG_HOME="$out/config" ORVANTO_ATTRACT_SECONDS=600 exec ./orvanto --seconds 90 > "$out/$1.out" 2> "$out/$1.err") &
  local pid=$!
  for _ in $(seq 900); do
    ls "$songs"/*.song > /dev/null 2>&1 && break
    kill -0 $pid 2> /dev/null || break
    sleep 0.1
  done
  kill -TERM $pid 2> /dev/null || true
  wait $pid 2> /dev/null || true
}

render first
ls "$songs"/*.song > /dev/null 2>&1 || { echo "FAIL: the first launch rendered no song into $songs"; exit 1; }
mkdir -p "$out/whole"
cp "$songs"/*.song "$out/whole/"
run clean 8
for f in "$songs"/*.song; do
  size=$(stat -c %s "$f")
  # From 40 kB on (about three seconds in) to four fifths of the file.
  python3 - "$f" "$size" << 'PY'
import os, random, sys
path, size = sys.argv[1], int(sys.argv[2])
random.seed(29)
with open(path, "r+b") as f:
    f.seek(40000)
    f.write(bytes(random.getrandbits(8) for _ in range(size * 4 // 5 - 40000)))
PY
done
run damaged 8
python3 - "$out/clean.raw" "$out/damaged.raw" << 'PY'
import struct, sys
def blocks(path):
    data = open(path, "rb").read()
    n = len(data) // 2
    s = struct.unpack("<%dh" % n, data[: 2 * n])
    out = []
    for at in range(0, n - 2048 + 1, 2048):
        b = s[at : at + 2048]
        out.append((sum(v * v for v in b) / 2048) ** 0.5)
    return out
clean, damaged = blocks(sys.argv[1]), blocks(sys.argv[2])
level = max(clean)
loudest = max(damaged)
silent = sum(1 for i, v in enumerate(damaged[: len(clean)]) if v == 0 and clean[i] > 0)
print(f"music's loudest block RMS {level:.0f}; damaged cache: loudest {loudest:.0f}, {silent} blocks silent of {len(damaged)}")
if loudest > level * 1.06:
    print("FAIL: a block of the damaged cache is louder than the music"); sys.exit(1)
if silent == 0:
    print("FAIL: no damaged page was left silent"); sys.exit(1)
PY
render again
for f in "$out"/whole/*.song; do
  cmp -s "$f" "$songs/$(basename "$f")" || { echo "FAIL: $(basename "$f") was not rendered again whole"; exit 1; }
done
echo "ok: the damaged song was never heard and was rendered again"
