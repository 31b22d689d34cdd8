#!/usr/bin/env bash
# The game in the browser: installs what is missing, builds the WebAssembly build into build-web/
# and serves it at http://127.0.0.1:8080/.
#   bash scripts/web.sh [--build-only] [--port N]
# First run: SDL2, FreeType and SDL2_ttf are built for the browser from Debian's source packages
# (scripts/web-deps.sh, a few minutes); later runs rebuild only the game.
# The site is build-web/site/: static files, hostable anywhere that serves .wasm as
# application/wasm and sends the two cross-origin isolation headers (scripts/web-serve.py shows how).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${DECANT_WEB_BUILD_DIR:-$ROOT/build-web}"
PORT=8080
SERVE=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build-only) SERVE=0 ;;
    --port) PORT="$2"; shift ;;
    *) echo "usage: bash scripts/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"   # emscripten's tools look for acorn there

missing=()
command -v emcc >/dev/null || missing+=(emscripten)
command -v ninja >/dev/null || missing+=(ninja-build)
[[ -d /usr/include/stb ]] || missing+=(libstb-dev)
[[ -d /usr/include/nlohmann ]] || missing+=(nlohmann-json3-dev)
[[ -f /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf ]] || missing+=(fonts-quicksand)
[[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]] || missing+=(fonts-dejavu-core)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "[web] installing ${missing[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

DECANT_JOBS="${DECANT_JOBS:-2}" bash "$ROOT/scripts/web-deps.sh" "$OUT/deps"

emcmake cmake -S "$ROOT/Platform/Web" -B "$OUT/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDECANT_WEB_DEPS="$OUT/deps/prefix" >/dev/null
cmake --build "$OUT/game" -j "${DECANT_JOBS:-3}"

mkdir -p "$OUT/site"
cp "$OUT/game/decant.html" "$OUT/site/index.html"
for file in decant.js decant.wasm decant.data decant.worker.js; do
  [[ -f "$OUT/game/$file" ]] && cp "$OUT/game/$file" "$OUT/site/"
done
echo "[web] site in $OUT/site"

if [[ $SERVE == 1 ]]; then
  exec python3 "$ROOT/scripts/web-serve.py" "$OUT/site" "$PORT"
fi
