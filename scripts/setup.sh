#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, and nothing else.
# `setup.sh play` installs only what building and playing the game needs (make run);
# `setup.sh web` that and what the web build needs (make web): Emscripten, and a deb-src line
# for the same Debian archive (added only when there is none) to fetch the libraries' sources.
# The test set (no argument, make check) holds both, and the browser tests' chromium and
# node/npm (npm fetches puppeteer-core into the build folder; no browser is downloaded).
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
if [ "${1:-}" = web ]; then
  packages+=(emscripten dpkg-dev)
elif [ "${1:-}" != play ]; then
  packages+=(
    libgtest-dev libbenchmark-dev
    xvfb xdotool imagemagick openbox x11-utils
    clang libclang-rt-14-dev desktop-file-utils appstream
    dpkg-dev lintian file
    emscripten chromium
  )
  # node and npm from Debian unless a node is there already (one from elsewhere brings its npm).
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
# The libraries of the web build come from Debian's source packages: apt-get source needs a
# deb-src entry for the archive the binary packages come from.
deb_src_missing() {
  ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if [ "${1:-}" != play ] && deb_src_missing; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The web build fetches Debian's library sources: add a deb-src line for your Debian archive"
    echo "(as root: bash scripts/setup.sh web) and try again."
    exit 1
  fi
  uri=$(grep -rhoE '^URIs: *\S+|^deb +\S+' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
          /etc/apt/sources.list.d/*.list 2>/dev/null | grep -m1 -E 'debian/?$' | awk '{print $2}')
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "Adding the deb-src entry for ${uri:-http://deb.debian.org/debian} $suite"
  cat >/etc/apt/sources.list.d/orvanto-deb-src.sources <<SOURCES
Types: deb-src
URIs: ${uri:-http://deb.debian.org/debian}
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get update -qq || true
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
