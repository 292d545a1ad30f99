#!/usr/bin/env bash
# Runs every benchmark of the game and prints one summary table.
#
#   bench/run.sh [--build DIR] [--no-build] [--quick] [--cold-songs] [--only LIST]
#   bench/run.sh DIR       (make bench: DIR is built already; only the bench targets are added)
# LIST is a comma-separated choice of: micro, timedemo, cpu, pacing, start, memory, exit,
# audio, scaling
# (all by default). --quick shortens the timed windows (for trying the script, not for figures).
# The game runs with a song cache of its own (DIR/bench-results/cache as XDG_CACHE_HOME), into
# which every song is rendered before the rows (warm); --cold-songs empties it before every
# launch instead, so that each launch synthesises its songs and renders them anew.
# Everything runs in its own Xvfb displays (with openbox as the window manager when it is
# installed: apt-get install openbox); nothing needs a desktop. Figures and raw logs go to
# DIR/bench-results/.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
DO_BUILD=1
QUICK=0
COLD_SONGS=0
ONLY=micro,timedemo,cpu,pacing,start,memory,exit,audio,scaling
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$(realpath -m "$2"); shift ;;
    --no-build) DO_BUILD=0 ;;
    --quick) QUICK=1 ;;
    --cold-songs) COLD_SONGS=1 ;;
    --only) ONLY=$2; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) BUILD=$(realpath -m "$1"); DO_BUILD=2 ;;  # a build folder made already (make bench)
  esac
  shift
done
want() { [[ ",$ONLY," == *",$1,"* ]]; }

GAME=$BUILD/game/orvanto
OUT=$BUILD/bench-results
mkdir -p "$OUT"
SUMMARY=$OUT/summary.tsv
: > "$SUMMARY"
TCK=$(getconf CLK_TCK)
CPU_WINDOW=30; PACE_WINDOW=60
[ $QUICK = 1 ] && { CPU_WINDOW=5; PACE_WINDOW=10; }

# One row of the summary: what, measured, target, verdict.
row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >> "$SUMMARY"; }
verdict() { python3 -c "import sys; print('ok' if $1 else 'NOT MET')"; }

if [ $DO_BUILD = 1 ]; then
  echo "== building in $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release > "$OUT/cmake.log" 2>&1 || { tail -20 "$OUT/cmake.log"; exit 1; }
  cmake --build "$BUILD" -j"${JOBS:-4}" --target orvanto orvanto_data orvanto_bench orvanto_frames orvanto_song > "$OUT/build.log" 2>&1 ||
    { grep -E "error|Error" "$OUT/build.log" | head -20; exit 1; }
fi
if [ $DO_BUILD = 2 ]; then
  cmake --build "$BUILD" -j"${JOBS:-4}" --target orvanto_bench orvanto_frames orvanto_song > "$OUT/build.log" 2>&1 ||
    { grep -E "error|Error" "$OUT/build.log" | head -20; exit 1; }
fi
[ -x "$GAME" ] || { echo "run.sh: no $GAME; build first" >&2; exit 1; }
[ -f "$BUILD/game/world1.wld" ] || { echo "run.sh: no game data in $BUILD/game" >&2; exit 1; }

# ---- The songs' cache: the bench's own, warm (every song rendered first) unless --cold-songs
export XDG_CACHE_HOME=$OUT/cache
SONG_CACHE=$XDG_CACHE_HOME/orvanto/songs
if [ $COLD_SONGS = 1 ]; then
  echo "== song cache: cold (emptied before every launch: each launch synthesises its songs and renders them)"
  row "song cache" "cold: emptied before every launch" "" ""
elif [ -x "$BUILD/bench/orvanto_song" ]; then
  "$BUILD/bench/orvanto_song" --cache "$SONG_CACHE" "$BUILD"/game/*.mid > "$OUT/songs.txt" 2>&1
  echo "== song cache: warm (every song rendered into $SONG_CACHE before the rows)"
  row "song cache" "warm: every song rendered before the rows ($(grep -c 'rendered' "$OUT/songs.txt") songs, $(du -sm "$SONG_CACHE" | cut -f1) MB)" "" ""
fi

# ---- Xvfb and the program under it
XVFB_PID=; GAME_PID=; WM_PID=; DISP=
WM=$(command -v openbox || command -v evilwm || true)
start_xvfb() {  # WxH
  for n in $(seq 140 199); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb :$n -screen 0 "${1}x24" -nolisten tcp -noreset > "$OUT/xvfb-$n.log" 2>&1 &
    XVFB_PID=$!
    DISP=:$n; export DISPLAY=$DISP
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    sleep 0.2
    # A window manager, as on a desktop: without one SDL waits 100 ms for full screen.
    if [ -n "$WM" ]; then "$WM" > "$OUT/wm-$n.log" 2>&1 & WM_PID=$!; sleep 0.5; fi
    return 0
  done
  echo "run.sh: no free display" >&2; return 1
}
stop_all() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2> /dev/null && wait "$GAME_PID" 2> /dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2> /dev/null && wait "$WM_PID" 2> /dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null && wait "$XVFB_PID" 2> /dev/null
  GAME_PID=; XVFB_PID=; WM_PID=
}
trap stop_all EXIT
# The game's own files go to a scratch copy of the game folder's settings each run.
fresh_settings() { rm -f "$BUILD/game/orvanto.ini" "$BUILD/game/orvanto2.ini" "$BUILD/game/tempfile.tmp"; }
launch() {  # env... -- args...
  fresh_settings
  [ $COLD_SONGS = 1 ] && rm -rf "$SONG_CACHE"
  env DISPLAY=$DISP "$@" > "$OUT/game.out" 2> "$OUT/game.err" &
  GAME_PID=$!
}
# utime + stime of a process, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2> /dev/null || echo 0; }
# Share of one core used by process $1 over $2 seconds, in per cent.
cpu_share() {
  local a b
  a=$(ticks "$1"); sleep "$2"; b=$(ticks "$1")
  python3 -c "print(f'{($b - $a) / $TCK / $2 * 100:.2f}')"
}
key() { xdotool key --clear "$1" > /dev/null 2>&1; }
click() { xdotool mousemove "$1" "$2" click 1 > /dev/null 2>&1; sleep 0.3; }
# Main-menu buttons on a 1024 x 768 screen (the panels are centred).
STORY_XY="510 477"; NEWGAME_XY="510 413"; BEGIN_XY="395 584"

# ---- 1. Google Benchmark targets
if want micro; then
  echo "== Google benchmarks"
  MIN=0.5; [ $QUICK = 1 ] && MIN=0.05
  start_xvfb 1024x768  # for the runs that present to a real window (arg 1)
  ORVANTO_GAME_DIR=$BUILD/game "$BUILD/bench/orvanto_bench" --benchmark_min_time=$MIN \
    --benchmark_out="$OUT/micro.json" --benchmark_out_format=json > "$OUT/micro.txt" 2>&1
  stop_all
  python3 - "$OUT/micro.json" >> "$SUMMARY" << 'EOF'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
def us(b): return b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b["time_unit"]]
for name, b in runs.items():
    if name.replace("Naive", "").replace("MaskMethod", "") != name and (name.replace("Naive", "") in runs or name.replace("MaskMethod", "") in runs):
        continue
    if b.get("error_occurred"):
        print(f"{name}\tskipped: {b.get('error_message', '')}\t\t"); continue
    t = us(b)
    extra = []
    for suffix in ("Naive", "MaskMethod"):
        base = name.split("/")
        naive = "/".join([base[0] + suffix] + base[1:])
        if naive in runs and not runs[naive].get("error_occurred"):
            extra.append(f"{suffix.lower()} {us(runs[naive]):.1f} us = {us(runs[naive]) / t:.1f}x")
    print(f"{name}\t{t:.2f} us = {t / 400:.4f} % of 40 ms" + ("; " + "; ".join(extra) if extra else "") + "\t< 40 ms\t" + ("ok" if t < 40000 else "NOT MET"))
EOF
fi

# ---- 2. Timedemo: frames per second on one core
if want timedemo; then
  echo "== timedemo"
  FRAMES=15000; [ $QUICK = 1 ] && FRAMES=2000
  # World 1 as the player flies it: the golden replay of the four bands to the exit, made
  # into a replay file by the tests' script tool (or any replay given in the environment).
  REPLAY=${ORVANTO_TIMEDEMO_REPLAY:-}
  SCRIPT=$ROOT/tests/replays/golden/flight_walls.script
  if [ -z "$REPLAY" ] && [ -f "$SCRIPT" ]; then
    cmake --build "$BUILD" -j"${JOBS:-4}" --target orvanto_replay_script > "$OUT/build-replay.log" 2>&1
    TOOL=$(find "$BUILD" -name orvanto_replay_script -type f -perm -u+x | head -1)
    [ -n "$TOOL" ] && "$TOOL" make "$SCRIPT" "$OUT/world1.rep" > /dev/null 2>&1 && REPLAY=$OUT/world1.rep
  fi
  if [ -n "$REPLAY" ] && "$GAME" --help 2>&1 | grep -q -- --timedemo; then
    : > "$OUT/timedemo.txt"
    for _ in 1 2 3 4 5; do taskset -c 0 "$GAME" --timedemo "$REPLAY" >> "$OUT/timedemo.txt" 2>&1; done
    # The median of five runs.
    FPS=$(awk '$1 == "fps" {print $2}' "$OUT/timedemo.txt" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
    N=$(awk '$1 == "frames" {print $2; exit}' "$OUT/timedemo.txt")
    WHAT="timedemo of world 1 ($(basename "$REPLAY"), $N frames; orvanto --timedemo, taskset -c 0, median of 5)"
    row "$WHAT" "${FPS:-?} fps" ">= 20000 fps" "$(verdict "${FPS:-0} >= 20000")"
    taskset -c 0 "$BUILD/bench/orvanto_frames" --frames $FRAMES --dir "$BUILD/game" > "$OUT/timedemo-frames.txt" 2>&1
    FPS=$(awk '{for (i = 1; i < NF; i++) if ($i == "fps") print $(i + 1)}' "$OUT/timedemo-frames.txt")
    WHAT="  world 1, $FRAMES frames of thrust, kept alive (orvanto_frames, taskset -c 0)"
  else
    taskset -c 0 "$BUILD/bench/orvanto_frames" --frames $FRAMES --dir "$BUILD/game" > "$OUT/timedemo.txt" 2>&1
    FPS=$(awk '{for (i = 1; i < NF; i++) if ($i == "fps") print $(i + 1)}' "$OUT/timedemo.txt")
    WHAT="world 1, $FRAMES frames headless (orvanto_frames, taskset -c 0)"
  fi
  row "$WHAT" "${FPS:-?} fps" ">= 20000 fps" "$(verdict "${FPS:-0} >= 20000")"
  taskset -c 0 "$BUILD/bench/orvanto_frames" --frames $((FRAMES / 3)) --compose --dir "$BUILD/game" > "$OUT/timedemo-compose.txt" 2>&1
  FPS2=$(awk '{for (i = 1; i < NF; i++) if ($i == "fps") print $(i + 1)}' "$OUT/timedemo-compose.txt")
  row "  the same, composing the 1024x768 screen each frame" "${FPS2:-?} fps" "(for reference)" ""
fi

# ---- 3. CPU use under Xvfb 1024x768: menu, world, story; without a sound device, with one,
# and the spinning pacing with one. SDL_AUDIODRIVER=dummy opens a device that pulls samples in
# real time as a sound card does (so the music is synthesised); "none" names no driver at all,
# so the game plays silent. The targets are judged on the device's figures.
NODEV=SDL_AUDIODRIVER=none; DEV=SDL_AUDIODRIVER=dummy
cpu_case() {  # audio(none/dummy) spin(0/1) scenario [WxH]
  local audio=$1 spin=$2 scen=$3 screen=${4:-1024x768} game xv
  start_xvfb "$screen" || return
  local envs=(SDL_AUDIODRIVER=$audio); [ "$spin" = 1 ] && envs+=(ORVANTO_SPIN_PACING=1)
  case $scen in
    menu)  launch "${envs[@]}" "$GAME"; sleep 2; key Escape; sleep 2; xdotool mousemove 700 700 > /dev/null 2>&1; sleep 1 ;;
    world) launch "${envs[@]}" "$GAME" --world 1; sleep 3 ;;
    story|story-animated)
      launch "${envs[@]}" "$GAME"; sleep 2; key Escape; sleep 2; click $STORY_XY; xdotool mousemove 700 700 > /dev/null 2>&1; sleep 0.5 ;;
  esac
  local window=$CPU_WINDOW
  [ "$scen" = story ] && [ $window -gt 26 ] && window=26  # the opening chapter lasts 28 s
  # Steps 4 and 5 of the opening chapter redraw the scene every tick, from 3 s to 10 s.
  [ "$scen" = story-animated ] && { sleep 2.7; window=6; }
  local a x b y
  a=$(ticks $GAME_PID); x=$(ticks $XVFB_PID); sleep $window; b=$(ticks $GAME_PID); y=$(ticks $XVFB_PID)
  game=$(python3 -c "print(f'{($b - $a) / $TCK / $window * 100:.2f}')")
  xv=$(python3 -c "print(f'{($y - $x) / $TCK / $window * 100:.2f}')")
  stop_all
  echo "$game $xv"
}
if want cpu; then
  echo "== CPU use under Xvfb (${CPU_WINDOW} s each; no device, device, device with spinning pacing)"
  for scen in menu world story story-animated; do
    case $scen in menu) T=1.5 ;; world) T=3 ;; story*) T=3 ;; esac
    read -r GN XN < <(cpu_case none 0 $scen)
    read -r G X < <(cpu_case dummy 0 $scen)
    read -r GS XS < <(cpu_case dummy 1 $scen)
    RATIO=$(python3 -c "print(f'{$GS / max($G, 0.01):.0f}')")
    row "CPU at the $scen (game; Xvfb beside it): no device | device" "$GN % (Xvfb $XN %) | $G % (Xvfb $X %)" "<= $T % of a core with a device" "$(verdict "$G <= $T")"
    row "  spinning pacing with a device (ORVANTO_SPIN_PACING=1)" "$GS % (Xvfb $XS %), ours ${RATIO}x lower" ">= 30x lower" \
      "$(verdict "$GS >= 30 * max($G, 0.01)")"
  done
  # The same at a 1920x1080 display (the window fills it, scaled).
  for scen in menu world; do
    case $scen in menu) T=1.5 ;; world) T=3 ;; esac
    read -r GN XN < <(cpu_case none 0 $scen 1920x1080)
    read -r G X < <(cpu_case dummy 0 $scen 1920x1080)
    row "CPU at the $scen at 1920x1080: no device | device" "$GN % (Xvfb $XN %) | $G % (Xvfb $X %)" "<= $T % of a core with a device" "$(verdict "$G <= $T")"
  done
fi

# ---- 4. Frame pacing over a minute of play, then with every core busy (all cores, and two)
# pace_case LABEL WINDOW LOOPS CPUS SESSION TARGET: the game in world 1 for WINDOW s with LOOPS
# busy loops (0 for none; "cores" for one a core of CPUS), pinned with the game to CPUS ("all"
# for none); SESSION "own" starts the loops in a session of their own (another program's), "game"
# in the script's, the game's. Prints the summary rows.
pace_case() {
  local label=$1 window=$2 loops=$3 cpus=$4 session=$5 target=$6 pin=() loaders=() n
  [ "$cpus" != all ] && pin=(taskset -c "$cpus")
  if [ "$loops" = cores ]; then
    n=$(nproc); [ "$cpus" != all ] && n=$(echo "$cpus" | tr ',' '\n' | wc -l)
    for _ in $(seq "$n"); do
      if [ "$session" = own ]; then setsid "${pin[@]}" bash -c 'while :; do :; done' & else "${pin[@]}" bash -c 'while :; do :; done' & fi
      loaders+=($!)
    done
  fi
  start_xvfb 1024x768
  LOG=$OUT/frames.log; rm -f "$LOG"
  launch ORVANTO_FRAME_LOG="$LOG" ORVANTO_TIMING=1 "${pin[@]}" "$GAME" --world 1 --seconds $((window + 4))
  wait $GAME_PID; GAME_PID=
  for p in "${loaders[@]}"; do kill "$p" 2> /dev/null; done
  [ ${#loaders[@]} -gt 0 ] && wait "${loaders[@]}" 2> /dev/null  # (a bare wait would wait for Xvfb)
  stop_all
  local granted
  granted=$(sed -n 's/^orvanto-timing: loop-thread \(.*\) [0-9.]*$/\1/p' "$OUT/game.err" | head -1)
  cp "$LOG" "$OUT/frames-$(echo "$label" | tr -c 'a-z0-9' '-' | cut -c1-60).log" 2> /dev/null
  if [ -s "$LOG" ]; then
    python3 - "$LOG" "$window" "$label" "$target" "${granted:-not said}" >> "$SUMMARY" << 'EOF'
import sys
t = [float(l.split()[0]) for l in open(sys.argv[1]) if l.strip()]
win, label, target, granted = float(sys.argv[2]), sys.argv[3], float(sys.argv[4]), sys.argv[5]
t = [x for x in t if t[0] + 2 <= x]          # leave the first two seconds (start-up)
t = [x for x in t if x < t[0] + win]
d = sorted((b - a) * 1000 for a, b in zip(t, t[1:]))
def pct(p): return d[min(len(d) - 1, int(p / 100 * len(d)))]
within = sum(38 <= x <= 42 for x in d) / len(d) * 100
mean = sum(d) / len(d)
verdict = "" if target == 0 else ("ok" if within >= target else "NOT MET")
print(f"{label}: p1 {pct(1):.2f}, p50 {pct(50):.2f}, p99 {pct(99):.2f}, max {d[-1]:.2f} ms (loop thread: {granted})\t"
      f"{within:.2f} % within 40 +- 2 ms\t{f'>= {target:g} %' if target else '(for reference)'}\t{verdict}")
short = sum(x <= 40 for x in d)
if label.startswith("frame intervals over"):
    print(f"  shortest and mean interval ({len(t)} frames in {win:.0f} s)\tshortest {d[0]:.3f} ms, mean {mean:.3f} ms "
          f"({(mean - 40) * 1000:.0f} us over 40); {short} at or below 40 ms\tnone <= 40 ms, mean <= 40.2 ms\t"
          f"{'ok' if short == 0 and mean <= 40.2 else 'NOT MET'}")
else:
    print(f"  the same: shortest and mean interval\tshortest {d[0]:.3f} ms, mean {mean:.3f} ms; {short} at or below 40 ms\t\t")
EOF
  else
    row "$label" "no frame log written (the program lacks ORVANTO_FRAME_LOG)" "" "not measured"
  fi
}
if want pacing; then
  LOAD_WINDOW=30; [ $QUICK = 1 ] && LOAD_WINDOW=5
  echo "== frame pacing (${PACE_WINDOW} s; then with every core busy, ${LOAD_WINDOW} s each)"
  pace_case "frame intervals over ${PACE_WINDOW} s" $PACE_WINDOW 0 all own 99
  pace_case "all $(nproc) cores busy (the loops in a session of their own)" $LOAD_WINDOW cores all own 97
  pace_case "all $(nproc) cores busy (the loops in the game's session)" $LOAD_WINDOW cores all game 0
  pace_case "two cores (taskset -c 0,1), idle" $LOAD_WINDOW 0 0,1 own 99
  pace_case "two cores (taskset -c 0,1) both busy (the loops in a session of their own)" $LOAD_WINDOW cores 0,1 own 97
fi

# ---- 5. Start: launch to the first story frame; the game screen's loading at the first LeaveIntro
start_once() {  # audio -> first-present-ms load-ms leave-to-menu-ms main-to-window-ms audio-ms launch-to-main-ms
  start_xvfb 1024x768
  local t0
  t0=$(date +%s.%N)
  launch SDL_AUDIODRIVER=${1:-dummy} ORVANTO_TIMING=1 "$GAME"
  sleep 2; key Escape; sleep 2
  stop_all
  python3 - "$t0" "$OUT/game.err" << 'EOF'
import sys
t0 = float(sys.argv[1]) * 1000
ev = {}
for l in open(sys.argv[2]):
    p = l.split()
    if len(p) >= 3 and p[0] == "orvanto-timing:":
        ev.setdefault(p[1] + (" " + p[2] if p[1] == "present" else ""), float(p[-1]))
first = ev.get("present Intro")
load = ev["game-load-end"] - ev["game-load-begin"] if "game-load-end" in ev and "game-load-begin" in ev else None
leave = ev.get("leave-intro")
menu = ev.get("present MenuForm")
window = ev.get("window-made")
audio = ev.get("audio-opened", ev.get("audio-made"))  # the device opens after the first frame
main = ev.get("main")
f = lambda v: "?" if v is None else f"{v:.1f}"
print(f(first - t0 if first else None), f(load), f(menu - leave if menu and leave else None),
      f(window - main if window and main else None), f(audio - window if audio and window else None),
      f(main - t0 if main else None))
EOF
}
if want start; then
  echo "== start-up"
  if grep -q ORVANTO_TIMING "$GAME"; then
    start_once > /dev/null  # warms the page cache
    FIRSTS=(); WINDOWS=(); AUDIOS=(); LOADS=(); MENUS=(); NODEV=(); MAINS=()
    for _ in 1 2 3 4 5; do
      read -r F _ _ _ _ _ < <(start_once none); NODEV+=("$F")
      read -r F L M W A P < <(start_once dummy)
      FIRSTS+=("$F"); WINDOWS+=("$W"); AUDIOS+=("$A"); LOADS+=("$L"); MENUS+=("$M"); MAINS+=("$P")
    done
    L1=${LOADS[0]} L2=${LOADS[1]} M1=${MENUS[0]} M2=${MENUS[1]}
    FMAX=$(printf '%s\n' "${FIRSTS[@]}" | sed 's/?/1e9/' | sort -g | tail -1)
    if sync && echo 3 > /proc/sys/vm/drop_caches 2> /dev/null; then
      read -r FC LC MC _ _ _ < <(start_once)
      COLD="cold (page cache dropped): first story frame $FC ms, game screen loaded in $LC ms, LeaveIntro to menu $MC ms"
    else
      COLD="cold start not measured: dropping the page cache is not permitted here"
    fi
    row "launch to the first story frame (warm, five runs): no device | device" \
      "$(IFS=/; echo "${NODEV[*]}" | sed 's|/| / |g') | $(IFS=/; echo "${FIRSTS[*]}" | sed 's|/| / |g') ms" "<= 100 ms with a device" "$(verdict "$FMAX <= 100")"
    row "  device: launch to main; main to the window made; the window to the sound device opened (after the first frame; ms)" "$(IFS=/; echo "${MAINS[*]}" | sed 's|/| / |g'); $(IFS=/; echo "${WINDOWS[*]}" | sed 's|/| / |g'); $(IFS=/; echo "${AUDIOS[*]}" | sed 's|/| / |g')" "" ""
    row "game screen's loading at the first LeaveIntro (warm)" "$L1 / $L2 ms (LeaveIntro to menu shown: $M1 / $M2 ms)" "<= 300 ms" "$(verdict "max(${L1/\?/1e9}, ${L2/\?/1e9}) <= 300")"
    row "  $COLD" "" "" ""
  else
    row "start-up times" "not measured: the program prints no ORVANTO_TIMING marks" "<= 150 / 300 ms" "not measured"
  fi
fi

# ---- 6. Peak memory over a session: story, menu, a world, a story chapter; without and with
# a sound device
session_peak() {  # audio -> "session-MB world1-alone-MB"
  start_xvfb 1024x768
  launch SDL_AUDIODRIVER=$1 "$GAME"
  sleep 4; key Escape; sleep 2                      # the opening story, then the menu
  click $NEWGAME_XY; click $BEGIN_XY; sleep 8         # world 1
  import -window root "$OUT/session-world-$1.png" 2> /dev/null
  key Escape; sleep 0.5; key Escape; sleep 3          # give the world up: the end panel
  xdotool mousemove 514 471 click 1 > /dev/null 2>&1; sleep 1   # MAIN MENU
  click $STORY_XY; sleep 8                            # a story chapter
  import -window root "$OUT/session-story-$1.png" 2> /dev/null
  local hwm hwm1
  hwm=$(awk '/VmHWM/ {print $2}' /proc/$GAME_PID/status)
  stop_all
  start_xvfb 1024x768
  launch SDL_AUDIODRIVER=$1 "$GAME" --world 1; sleep 6
  hwm1=$(awk '/VmHWM/ {print $2}' /proc/$GAME_PID/status)
  stop_all
  python3 -c "print(f'{${hwm:-0} / 1024:.1f} {${hwm1:-0} / 1024:.1f}')"
}
if want memory; then
  echo "== peak memory"
  read -r MBN MB1N < <(session_peak none)
  read -r MB MB1 < <(session_peak dummy)
  row "peak resident memory (VmHWM), story + menu + world 1 + story: no device | device" \
    "$MBN MB | $MB MB (--world 1 alone: $MB1N | $MB1 MB)" "<= 64 MB with a device" "$(verdict "$MB <= 64 and $MB > 0")"
  # A 60 MB replay (30 million empty frames, format version 1) played headless for 2 s: the
  # file is read as it is played, never whole, so it costs what a short one does.
  python3 - "$OUT/replay60.rep" << 'EOF'
import struct, sys
n = 30_000_000
with open(sys.argv[1], "wb") as f:
    f.write(b"ORVREPL\0" + struct.pack("<hhBhfdQi", 1, 1, 0, 0, 0.0, 36000.0, 1, n))
    f.write(bytes(2 * n))
EOF
  /usr/bin/time -v "$GAME" --headless --replay "$OUT/replay60.rep" --seconds 2 > /dev/null 2> "$OUT/replay60.txt"
  RMB=$(awk -F: '/Maximum resident/ {printf "%.0f", $2 / 1024}' "$OUT/replay60.txt")
  rm -f "$OUT/replay60.rep"
  row "peak resident memory of --headless --replay on a 60 MB replay, 2 s (/usr/bin/time -v)" "${RMB:-?} MB" \
    "<= 64 MB" "$(verdict "${RMB:-0} <= 64 and ${RMB:-0} > 0")"
fi

# ---- 6b. EXIT: from the click on the main menu's EXIT to the end of the process, with the
# settings files written
EXIT_XY="510 637"
exit_once() {  # audio -> ms, "?" when it did not end in 10 s, "(no files)" when nothing was written
  start_xvfb 1024x768
  launch SDL_AUDIODRIVER=$1 "$GAME"
  sleep 2; key Escape; sleep 3
  xdotool mousemove $EXIT_XY > /dev/null 2>&1; sleep 0.3
  local ms
  ms=$(python3 - "$GAME_PID" << 'EOF'
import subprocess, sys, time
pid = sys.argv[1]
def alive():
    try: return open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0] not in "ZX"
    except OSError: return False
# The game acts on the button going down; xdotool itself takes 0.1 s or more to end, so the
# clock starts as it is started and is not waited for.
t0 = time.monotonic()
subprocess.Popen(["xdotool", "mousedown", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while alive() and time.monotonic() - t0 < 10: time.sleep(0.001)
print(f"{(time.monotonic() - t0) * 1000:.0f}" if not alive() else "?")
EOF
)
  wait "$GAME_PID" 2> /dev/null; GAME_PID=
  [ -s "$BUILD/game/orvanto.ini" ] && [ -s "$BUILD/game/orvanto2.ini" ] || ms="$ms(no files)"
  stop_all
  echo "$ms"
}
if want exit; then
  echo "== EXIT"
  EN=(); ED=()
  for _ in 1 2 3 4 5; do EN+=("$(exit_once none)"); ED+=("$(exit_once dummy)"); done
  EMAX=$(printf '%s\n' "${ED[@]}" | sed 's/.*[?(].*/1e9/' | sort -g | tail -1)
  row "EXIT click to process end, settings written (5 runs): no device | device" \
    "$(IFS=/; echo "${EN[*]}" | sed 's|/| / |g') ms | $(IFS=/; echo "${ED[*]}" | sed 's|/| / |g') ms" "<= 300 ms with a device" "$(verdict "$EMAX <= 300")"
fi

# ---- 6c. The sound callback's lateness in a world while every core is busy with another
# process (one busy loop a core, at the same priority)
if want audio; then
  echo "== sound callback under a fully loaded machine"
  LOADERS=()
  for _ in $(seq "$(nproc)"); do (while :; do :; done) & LOADERS+=($!); done
  start_xvfb 1024x768
  launch SDL_AUDIODRIVER=dummy ORVANTO_TIMING=1 "$GAME" --world 1 --seconds 20
  wait "$GAME_PID"; GAME_PID=
  for p in "${LOADERS[@]}"; do kill "$p" 2> /dev/null; done
  wait "${LOADERS[@]}" 2> /dev/null
  stop_all
  # orvanto-timing: audio-lateness CALLS BUFFER-MS P99-MS MAX-MS LATE-CALLS MS
  read -r CALLS BUF P99 LMAX LATE < <(awk '$2 == "audio-lateness" {print $3, $4, $5, $6, $7}' "$OUT/game.err")
  if [ -n "${CALLS:-}" ]; then
    row "sound callback lateness, world 1 for 20 s with all $(nproc) cores busy" \
      "$CALLS callbacks of $BUF ms: p99 $P99 ms, max $LMAX ms late; $LATE later than a buffer" "none later than a buffer" "$(verdict "$LATE == 0")"
  else
    row "sound callback lateness" "not measured: the program printed no audio-lateness line" "" "not measured"
  fi
fi

# ---- 7. Scaling: a world full screen at 1920x1080 (1280x720 at 1.5) and 3840x2160 (1097x617
# at 3.5) against 1024x768 (1x): the program's CPU in world 1, and the present alone (micro)
if want scaling; then
  echo "== scaling"
  per_frame() {  # screen -> "game-% xvfb-% game-ms-a-frame"
    start_xvfb "$1"
    launch "$GAME" --world 1; sleep 3
    local a x b y
    a=$(ticks $GAME_PID); x=$(ticks $XVFB_PID); sleep $CPU_WINDOW; b=$(ticks $GAME_PID); y=$(ticks $XVFB_PID)
    stop_all
    python3 -c "w = $CPU_WINDOW; print(f'{($b - $a) / $TCK / w * 100:.2f} {($y - $x) / $TCK / w * 100:.2f} {($b - $a) / $TCK / (w * 25) * 1000:.3f}')"
  }
  present_us() {  # screen -> "fill-us sharp-us logical-w logical-h scale"
    start_xvfb "$1"
    ORVANTO_GAME_DIR=$BUILD/game "$BUILD/bench/orvanto_bench" --benchmark_filter='BM_WorldPresentOnDisplay' \
      --benchmark_min_time=${MIN:-0.5} --benchmark_out="$OUT/present-$1.json" --benchmark_out_format=json > "$OUT/present-$1.txt" 2>&1
    stop_all
    python3 - "$OUT/present-$1.json" << 'EOF2'
import json, sys
b = {x["name"]: x for x in json.load(open(sys.argv[1]))["benchmarks"] if x.get("run_type", "iteration") == "iteration"}
def us(x): return x["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[x["time_unit"]]
f = b.get("BM_WorldPresentOnDisplay/0/manual_time"); s = b.get("BM_WorldPresentOnDisplay/1/manual_time")
if not f or f.get("error_occurred"): print("? ? ? ? ?")
else: print(f"{us(f):.0f} {us(s):.0f} {f['logical_w']:.0f} {f['logical_h']:.0f} {round(f['scale'], 2):g}")
EOF2
  }
  MIN=0.5; [ $QUICK = 1 ] && MIN=0.05
  read -r G1 X1 M1 < <(per_frame 1024x768)
  read -r P1 S1 _ < <(present_us 1024x768)
  row "world 1 full screen at 1024x768 (1024x768 at 1): CPU of the game (Xvfb)" "$G1 % ($X1 %), $M1 ms a frame" "(the reference)" ""
  row "  presenting a world frame (fill / sharp)" "$P1 / $S1 us" "(for reference)" ""
  for screen in 1920x1080 3840x2160; do
    read -r G X M < <(per_frame $screen)
    read -r P S LW LH K < <(present_us $screen)
    D=$(python3 -c "print(f'{$M - $M1:.3f}')")
    row "world 1 full screen at $screen (${LW}x$LH at $K): CPU of the game (Xvfb)" "$G % ($X %), $M ms a frame, $D ms more" "<= 2 ms more a frame" "$(verdict "$D <= 2")"
    row "  presenting a world frame (fill / sharp)" "$P / $S us ($(python3 -c "import sys; v = sys.argv[1]; print(f'{float(v) / 400:.2f}' if v != '?' else '?')" "$P") % of 40 ms)" "(for reference)" ""
  done
fi

# ---- The table
echo
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u +%FT%TZ)"
python3 - "$SUMMARY" << 'EOF'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
w = [max(len(r[i]) if i < len(r) else 0 for r in rows + [["what", "measured", "target", "verdict"]]) for i in range(4)]
w[0] = min(w[0], 70)
def line(r): print("  ".join((r[i] if i < len(r) else "").ljust(w[i]) for i in range(4)).rstrip())
line(["what", "measured", "target", "verdict"])
line(["-" * w[0], "-" * w[1], "-" * w[2], "-" * w[3]])
for r in rows: line(r)
EOF
