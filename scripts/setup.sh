#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, and nothing else.
# `setup.sh play` installs only what building and playing the game needs (make run).
# As root it runs apt-get itself; otherwise it prints the one line to run.
set -euo pipefail
# To build the game and its data, and to play.
packages=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfluidsynth-dev libvorbis-dev libx11-dev
  libgif-dev librsvg2-dev espeak-ng
  timgm6mb-soundfont fonts-lato fonts-liberation2 fontconfig xdg-utils
)
# To test (GoogleTest, the window tests under Xvfb, the install check), measure and fuzz.
if [ "${1:-}" != play ]; then
  packages+=(
    libgtest-dev libbenchmark-dev
    xvfb xdotool imagemagick openbox x11-utils
    clang libclang-rt-14-dev desktop-file-utils appstream
    dpkg-dev lintian file
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Some packages are missing. Run this once, then try again:"
  echo "sudo apt-get install ${missing[*]}"
  exit 1
fi
