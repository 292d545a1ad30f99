#!/bin/bash
# Plays the whole story headless with the made pictures and keeps what the player sees, as
# PNG files, in four passes: English at 1024 x 768, 800 x 600 and 1920 x 1080, and Dutch at
# 1024 x 768.
#   story_shots.sh <build folder> [output folder, /tmp/story-shots]
# Build the orvanto_data and orvanto_story_shots targets first. Needs ImageMagick.
set -euo pipefail
build=${1:?usage: story_shots.sh <build folder> [output folder]}
out=${2:-/tmp/story-shots}
tool=$build/tests/story/orvanto_story_shots
[ -x "$tool" ] || { echo "no $tool: build the orvanto_story_shots target" >&2; exit 1; }
for pass in "en1024 1024 768 0" "en800 800 600 0" "en1920 1920 1080 0" "nl1024 1024 768 1"; do
  read -r name w h lang <<<"$pass"
  rm -rf "${out:?}/$name"
  "$tool" "$build/game" "$out/$name" "$w" "$h" "$lang"
  find "$out/$name" -name '*.bmp' -print0 |
    xargs -0 -P "$(nproc)" -I{} sh -c 'convert "$1" "${1%.bmp}.png" && rm "$1"' _ {}
done
echo "shots in $out"
