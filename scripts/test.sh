#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The last lines are ctest's summary.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# No sound card or display is assumed: SDL's dummy drivers serve every test.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
