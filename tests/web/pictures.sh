#!/usr/bin/env bash
# The page's pictures against the desktop's, pixel for pixel, at a 1024 x 768 logical screen:
# the desktop game in Xvfb (tests/e2e/lib.sh) and the page's canvas in chromium, each at
#   - the story's first still picture: 12.3 s after the opening's first frame, in the middle of
#     the 2.5 s the king stands still (the opening before it fades with the clock, so two runs
#     are never at the same moment of it);
#   - the main menu: the story left with Esc, the pointer parked at 1000, 700 (nothing of the
#     menu moves but the eyes, which follow the pointer).
#   pictures.sh NODE_MODULES_PARENT WEB_DIR GAME_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
modules=$1 web=$2
export E2E_GAME_DIR=$3
[ -f "$web/orvanto.js" ] || { echo "no page in $web: run make web first (make check does); skipped"; exit 77; }
source "$here/../e2e/lib.sh"
start_display
copy_game
move 1000 700
launch
wait_intro
t0=$(date +%s.%N)
sleep "$(python3 -c "import time; print(max(0, 12.3 - (time.time() - $t0)))")"
shot
convert "$WORK/last.png" rgb:"$WORK/desktop.story"
key Escape
wait_main_menu
move 1000 700
sleep 1.5
shot
convert "$WORK/last.png" rgb:"$WORK/desktop.menu"
ORVANTO_WEB_SHOT=$WORK/page bash "$here/run.sh" "$modules" "$web" page.mjs pictures
python3 - "$WORK" <<'PY'
import sys
failed = False
for name, what in (("story", "the story's first still picture"), ("menu", "the main menu")):
    a, b = open(f"{sys.argv[1]}/desktop.{name}", 'rb').read(), open(f"{sys.argv[1]}/page.{name}", 'rb').read()
    if len(a) != len(b):
        print(f"{what}: the page's canvas has {len(b) // 3} pixels, the desktop's screen {len(a) // 3}"); failed = True; continue
    w = 1024
    diff = [i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]
    if diff:
        xs = [p % w for p in diff]; ys = [p // w for p in diff]
        print(f"{what}: {len(diff)} pixels differ, within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}")
        for p in diff[:5]:
            print(f"  ({p % w}, {p // w}): desktop {a[3 * p:3 * p + 3].hex()}, page {b[3 * p:3 * p + 3].hex()}")
        failed = True
    else:
        print(f"{what}: the page's pixels are the desktop's")
sys.exit(1 if failed else 0)
PY
