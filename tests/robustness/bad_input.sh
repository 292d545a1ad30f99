#!/usr/bin/env bash
# The real program on damaged data: each case copies the game folder, damages one thing,
# starts the game headless straight into world 1 for 75 frames and expects a normal exit
# (code 0, no sanitizer report). The frames run on a step clock with no pacing
# (--frames), so a case takes only the machine's time for them; the cases run side by side,
# one for each core.
# Usage: bad_input.sh GAME_DIR [PROGRAM]      (PROGRAM defaults to GAME_DIR/orvanto)
#        bad_input.sh --env-game PROGRAM       (GAME_DIR from $ORVANTO_GAME_DIR: a build without
#                                               data of its own, the sanitizer build)
#        bad_input.sh --list GAME_DIR          (print the cases)
set -euo pipefail

frames=75
here=$(cd "$(dirname "$0")" && pwd)

# ---- The cases, one a line: KIND ARGUMENT
list_cases() {
  local game=$1 f
  # Every data file missing in turn, and every picture replaced by something that is not one.
  (cd "$game" && find . -maxdepth 1 -type f ! -name orvanto -printf '%f\n' | LC_ALL=C sort) | while IFS= read -r f; do
    case "$f" in orvanto*.ini | orvanto.sav | orvanto.hig | tempfile.tmp | *.new | *.tmp-*) continue ;; esac
    echo "missing $f"
    case "$f" in *.gif | *.jpg | *.bmp | *.png | end2.dat) echo "notpicture $f" ;; esac
    case "$f" in *.wav | *.mid | zwart.ini | *.wld) echo "garbage $f" ;; esac
  done
  # Pictures whose headers claim gigabytes.
  for f in tile4.gif door.gif "SH1 1.bmp" space01.jpg logo.jpg health.jpg; do echo "bomb $f"; done
  # A GIF damaged so that SDL_image's decoder corrupts memory.
  for f in tile4.gif door.gif orvanto3.gif pointer.gif "explo 1.gif" tab1.gif; do echo "badgif $f"; done
  # World 1 damaged: the magic, a cut at every field, the codes, the ufos, the name.
  echo "world magic"
  for n in 0 1 2 3 4 803 1602 1603 1604 1605 1606 1607 1608 1609 1610; do echo "world cut$n"; done
  echo "world cutname"
  for k in codes-high codes-255 ufos-11 ufos-all no-start starts-everywhere start-corner rivals-everywhere \
           no-walls bombs-everywhere name-past-end name-empty colour-ff; do
    echo "world $k"
  done
  for s in -32768 -32766 -32000 -406 -400 -300 -294 -126 -6 0 1 32767; do echo "world state$s"; done
  for b in ../space01.jpg /etc/passwd sub/space01.jpg .. . nul tilde-dir fifo; do echo "world bg:$b"; done
  # The player's files: empty, short, oversized, random; a folder, a FIFO, a device or a link
  # to nothing in their place.
  for f in orvanto2.ini orvanto.ini orvanto.sav orvanto.hig; do
    for k in empty short huge random folder fifo device dangling; do echo "player $f $k"; done
  done
  # The program's settings.conf: not a regular file, over 64 KiB, damaged lines.
  for k in fifo folder device dangling huge damaged; do echo "config $k"; done
  # Temporary files of saves whose programs were killed: gone after the start.
  echo "stale temporaries"
  for k in rows-0 rows-minus5 row-30000-short row-30000-long; do echo "highscore $k"; done
}

# ---- Damage, in folder $dir. Files are replaced, never changed in place: the copy shares
# its unchanged files with the base copy through hard links.
perl_world() {  # perl code that edits $d, the bytes of world1.wld
  local code=$1 w=$dir/world1.wld
  perl -e 'local $/; open(F, "<", $ARGV[0]) or die; binmode F; $d = <F>; close F; '"$code"'
           unlink $ARGV[0]; open(F, ">", $ARGV[0]) or die; binmode F; print F $d; close F;' "$w"
}

# A device in a file's place: a node of its own in the case's folder where it may (root), so that
# a write through it could never touch the machine's; else a link to /dev/zero, which an
# ordinary user cannot replace.
make_device() { mknod "$1" c 1 5 2>/dev/null || ln -s /dev/zero "$1"; }

damage() {
  local kind=$1 arg=$2 extra=${3:-}
  case "$kind" in
    missing) rm -f "$dir/$arg" ;;
    notpicture) rm -f "$dir/$arg"; { echo "this is not a picture"; head -c 3000 /dev/urandom; } >"$dir/$arg" ;;
    garbage) rm -f "$dir/$arg"; head -c 5000 /dev/urandom >"$dir/$arg" ;;
    badgif) rm -f "$dir/$arg"; cp "$here/../fuzz/corpus/fuzz_picture/bad_free_damaged_lzw.gif" "$dir/$arg" ;;
    bomb)
      rm -f "$dir/$arg"
      case "$arg" in
        *.gif) perl -e 'print "GIF89a", pack("vvCCC", 65535, 65535, 0x80, 0, 0), "\0\0\0\xff\xff\xff",
                               ",", pack("vvvvC", 0, 0, 65535, 65535, 0), "\x02\x02\x4c\x01\0;"' >"$dir/$arg" ;;
        *.bmp) perl -e 'print "BM", pack("VvvV", 54, 0, 0, 54), pack("VllvvVVllVV", 40, 30000, 30000, 1, 24, 0, 0, 0, 0, 0, 0)' >"$dir/$arg" ;;
        *.jpg) perl -e 'print "\xff\xd8\xff\xc0", pack("nCnnC", 17, 8, 65500, 65500, 3), "\x01\x11\x00\x02\x11\x01\x03\x11\x01", "\0" x 100' >"$dir/$arg" ;;
      esac ;;
    world)
      case "$arg" in
        magic) perl_world 'substr($d, 0, 3) = "WLX";' ;;
        cut*) [ "$arg" = cutname ] && perl_world '$d = substr($d, 0, length($d) - 1);' \
              || perl_world '$d = substr($d, 0, '"${arg#cut}"');' ;;
        codes-high) perl_world 'for $y (1..38) { for $x (1..38) { substr($d, 3 + 40*$y + $x, 1) = chr(19 + ($x + 40*$y) % 237); } }' ;;
        codes-255) perl_world 'substr($d, 3, 1600) = chr(255) x 1600;' ;;
        ufos-11) perl_world 'for $x (1..11) { substr($d, 3 + 40*2 + $x, 1) = chr(18); }' ;;
        ufos-all) perl_world 'for $y (1..38) { for $x (1..38) { $i = 3 + 40*$y + $x; substr($d, $i, 1) = chr(18) if ord(substr($d, $i, 1)) != 2; } }' ;;
        no-start) perl_world '$m = substr($d, 3, 1600); $m =~ tr/\x02/\x00/; substr($d, 3, 1600) = $m;' ;;
        starts-everywhere) perl_world 'substr($d, 3, 1600) = chr(2) x 1600;' ;;
        start-corner) perl_world '$m = substr($d, 3, 1600); $m =~ tr/\x02/\x00/; substr($m, 0, 1) = chr(2); substr($d, 3, 1600) = $m;' ;;
        rivals-everywhere) perl_world 'for $i (0..1599) { substr($d, 3 + $i, 1) = chr($i % 2 ? 4 : 13) if ord(substr($d, 3 + $i, 1)) == 0; }' ;;
        no-walls) perl_world '$m = substr($d, 3, 1600); $m =~ tr/\x02/\x00/c; substr($d, 3, 1600) = $m;' ;;
        bombs-everywhere) perl_world 'for $i (0..1599) { substr($d, 3 + $i, 1) = chr(7) if ord(substr($d, 3 + $i, 1)) == 0; } substr($d, 1603, 2) = pack("s<", 2);' ;;
        name-past-end) perl_world 'substr($d, 1609, 1) = chr(255);' ;;
        name-empty) perl_world '$d = substr($d, 0, 1609) . chr(0);' ;;
        colour-ff) perl_world 'substr($d, 1605, 4) = "\xff\xff\xff\xff";' ;;
        state*) perl_world 'substr($d, 1603, 2) = pack("s<", '"${arg#state}"');' ;;
        bg:*)
          local name=${arg#bg:}
          case "$name" in
            nul) perl_world '$d = substr($d, 0, 1609) . chr(13) . "space01.jpg\0x";' ; return ;;
            tilde-dir) mkdir -p "$dir/sub"; name="sub" ;;
            fifo) mkfifo "$dir/pipe.jpg"; name="pipe.jpg" ;;
            sub/*) mkdir -p "$dir/sub"; cp "$dir/space01.jpg" "$dir/sub/" ;;
          esac
          NAME=$name perl_world '$n = $ENV{NAME}; $d = substr($d, 0, 1609) . chr(length($n)) . $n;' ;;
      esac ;;
    player)
      local f=$dir/$arg
      rm -rf "$f"
      case "$extra" in
        empty) : >"$f" ;;
        short) printf '\x01' >"$f" ;;
        huge) head -c 1048576 /dev/urandom >"$f" ;;
        random) head -c 100 /dev/urandom >"$f" ;;
        folder) mkdir "$f" ;;
        fifo) mkfifo "$f" ;;
        device) make_device "$f" ;;
        dangling) ln -s gone/nowhere "$f" ;;
      esac ;;
    config)
      local f=$dir.config/orvanto/settings.conf
      mkdir -p "$dir.config/orvanto"
      case "$arg" in
        fifo) mkfifo "$f" ;;
        folder) mkdir "$f" ;;
        device) make_device "$f" ;;
        dangling) ln -s gone/nowhere "$f" ;;
        huge) head -c 70000 /dev/zero | tr '\0' '#' >"$f" ;;
        damaged) printf '\xef\xbb\xbfscale = 1\nthis line is garbage\n= 5\nbind.fire = Up\nnul = a\0b\nspeed = 90  # mine\n' >"$f" ;;
      esac ;;
    stale)
      # A process that has ended: its number names no running program.
      local dead; dead=$(sh -c 'echo $$')
      mkdir -p "$dir.config/orvanto"
      for f in "$dir.config/orvanto/settings.conf" "$dir/orvanto2.ini" "$dir/orvanto.sav"; do
        printf 'half' >"$f.tmp-$dead-AbC123"
      done
      printf 'mine' >"$dir/orvanto.sav.tmp-$$-AbC123" ;;  # a program that still runs keeps its own
    highscore)
      local f=$dir/orvanto.hig
      rm -f "$f"
      case "$arg" in
        rows-0) perl -e 'print pack("s<", 0) x 10, "x" x 42' >"$f" ;;
        rows-minus5) perl -e 'print pack("s<", -5) x 10, "x" x 42' >"$f" ;;
        row-30000-short) perl -e 'print pack("s<", 30000), "abc"' >"$f" ;;
        row-30000-long) perl -e 'for (1..10) { print pack("s<", 30000), "W" x 30000, pack("Cs<f<", 1, 7, 9.5) } print "x" x 42' >"$f" ;;
      esac ;;
  esac
}

# ---- One case: prints "ok ..." or "FAIL ..." with the end of the game's output.
run_case() {
  local work=$1 line=$2
  local n=${line%% *} rest=${line#* }
  local kind=${rest%% *} arg=${rest#* } extra=""
  if [ "$kind" = player ]; then
    extra=${arg#* }
    arg=${arg%% *}
  fi
  dir=$work/case$n
  cp -al "$work/base" "$dir"
  damage "$kind" "$arg" "$extra"
  # A case that damages nothing would prove nothing.
  local target=$arg
  case "$kind" in world) target=world1.wld ;; highscore) target=orvanto.hig ;; esac
  # (cmp would wait on a FIFO; the cases outside the game folder damage something in any case)
  if [ "$kind" != config ] && [ "$kind" != stale ] && [ ! -p "$dir/$target" ] && [ ! -h "$dir/$target" ] &&
     { { [ "$kind" = missing ] && [ -e "$dir/$target" ]; } ||
       { [ "$kind" != missing ] && cmp -s "$work/base/$target" "$dir/$target"; }; }; then
    echo "FAIL $rest : the damage was not done"
    rm -rf "$dir"
    return
  fi
  local status=0
  # The program's own settings come from the case's folder, never from the machine's.
  (cd "$dir" && XDG_CONFIG_HOME="$dir.config" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
     timeout 120 ./orvanto --headless --world 1 --frames "$frames") >"$dir.log" 2>&1 || status=$?
  local report=""
  grep -qE 'runtime error:|AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer' "$dir.log" && report=" (sanitizer report)"
  # A file that is there but no regular file is named, with what is wrong with it (a world
  # played straight away reads no saves nor high scores).
  case "$extra $arg" in
    "fifo orvanto.sav" | "fifo orvanto.hig") ;;
    "fifo "* | *fifo) grep -q 'is a FIFO (named pipe), not a file' "$dir.log" || report=" (the FIFO was not named)" ;;
  esac
  if [ "$kind" = stale ]; then
    [ -z "$(find "$dir" "$dir.config" -name '*.tmp-*' ! -name "*.tmp-$$-*")" ] || report=" (stale temporaries left: $(find "$dir" "$dir.config" -name '*.tmp-*'))"
    [ -e "$dir/orvanto.sav.tmp-$$-AbC123" ] || report=" (the temporary file of a running program was removed)"
  fi
  if [ "$status" = 0 ] && [ -z "$report" ]; then
    echo "ok   $rest"
  else
    echo "FAIL $rest : exit $status$report"
    tail -n 15 "$dir.log" | sed 's/^/     | /'
  fi
  chmod -R u+w "$dir" 2>/dev/null || true
  rm -rf "$dir" "$dir.log" "$dir.config"
}

if [ "${1:-}" = --case ]; then
  shift
  run_case "$@"
  exit 0
fi
if [ "${1:-}" = --list ]; then
  list_cases "$2"
  exit 0
fi

if [ "${1:-}" = --env-game ]; then
  set -- "${ORVANTO_GAME_DIR:?set ORVANTO_GAME_DIR to a game folder with the made data}" "${2:?usage: bad_input.sh --env-game PROGRAM}"
fi
game=$(cd "${1:?usage: bad_input.sh GAME_DIR [PROGRAM]}" && pwd)
[ -f "$game/world1.wld" ] || { echo "FAIL: $game holds no made data (no world1.wld)"; exit 1; }
program=$(realpath "${2:-$game/orvanto}")
work=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp)/orvanto-bad-input-XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$game" "$work/base"
rm -f "$work/base"/orvanto*.ini "$work/base"/orvanto.sav "$work/base"/orvanto.hig "$work/base"/tempfile.tmp "$work/base"/*.new "$work/base"/*.tmp-*
rm -f "$work/base/orvanto"
cp "$program" "$work/base/orvanto"

list_cases "$game" | awk '{ print NR " " $0 }' >"$work/cases"
total=$(wc -l <"$work/cases")
jobs=${BAD_INPUT_JOBS:-$(nproc)}
xargs -P "$jobs" -d '\n' -n 1 bash "$0" --case "$work" <"$work/cases" >"$work/results" || true
failed=$(grep -c '^FAIL' "$work/results" || true)
passed=$(grep -c '^ok' "$work/results" || true)
grep -v '^ok' "$work/results" || true
echo "$passed of $total cases passed"
[ "$failed" = 0 ] && [ "$passed" = "$total" ]
