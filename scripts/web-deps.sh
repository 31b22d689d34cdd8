#!/usr/bin/env bash
# Builds SDL2, FreeType and SDL2_ttf for the browser from Debian's source packages, with
# Debian's emscripten, into a prefix that the web configuration finds them in.
#   bash scripts/web-deps.sh <deps-dir>      (default build-web/deps)
# Everything is compiled with -pthread: the game's worker threads run as browser workers, and
# objects with and without shared memory cannot be linked together.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEPS="${1:-$ROOT/build-web/deps}"
JOBS="${DECANT_JOBS:-2}"
PREFIX="$DEPS/prefix"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Debian ships the system libraries prebuilt in emscripten's own cache; use that one.
FLAGS="-pthread -O2"

if [[ -f "$PREFIX/.built" ]]; then
  echo "[web-deps] up to date in $PREFIX"
  exit 0
fi

# Debian's source packages need deb-src lines; add our own list beside the system's.
if ! ls "$DEPS"/src/libsdl2_*.orig.tar.gz >/dev/null 2>&1; then
  if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    echo "[web-deps] adding deb-src to /etc/apt/sources.list.d/decant-deb-src.sources"
    # The same archives the machine installs from, for sources too.
    system_sources=/etc/apt/sources.list.d/debian.sources
    if [[ -f "$system_sources" ]]; then
      sed 's/^Types: deb$/Types: deb-src/' "$system_sources" >/etc/apt/sources.list.d/decant-deb-src.sources
    else
      sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/decant-deb-src.list
    fi
    apt-get update -qq
  fi
  mkdir -p "$DEPS/src"
  (cd "$DEPS/src" && apt-get source -qq --download-only libsdl2 libsdl2-ttf freetype)
fi

unpack() {  # <tarball glob> <dir>
  local tarball
  tarball=$(ls "$DEPS"/src/$1 | head -1)
  rm -rf "$DEPS/$2" && mkdir -p "$DEPS/$2"
  tar -xf "$tarball" -C "$DEPS/$2" --strip-components=1
}

start=$(date +%s)
unpack 'libsdl2_*.orig.tar.gz' sdl2
# SDL's configure checks, answered in advance for the toolchain and SDL they were recorded with.
sdl_checks=()
if emcc --version | head -1 | grep -q ' 3\.1\.6 ' && grep -q 'set(SDL_MICRO_VERSION 5)' "$DEPS/sdl2/CMakeLists.txt" &&
  grep -q 'set(SDL_MINOR_VERSION 26)' "$DEPS/sdl2/CMakeLists.txt"; then
  sdl_checks=(-C "$ROOT/scripts/web-sdl2-checks.cmake")
else
  echo "[web-deps] another emscripten or SDL than the recorded checks: SDL's configure runs them all (minutes)"
fi
emcmake cmake "${sdl_checks[@]}" -S "$DEPS/sdl2" -B "$DEPS/sdl2/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_C_FLAGS="$FLAGS" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_THREADS=ON >/dev/null
cmake --build "$DEPS/sdl2/build" -j "$JOBS" && cmake --install "$DEPS/sdl2/build" >/dev/null

unpack 'freetype_*.orig.tar.xz' freetype
emcmake cmake -S "$DEPS/freetype" -B "$DEPS/freetype/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_C_FLAGS="$FLAGS" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON >/dev/null
cmake --build "$DEPS/freetype/build" -j "$JOBS" && cmake --install "$DEPS/freetype/build" >/dev/null

unpack 'libsdl2-ttf_*.orig.tar.xz' sdl2-ttf
emcmake cmake -S "$DEPS/sdl2-ttf" -B "$DEPS/sdl2-ttf/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_PREFIX_PATH="$PREFIX" \
  -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF >/dev/null
cmake --build "$DEPS/sdl2-ttf/build" -j "$JOBS" && cmake --install "$DEPS/sdl2-ttf/build" >/dev/null

touch "$PREFIX/.built"
echo "[web-deps] built SDL2, FreeType, SDL2_ttf in $(( $(date +%s) - start )) s with $JOBS jobs"
