#!/usr/bin/env bash
# Plays the browser build in Debian's headless Chromium (puppeteer-core from npm): levels 1-3 by
# clicks, a reload that keeps the progress, the settings; screenshots under DECANT_WEB_SHOTS
# (default build-web/shots) compared with the native headless frame of the same level.
#   bash scripts/web-test.sh [--figures]     (--figures also plays to level 12 and times frames)
# Needs the native build in build/ (DECANT_BUILD_DIR) for the reference frames; builds the web
# one if it is missing. Exits non-zero on any failed step or console error.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${DECANT_WEB_BUILD_DIR:-$ROOT/build-web}"
NATIVE="${DECANT_BUILD_DIR:-$ROOT/build}"
SHOTS="${DECANT_WEB_SHOTS:-$OUT/shots}"
PORT="${DECANT_WEB_TEST_PORT:-8091}"
export NODE_PATH="/usr/share/nodejs"

start=$(date +%s)
command -v chromium-headless-shell >/dev/null || {
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium-headless-shell >/dev/null; }
if [[ ! -d "$OUT/web-test/node_modules/puppeteer-core" ]]; then
  command -v npm >/dev/null || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm >/dev/null; }
  mkdir -p "$OUT/web-test"
  npm install --no-audit --no-fund --silent --prefix "$OUT/web-test" puppeteer-core@24
fi
bash "$ROOT/scripts/web.sh" --build-only

# The native frames of the same levels, from a fresh data directory, headless and offline.
mkdir -p "$SHOTS/native"
native_data=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$native_data"
}
trap cleanup EXIT
if [[ -x "$NATIVE/decant" ]]; then
  DECANT_ASSETS_DIR="$ROOT/assets" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$NATIVE/decant" --headless --offline \
    --ads off --size 540x960 --frames 300 --data-dir "$native_data" --screenshot "$SHOTS/native/level-01.png" >"$SHOTS/native/level-01.log" 2>&1
  if [[ " $* " == *" --figures "* ]]; then
    # Level 12 natively: the first 11 played by autoplay into a data directory, then one frame.
    level12_data="$native_data/level-12"
    DECANT_ASSETS_DIR="$ROOT/assets" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$NATIVE/decant" --headless --offline \
      --ads off --autoplay --levels 11 --data-dir "$level12_data" >"$SHOTS/native/level-12.log" 2>&1
    DECANT_ASSETS_DIR="$ROOT/assets" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$NATIVE/decant" --headless --offline \
      --ads off --size 540x960 --frames 300 --data-dir "$level12_data" --screenshot "$SHOTS/native/level-12.png" >>"$SHOTS/native/level-12.log" 2>&1
  fi
else
  echo "[web-test] no native build in $NATIVE: screenshots are not compared"
fi

python3 "$ROOT/scripts/web-serve.py" "$OUT/site" "$PORT" >/dev/null &
server_pid=$!
for _ in $(seq 100); do
  python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $PORT), 0.2)" 2>/dev/null && break
  sleep 0.1
done

status=0
# An ES module finds its packages beside itself, not on NODE_PATH.
cp "$ROOT/scripts/web-test/web-test.mjs" "$OUT/web-test/"
node "$OUT/web-test/web-test.mjs" \
  "http://127.0.0.1:$PORT/?offline&ads=off" "$SHOTS" "$SHOTS/native" "$@" || status=$?
echo "[web-test] $(( $(date +%s) - start )) s"
exit $status
