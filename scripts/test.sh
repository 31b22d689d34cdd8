#!/usr/bin/env bash
# Installs what is missing, checks the include rules, builds, and runs every test. The last lines
# are ctest's summary.
#
# With --all, or under CI (CI=true), it goes on to what CI runs: the suite shuffled and repeated
# three times in one process (no test may lean on another's leftovers), then the suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and built as Release (build-release/),
# each in its own build directory and without the benchmarks. DECANT_JOBS caps the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
jobs="${DECANT_JOBS:-$(nproc)}"

all=false
[ "${CI:-}" = "true" ] && all=true
for argument in "$@"; do
    case "$argument" in
        --all) all=true ;;
        *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
    esac
done

"$root/scripts/install-deps.sh"
python3 "$root/scripts/check-includes.py" "$root"

# No sound card or display is assumed: SDL's dummy drivers serve every test.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export DECANT_ASSETS_DIR="$root/assets"

run_suite() {  # build directory, then extra cmake arguments
    local directory="$1"
    shift
    DECANT_BUILD_DIR="$directory" DECANT_JOBS="$jobs" "$root/scripts/build.sh" "$@"
    (cd "$directory" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
}

run_suite "$build"
$all || exit 0

echo "== The suite shuffled, three times in one process"
# The environment ctest gives every test (CMakeLists.txt): whole-game tests must find no backend,
# whatever may be listening on the built-in port of this machine.
DECANT_BACKEND_URL="wss://127.0.0.1:1/" "$build/decant_tests" --gtest_shuffle --gtest_repeat=3 --gtest_brief=1

echo "== AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    run_suite "$root/build-asan" -DDECANT_SANITIZE=ON -DDECANT_BUILD_BENCHMARKS=OFF

echo "== Release (build-release/)"
run_suite "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DDECANT_BUILD_BENCHMARKS=OFF
