#!/usr/bin/env bash
# Builds the Debian package, checks what it holds and what lintian says of it, extracts it into
# a temporary root (dpkg-deb -x) and starts the extracted game there as an ordinary user: it
# must find its data in usr/share/orvanto and keep its files in $XDG_DATA_HOME/orvanto.
# Usage: package_test.sh BUILD_DIR CPACK REPLAY_TOOL GOLDEN_SCRIPT GOLDEN_EXPECTED
set -euo pipefail
build=$1 cpack=$2 tool=$3 script=$4 expected=$5
work=$(mktemp -d /tmp/orvanto-package-XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/orvanto_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no orvanto_*.deb"; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The control fields: games, and dependencies from the shared libraries plus the files the
# game opens by path (the soundfont, the fonts).
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvanto ] || fail "the package is called $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
depends=$(field Depends)
for d in libc6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libfluidsynth3 libgif7 \
    timgm6mb-soundfont fonts-lato fonts-liberation2; do
  [[ ", $depends," == *", $d"[\ ,]* ]] || fail "Depends lacks $d: $depends"
done
echo "Depends: $depends"

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/orvanto usr/share/orvanto/world1.wld usr/share/orvanto/world18.wld usr/share/orvanto/zwart.ini \
    usr/share/applications/orvanto.desktop usr/share/metainfo/io.github.orvanto.Orvanto.metainfo.xml \
    usr/share/icons/hicolor/64x64/apps/orvanto.png usr/share/icons/hicolor/128x128/apps/orvanto.png \
    usr/share/icons/hicolor/256x256/apps/orvanto.png usr/share/icons/hicolor/scalable/apps/orvanto.svg \
    usr/share/man/man6/orvanto.6.gz \
    usr/share/doc/orvanto/copyright usr/share/doc/orvanto/changelog.gz usr/share/doc/orvanto/CREDITS; do
  [ -s "$root/$f" ] || fail "the package holds no $f"
done
[ "$(stat -c %s "$root/usr/share/orvanto/zwart.ini")" = 534600 ] || fail "zwart.ini is not 534,600 bytes"
# The same data as the game folder the package was made from, and none of a player's files.
[ "$(find "$root/usr/share/orvanto" -type f | wc -l)" = \
  "$(find "$build/game" -maxdepth 1 -type f ! -name orvanto ! -name 'orvanto*.ini' ! -name orvanto.sav \
       ! -name orvanto.hig ! -name tempfile.tmp ! -name '*.new' ! -name '*.tmp-*' | wc -l)" ] || fail "usr/share/orvanto differs from the game folder"
head -n 1 "$root/usr/share/doc/orvanto/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"
file "$root/usr/games/orvanto" | grep -q 'stripped' && ! file "$root/usr/games/orvanto" | grep -q 'not stripped' ||
  fail "the program is not stripped"
# The editor's action belongs in the desktop entry only when the program has an editor.
if "$root/usr/games/orvanto" --help | grep -q -- '--edit'; then
  grep -q '^Actions=.*edit' "$root/usr/share/applications/orvanto.desktop" || fail "no editor action in the desktop entry"
else
  ! grep -q '^Actions=' "$root/usr/share/applications/orvanto.desktop" || fail "a desktop action for an editor the program lacks"
fi

# lintian: no errors; the warnings are listed.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" || true
  grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
  cat "$work/lintian.txt"
  ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian reports errors"
  grep -q '^[EW]: ' "$work/lintian.txt" || echo "lintian: no errors, no warnings"
else
  echo "lintian is not installed: the package was not linted"
fi

# The extracted game as an ordinary user, from a read-only tree: first a world, which writes
# the settings files, then a golden replay, whose end shows the worlds were read from
# usr/share/orvanto.
source "$(dirname "$0")/player.sh"
player_setup
"$tool" make "$script" "$work/golden.rep"
chmod 644 "$work/golden.rep"
chmod -R a-w "$root"
game() { as_player "$root/usr/games/orvanto" "$@"; }
touch "$work/marker"
game --headless --world 1 --seconds 2 >"$work/game.log" 2>&1 || { cat "$work/game.log"; fail "the extracted game failed"; }
[ ! -s "$work/game.log" ] || { cat "$work/game.log"; fail "the extracted game complained"; }
for f in orvanto.ini orvanto2.ini; do
  [ -f "$home/data/orvanto/$f" ] || fail "$f was not written to \$XDG_DATA_HOME/orvanto"
done
stray=$(find "$home" "$work/cwd" -type f -newer "$work/marker" ! -path "$home/data/orvanto/*")
[ -z "$stray" ] || fail "files written outside \$XDG_DATA_HOME/orvanto: $stray"
game --timedemo "$work/golden.rep" >"$work/timedemo.txt" 2>&1 || { cat "$work/timedemo.txt"; fail "the timedemo failed"; }
grep -E '^(checksum|worldState|health|score|keys) ' "$work/timedemo.txt" | diff -u "$expected" - ||
  fail "the extracted game's timedemo does not end as the golden replay"
# Run by root, which could write anywhere, the installed game still keeps the player's files
# in $XDG_DATA_HOME and leaves its tree alone.
if [ "$(id -u)" -eq 0 ]; then
  run=()
  home=$work/root-home
  mkdir -p "$home" && touch "$work/marker"
  game --headless --world 1 --seconds 1 >"$work/game.log" 2>&1 || { cat "$work/game.log"; fail "the game run by root failed"; }
  [ -f "$home/data/orvanto/orvanto2.ini" ] || fail "run by root, the game did not keep orvanto2.ini in \$XDG_DATA_HOME"
  written=$(find "$root" -newer "$work/marker")
  [ -z "$written" ] || fail "run by root, the game wrote into its installed tree: $written"
fi
echo "package: ok"
