#!/usr/bin/env bash
# The page's main menu against the desktop's, pixel for pixel, at a 1024 x 768 logical screen:
# the desktop game in Xvfb (tests/e2e/lib.sh) and the page's canvas in chromium, each with the
# story left by Esc and the pointer parked at 1000, 700 (the menu is still there: nothing of it
# moves but the eyes, which follow the pointer).
#   menu_pixels.sh NODE_MODULES_PARENT WEB_DIR GAME_DIR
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
key Escape
wait_main_menu
move 1000 700
sleep 1.5
shot
convert "$WORK/last.png" rgb:"$WORK/desktop.rgb"
ORVANTO_WEB_SHOT=$WORK/page.rgb bash "$here/run.sh" "$modules" "$web" page.mjs menu
python3 - "$WORK/desktop.rgb" "$WORK/page.rgb" <<'PY'
import sys
a, b = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
if len(a) != len(b):
    sys.exit(f"the page's canvas has {len(b) // 3} pixels, the desktop's screen {len(a) // 3}")
w = 1024
diff = [i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]
if diff:
    xs = [p % w for p in diff]; ys = [p // w for p in diff]
    print(f"{len(diff)} pixels differ, within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}")
    for p in diff[:5]:
        print(f"  ({p % w}, {p // w}): desktop {a[3 * p:3 * p + 3].hex()}, page {b[3 * p:3 * p + 3].hex()}")
    sys.exit(1)
print("the page's main menu is the desktop's, pixel for pixel")
PY
