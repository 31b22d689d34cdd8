#!/usr/bin/env bash
# The checks CI leaves out for time, each with its own pass/fail and wall time:
#
#   scripts/extra-checks.sh
#
# - ThreadSanitizer (build-tsan/, unity, no benchmarks): the tests whose notifications cross threads
#   (the start-up's workers, the ad network's worker, the executor, handles read off the main
#   thread, the hint solver);
# - Production (build-production/, Release, unity, -DDECANT_ENVIRONMENT=Production: assertions
#   compiled out, the log passing exceptions only): the game builds, and three levels of headless
#   autoplay exit 0 without the backend.
# DECANT_JOBS caps the parallel jobs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${DECANT_JOBS:-$(nproc)}"
"$root/scripts/install-deps.sh" >/dev/null || exit 1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DECANT_ASSETS_DIR="$root/assets"
failed=0
timed() {  # name, command...
    local name="$1" start status=0
    shift
    start=$(date +%s)
    "$@" || status=$?
    echo "== $name: $(($(date +%s) - start)) s, $([ $status = 0 ] && echo passed || echo "FAILED ($status)")"
    [ $status = 0 ] || failed=1
}
tsan() {
    DECANT_BUILD_DIR="$root/build-tsan" DECANT_JOBS="$jobs" "$root/scripts/build.sh" -DDECANT_TSAN=ON \
        -DDECANT_BUILD_BENCHMARKS=OFF -DDECANT_BUILD_LOAD_TOOL=OFF -DDECANT_UNITY_BUILD=ON &&
    DECANT_BACKEND_URL="wss://127.0.0.1:1/" TSAN_OPTIONS="halt_on_error=1" "$root/build-tsan/decant_tests" \
        --gtest_filter='BootPreparation*:ObjectHandle*:BackgroundSolve*:Ads*:Simulated*:EventExecutor*:*RewardOrder*:*NextLevel*:*WithAds*:AdOverlay*:SoftClose*:Registry*'
}
production() {
    local data
    data="$(mktemp -d)"
    DECANT_BUILD_DIR="$root/build-production" DECANT_JOBS="$jobs" "$root/scripts/build.sh" \
        -DCMAKE_BUILD_TYPE=Release -DDECANT_ENVIRONMENT=Production -DDECANT_BUILD_TESTS=OFF \
        -DDECANT_BUILD_BENCHMARKS=OFF -DDECANT_BUILD_LOAD_TOOL=OFF -DDECANT_UNITY_BUILD=ON &&
    DECANT_BACKEND_URL="wss://127.0.0.1:1/" "$root/build-production/decant" --headless --autoplay --levels 3 \
        --data-dir "$data"
    local status=$?
    rm -rf "$data"
    return $status
}
timed "ThreadSanitizer subset" tsan
timed "Production build and autoplay" production
exit $failed
