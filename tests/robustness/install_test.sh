#!/usr/bin/env bash
# Installs the built game into a temporary prefix, checks the layout a desktop expects, then
# starts the installed program headless from a read-only share/orvanto and checks that every
# file it writes lands in $XDG_DATA_HOME/orvanto/.
# Usage: install_test.sh BUILD_DIR [CMAKE]
set -euo pipefail
build=$1
cmake=${2:-cmake}
work=$(mktemp -d /tmp/orvanto-install-XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
share=$prefix/share/orvanto

# The program and its data.
[ -x "$prefix/games/orvanto" ] || fail "no games/orvanto"
for n in $(seq 1 18); do [ -f "$share/world$n.wld" ] || fail "no world$n.wld"; done
[ -f "$share/zwart.ini" ] || fail "no zwart.ini"
[ "$(stat -c %s "$share/zwart.ini")" = 534600 ] || fail "zwart.ini is not 534,600 bytes"
for f in logo.jpg door.gif tile1.gif "SH1 1.bmp" baf.wav tarquel-the_sinister_maze.mid orvanto.hlp; do
  [ -f "$share/$f" ] || fail "no $f in share/orvanto"
done
# Every data file of the game folder, unchanged; none of the program or a player's files.
(cd "$build/game" && find . -type f ! -name orvanto ! -name 'orvanto*.ini' ! -name orvanto.sav ! -name orvanto.hig \
    ! -name '*.new' ! -name '*.tmp-*' ! -name tempfile.tmp -print0) | while IFS= read -r -d '' f; do
  cmp -s "$build/game/$f" "$share/$f" || fail "share/orvanto/$f missing or different"
done
for f in orvanto orvanto.ini orvanto2.ini orvanto.sav orvanto.hig tempfile.tmp; do
  [ ! -e "$share/$f" ] || fail "share/orvanto holds $f"
done
[ -z "$(find "$share" -name '*.new' -o -name '*.tmp-*')" ] || fail "share/orvanto holds temporary files"

# Desktop entry, metainfo, manual page and icon.
desktop=$prefix/share/applications/orvanto.desktop
[ -f "$desktop" ] || fail "no share/applications/orvanto.desktop"
# The validators are part of the set-up (scripts/setup.sh): missing, they fail the test.
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=orvanto' "$desktop" || fail "the desktop entry does not start orvanto"
# Its other actions open the world editor and the controls and speed.
grep -qx 'Actions=edit;controls;' "$desktop" && grep -qx '\[Desktop Action edit\]' "$desktop" &&
  grep -qx 'Name=Orvanto World Editor' "$desktop" && grep -qx 'Exec=orvanto --edit' "$desktop" ||
  fail "the desktop entry has no action for the world editor"
grep -qx '\[Desktop Action controls\]' "$desktop" && grep -qx 'Name=Controls and Speed' "$desktop" &&
  grep -qx 'Exec=orvanto --controls' "$desktop" || fail "the desktop entry has no action for the controls and speed"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
[ -n "$metainfo" ] || fail "no share/metainfo/*.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
grep -q 'orvanto.desktop' "$metainfo" || fail "the metainfo does not name the desktop entry"
# One version everywhere: the program's and the AppStream file's latest release.
version=$("$prefix/games/orvanto" --version | sed -n 's/^orvanto //p')
[ -n "$version" ] || fail "orvanto --version printed no version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not version $version"
man=$prefix/share/man/man6/orvanto.6.gz
[ -s "$man" ] || fail "no share/man/man6/orvanto.6.gz"
zcat "$man" | head -n 5 | grep -q '^\.TH ORVANTO 6' || fail "orvanto.6.gz has no .TH ORVANTO 6 header"
# The icon in the hicolor theme at each size, a PNG of that size, and the scalable drawing; the
# metainfo names it as a stock icon (AppStream allows no other kind there), by which catalogue
# makers find every size in the theme.
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -s "$png" ] || fail "no icon ${size}x${size}/apps/$icon.png under share/icons/hicolor"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  [ "$(od -An -tu4 --endian=big -j 16 -N 8 "$png" | tr -s ' ' | sed 's/^ //;s/ $//')" = "$size $size" ] ||
    fail "$png is not $size x $size"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
grep -q '<svg' "$svg" 2>/dev/null || fail "no scalable icon $icon.svg under share/icons/hicolor"
grep -q "<icon type=\"stock\">$icon</icon>" "$metainfo" || fail "the metainfo does not name the icon $icon"

# The installed game, headless, from a read-only share/orvanto, as an ordinary user.
source "$(dirname "$0")/player.sh"
player_setup
chmod -R a-w "$share"
before=$(cd "$share" && find . -type f -exec md5sum {} + | sort)
touch "$work/marker"
status=0
as_player "$prefix/games/orvanto" --headless --world 1 --seconds 2 >"$work/game.log" 2>&1 || status=$?
[ "$status" = 0 ] || { cat "$work/game.log"; fail "the installed game exited with $status"; }
after=$(cd "$share" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the game changed share/orvanto"
[ -z "$(ls -A "$work/cwd")" ] || fail "the game wrote into its working folder: $(ls -A "$work/cwd")"
stray=$(find "$home" -type f -newer "$work/marker" ! -path "$home/data/orvanto/*" ! -path "$home/cache/*")
[ -z "$stray" ] || fail "files written outside \$XDG_DATA_HOME/orvanto: $stray"
for f in orvanto.ini orvanto2.ini; do
  [ -f "$home/data/orvanto/$f" ] || fail "the settings file $f was not written to \$XDG_DATA_HOME/orvanto"
done
echo "install layout and read-only run: ok"
