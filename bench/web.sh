#!/usr/bin/env bash
# The browser build's targets beside the desktop build, in one run (a measurement, not a test):
#   bench/web.sh [BUILD]      (BUILD/web from make web, BUILD/game the desktop game)
# Prints one table: download (gzip) <= 20 MB; navigation to the first story frame <= 2 s cold,
# <= 1 s warm; >= 99 % of world 1's frames within 40 +- 4 ms; the browser's CPU <= 4x the
# desktop game's at the main menu and in world 1; the page's timedemo >= 1/4 of the desktop's.
# CPU_WINDOW seconds a CPU case (30). Needs Xvfb and xdotool for the desktop side.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
web=$build/web game=$build/game
export CPU_WINDOW=${CPU_WINDOW:-30}
out=$(mktemp -d /tmp/orvanto-bench-web-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$out/work"' EXIT
[ -f "$web/orvanto.js" ] || { echo "no page in $web: make web first" >&2; exit 1; }

# puppeteer-core as the browser tests have it.
modules=$build/web-tests
if [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  mkdir -p "$modules" && cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
export ORVANTO_WEB_NODE_MODULES=$modules/node_modules

# The desktop: CPU of the game (and of Xvfb beside it) with SDL's dummy sound device, as a
# desktop runs it, at the menu and in world 1; then its timedemo of world 1.
HZ=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
desktop_cpu() {  # menu|world -> "game% xvfb%"
  mkdir -p "$out/work" && rm -rf "$out/work/game" && cp -r "$game" "$out/work/game"
  rm -f "$out/work/game"/orvanto*.ini "$out/work/game"/orvanto.sav "$out/work/game"/orvanto.hig
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/work/display" >/dev/null 2>&1 &
  local xvfb=$! n
  for _ in $(seq 100); do grep -q '[0-9]' "$out/work/display" 2>/dev/null && break; sleep 0.05; done
  n=$(tr -dc 0-9 <"$out/work/display")
  local args=(); [ "$1" = world ] && args=(--world 1)
  (cd "$out/work/game" && DISPLAY=:$n XDG_CONFIG_HOME=$out/work/config XDG_CACHE_HOME=$out/work/cache \
     SDL_AUDIODRIVER=dummy exec ./orvanto "${args[@]}" >/dev/null 2>&1) &
  local pid=$!
  sleep 3
  if [ "$1" = menu ]; then DISPLAY=:$n xdotool key Escape; sleep 2; DISPLAY=:$n xdotool mousemove 700 700; sleep 1; fi
  local a x b y
  a=$(ticks $pid); x=$(ticks $xvfb); sleep "$CPU_WINDOW"; b=$(ticks $pid); y=$(ticks $xvfb)
  kill $pid $xvfb 2>/dev/null; wait $pid $xvfb 2>/dev/null || true
  python3 -c "print(f'{($b - $a) / $HZ / $CPU_WINDOW * 100:.2f} {($y - $x) / $HZ / $CPU_WINDOW * 100:.2f}')"
}
# Every song rendered into the desktop's cache first, as a player's are after their first plays
# (a song's first play renders it on a thread of its own, which the page never does).
if [ -x "$build/bench/orvanto_song" ]; then
  "$build/bench/orvanto_song" --cache "$out/work/cache/orvanto/songs" "$game"/*.mid >/dev/null 2>&1 || true
fi
read -r DM DMX < <(desktop_cpu menu)
read -r DW DWX < <(desktop_cpu world)
best=0
for _ in 1 2 3; do
  f=$(cd "$game" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./orvanto --timedemo "$build/replays/world1-novice-win.rep" | sed -n 's/^fps //p')
  best=$(python3 -c "print(max($best, $f))")
done

node "$root/bench/web.mjs" "$web" "$out/web.json"
python3 - "$out/web.json" "$DM" "$DMX" "$DW" "$DWX" "$best" <<'PY'
import json, sys
w = json.load(open(sys.argv[1]))
dm, dmx, dw, dwx, dfps = map(float, sys.argv[2:])
gz = sum(f['gzip'] for f in w['files']) / 1e6
raw = sum(f['bytes'] for f in w['files']) / 1e6
ok = lambda b: 'ok' if b else 'NOT MET'
rows = [
  ('download, gzip -9 (raw)', f"{gz:.2f} MB ({raw:.2f} MB, {len(w['files'])} files)", '<= 20 MB', ok(gz <= 20)),
  ('navigation to the first story frame, empty cache', f"{w['first_frame_cold_ms']} ms (click at {w['click_cold_ms']} ms)", '<= 2000 ms', ok(w['first_frame_cold_ms'] <= 2000)),
  ('navigation to the first story frame, warm cache', f"{w['first_frame_warm_ms']} ms (click at {w['click_warm_ms']} ms)", '<= 1000 ms', ok(w['first_frame_warm_ms'] <= 1000)),
  ('world 1 frames within 40 +- 4 ms', f"{w['frames_within_4ms_pct']:.2f} % of {w['frames_logged']} (+- 2 ms: {w['frames_within_2ms_pct']:.2f} %; p1/p50/p99/max {w['frame_p1_p50_p99_max']} ms)", '>= 99 %', ok(w['frames_within_4ms_pct'] >= 99)),
  ('  pictures reaching the canvas within 40 +- 4 ms', f"{w['presents_within_4ms_pct']:.2f} % of {w['presents']}", '', ''),
  ('CPU at the main menu: browser | desktop game (Xvfb)', f"{w['cpu_menu_pct']:.2f} % | {dm:.2f} % ({dmx:.2f} %): {w['cpu_menu_pct'] / max(dm, 0.01):.1f}x", '<= 4x', ok(w['cpu_menu_pct'] <= 4 * dm)),
  ('CPU in world 1: browser | desktop game (Xvfb)', f"{w['cpu_world_pct']:.2f} % | {dw:.2f} % ({dwx:.2f} %): {w['cpu_world_pct'] / max(dw, 0.01):.1f}x", '<= 4x', ok(w['cpu_world_pct'] <= 4 * dw)),
  ('timedemo of world 1: page | desktop (best of 3)', f"{max(w['timedemo_fps']):.0f} | {dfps:.0f} fps: {max(w['timedemo_fps']) / dfps * 100:.0f} %", '>= 25 %', ok(max(w['timedemo_fps']) >= dfps / 4)),
]
for r in rows: print('\t'.join(r))
print('largest downloads (gzip):', ', '.join(f"{f['path']} {f['gzip'] / 1e6:.2f} MB" for f in sorted(w['files'], key=lambda f: -f['gzip'])[:4]))
print('warm reload fetched:', ', '.join(w['warm_files']))
for k in ('errors_cold', 'errors_warm'):
  if w[k]: print(k, w[k])
PY
echo "screenshots: $out/web-menu.png $out/web-world1.png"
