#!/usr/bin/env bash
# Configures and builds Decant into build/ (or $DECANT_BUILD_DIR). Extra arguments go to cmake's
# configure step. Under CI warnings are errors. DECANT_JOBS caps the parallel jobs. The development credentials (signing secret, local CA
# and server certificate, outside the repository) are made first when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
bash "$root/scripts/dev-credentials.sh" >/dev/null
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DDECANT_WERROR="$werror" "$@" >/dev/null
cmake --build "$build" --parallel "${DECANT_JOBS:-$(nproc)}"
