#!/usr/bin/env bash
# Builds the web build's libraries once, from Debian's own source packages, with Emscripten:
# SDL2, libjpeg-turbo, SDL2_image, SDL2_mixer, freetype, HarfBuzz, SDL2_ttf and giflib, as static
# libraries in DEPS/prefix. Each library leaves a stamp (DEPS/stamps/NAME) and is not built again while it is
# there. Nothing is downloaded but Debian's sources (apt-get source); no Emscripten port is used.
#   scripts/web-deps.sh DEPS
set -euo pipefail
deps=$(realpath -m "${1:?usage: web-deps.sh DEPS}")
prefix=$deps/prefix
jobs=${JOBS:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$deps/src" "$deps/stamps" "$prefix"

# The unpacked source folder of a Debian source package, fetched when it is not there yet.
source_dir() {
  local package=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt-get source -qq "$package" >/dev/null 2>&1 ||
       { echo "web-deps: apt-get source $package failed (is there a deb-src line? make web adds one)" >&2; exit 1; })
    dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  fi
  echo "$dir"
}

# emcmake cmake, built and installed into the prefix; extra arguments are cache settings.
cmake_lib() {
  local name=$1 package=$2 folder=$3
  shift 3
  [ -f "$deps/stamps/$name" ] && return 0
  local src
  src=$(source_dir "$package" "$folder")
  echo "web-deps: $name from $(basename "$src")"
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$src" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log" 2>&1 ||
    { tail -n 30 "$deps/build-$name.log" >&2; exit 1; }
  { cmake --build "$deps/build/$name" -j "$jobs" && cmake --install "$deps/build/$name"; } \
    >>"$deps/build-$name.log" 2>&1 || { tail -n 30 "$deps/build-$name.log" >&2; exit 1; }
  touch "$deps/stamps/$name"
}

cmake_lib sdl2 libsdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
sdl=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
# The desktop's SDL_image decodes JPEG with libjpeg-turbo: the page uses the same decoder, so
# that a picture gives the same pixels in both (libjpeg-turbo's SIMD and plain code agree bit
# for bit). PNG is left out: the game shows none (its icon is the desktop's).
cmake_lib libjpeg libjpeg-turbo libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include" -DHAVE_SIZE_T=TRUE -DSIZE_T=4
cmake_lib sdl2_image libsdl2-image libsdl2-image "${sdl[@]}" -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=OFF \
  -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$prefix/include" \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
cmake_lib sdl2_mixer libsdl2-mixer libsdl2-mixer "${sdl[@]}" -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF
# The page's songs are decoded by SDL_mixer's own stb_vorbis (its functions are in the
# library): its header goes beside SDL_mixer's.
if [ ! -f "$prefix/include/stb_vorbis/stb_vorbis.h" ]; then
  mkdir -p "$prefix/include/stb_vorbis"
  cp "$(source_dir libsdl2-mixer libsdl2-mixer)/src/codecs/stb_vorbis/stb_vorbis.h" "$prefix/include/stb_vorbis/"
fi
cmake_lib freetype freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON
# The desktop's SDL_ttf lays its text out with HarfBuzz: so does the page's, so that a caption
# sits on the same pixels.
cmake_lib harfbuzz harfbuzz harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GRAPHITE2=OFF -DHB_BUILD_TESTS=OFF \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
cmake_lib sdl2_ttf libsdl2-ttf libsdl2-ttf "${sdl[@]}" -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_VENDORED=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
  -Dharfbuzz_LIBRARY="$prefix/lib/libharfbuzz.a" -Dharfbuzz_INCLUDE_PATH="$prefix/include/harfbuzz"

# giflib has only a Makefile: its decoder's few files, compiled straight into a static library.
if [ ! -f "$deps/stamps/giflib" ]; then
  src=$(source_dir giflib giflib)
  echo "web-deps: giflib from $(basename "$src")"
  mkdir -p "$deps/build/giflib" "$prefix/lib" "$prefix/include"
  objects=()
  for f in dgif_lib gif_err gif_hash gifalloc openbsd-reallocarray; do
    emcc -O2 -c "$src/$f.c" -o "$deps/build/giflib/$f.o"
    objects+=("$deps/build/giflib/$f.o")
  done
  rm -f "$prefix/lib/libgif.a"
  emar rcs "$prefix/lib/libgif.a" "${objects[@]}"
  cp "$src/gif_lib.h" "$prefix/include/"
  touch "$deps/stamps/giflib"
fi
echo "web-deps: every library is in $prefix"
