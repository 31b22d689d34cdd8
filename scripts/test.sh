#!/usr/bin/env bash
# Installs what is missing, checks the include rules, builds, and runs every test. The last lines
# are ctest's summary.
#
#   scripts/test.sh            the suite in the developer's tree (build/, RelWithDebInfo)
#   scripts/test.sh --all      what CI runs (CI=true implies it), each step with its own pass/fail
#                              and its wall time, then a table of the steps and the total
#
# CI's steps, on two build trees (no benchmarks in either, both unity builds):
# - build-release/ (g++, Release): the suite; the suite shuffled and repeated three times in one
#   process (no test may lean on another's leftovers); the kill test with its faults; the soak;
#   the load test; the browser build (WebAssembly, scripts/web-test.sh) played in headless Chromium;
# - build-sanitize/ (clang, AddressSanitizer + UndefinedBehaviorSanitizer, -O1 with the Boost.Beast
#   units at -O0, line tables; every library also carries libFuzzer's coverage): the suite, with
#   stack-use-after-return detection and any undefined behaviour fatal; then every fuzz target,
#   linked in the same tree.
# Steps that keep one core busy run two at a time. DECANT_JOBS caps the parallel jobs (default: the
# cores). A compiler cache (ccache) is used when present and never needed.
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

build_tree() {  # build directory, then extra cmake arguments
    local directory="$1"
    shift
    DECANT_BUILD_DIR="$directory" DECANT_JOBS="$jobs" "$root/scripts/build.sh" "$@"
}
run_suite() {  # build directory
    (cd "$1" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
}

if ! $all; then
    build_tree "$build"
    run_suite "$build"
    exit 0
fi

# ---- CI ------------------------------------------------------------------------------------------
release="$root/build-release"
sanitize="$root/build-sanitize"
logs="$root/build-ci-logs"
mkdir -p "$logs"
names=() seconds=() outcomes=() failed_logs=()
started_at=$(date +%s)

record() {  # name, seconds, exit status
    names+=("$1")
    seconds+=("$2")
    if [ "$3" = 0 ]; then outcomes+=("passed"); else outcomes+=("FAILED ($3)"); fi
    echo "== step $1: $2 s, ${outcomes[-1]}"
}
step() {  # name, command...: runs in the foreground, output shown
    local name="$1" start status=0
    shift
    echo "== step $name: $*"
    start=$(date +%s)
    "$@" || status=$?
    record "$name" $(($(date +%s) - start)) "$status"
}
recorded() {  # name, command...: runs it with its output kept in build-ci-logs/NAME.log
    local name="$1" start status=0
    shift
    start=$(date +%s)
    "$@" >"$logs/$name.log" 2>&1 || status=$?
    echo "$(($(date +%s) - start)) $status" >"$logs/$name.result"
}
lane() {  # name, command...: runs in the background, output kept in build-ci-logs/NAME.log
    recorded "$@" &
}
join_lanes() {  # names...: waits for the lanes, shows their output and records them
    wait
    local name
    for name in "$@"; do
        echo "== output of $name"
        cat "$logs/$name.log"
        read -r took status <"$logs/$name.result"
        record "$name" "$took" "$status"
        [ "$status" = 0 ] || failed_logs+=("$logs/$name.log")
    done
}

shuffled() {
    # The environment ctest gives every test (CMakeLists.txt): whole-game tests must find no
    # backend, whatever may be listening on the built-in port of this machine.
    DECANT_BACKEND_URL="wss://127.0.0.1:1/" "$release/decant_tests" --gtest_shuffle --gtest_repeat=3 --gtest_brief=1
}
hardening() {
    local status=0
    DECANT_BUILD_DIR="$release" bash "$root/scripts/kill-test.sh" 60 || status=1
    DECANT_BUILD_DIR="$release" bash "$root/scripts/soak.sh" 40 || status=1
    DECANT_BUILD_DIR="$release" bash "$root/scripts/load-test.sh" || status=1
    return $status
}
browser() {
    # The browser build (its libraries, the game as WebAssembly) played in headless Chromium,
    # with the Release tree's headless frames as the reference pictures.
    DECANT_BUILD_DIR="$release" DECANT_JOBS="$jobs" bash "$root/scripts/web-test.sh"
}
sanitized_suite() {
    ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        run_suite "$sanitize"
}

step "release build" build_tree "$release" -DCMAKE_BUILD_TYPE=Release -DDECANT_BUILD_BENCHMARKS=OFF \
    -DDECANT_UNITY_BUILD=ON
step "release suite" run_suite "$release"
# Each of these keeps about one core busy: the shuffled process beside the kill test (60 kills and
# the faults), the soak (40 levels against a local server) and the load test (short form).
# The shuffled process takes longer than the hardening lane, whose core then builds and plays the
# browser build.
lane "shuffled x3" shuffled
(
    recorded "kill, soak, load" hardening
    recorded "browser" browser
) &
join_lanes "shuffled x3" "kill, soak, load" "browser"
step "sanitizer build" env CC=clang-14 CXX=clang++-14 DECANT_BUILD_DIR="$sanitize" DECANT_JOBS="$jobs" \
    "$root/scripts/build.sh" -DDECANT_SANITIZE=ON -DDECANT_FUZZ=ON -DDECANT_BUILD_BENCHMARKS=OFF \
    -DDECANT_BUILD_LOAD_TOOL=OFF -DDECANT_UNITY_BUILD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DDECANT_BEAST_UNIT_FLAGS=-O0
step "sanitizer suite" sanitized_suite
step "fuzz" env DECANT_FUZZ_BUILD_DIR="$sanitize" DECANT_FUZZ_PARALLEL="$jobs" bash "$root/scripts/fuzz.sh" 30

# A lane's output is shown long before the end, and only the end of a CI log may be read: each
# failed lane's failures are repeated here, just above the table. First gtest's failures with the
# lines that explain them, then the verdict lines of gtest, the scripts and the page test (the
# game's own log lines say "failed" often, so the plain word is not looked for).
for log in "${failed_logs[@]}"; do
    echo
    echo "== failures in $(basename "$log")"
    { grep -E -A8 ': Failure$' "$log" | head -n 80 || true; }
    { grep -E '\[  FAILED  \]|: FAIL|\] FAIL |FAILED|contract broken|^Error: ' "$log" | head -n 40 || true; }
done

echo
echo "== CI steps (wall seconds)"
failed=0
for i in "${!names[@]}"; do
    printf '%-20s %6s s  %s\n' "${names[$i]}" "${seconds[$i]}" "${outcomes[$i]}"
    [ "${outcomes[$i]}" = "passed" ] || failed=1
done
printf '%-20s %6s s\n' "total" $(($(date +%s) - started_at))
passed_steps=0
for outcome in "${outcomes[@]}"; do [ "$outcome" = "passed" ] && passed_steps=$((passed_steps + 1)); done
echo "steps: $passed_steps passed, $((${#outcomes[@]} - passed_steps)) failed"
exit $failed
