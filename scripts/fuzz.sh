#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or $DECANT_FUZZ_BUILD_DIR) and
# runs each for SECONDS (default 30), optionally only the named ones:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]        e.g. scripts/fuzz.sh 600 level_state
#
# Each target starts from its seed corpus fuzz/corpus/<target>/ (never written to) plus the inputs
# it found on earlier runs (build-fuzz/corpus/<target>/). A broken contract or a sanitizer report
# stops that target; its input is kept under build-fuzz/findings/<target>/ and the script exits 1
# after running the others. Reproduce one with: build-fuzz/fuzz/fuzz_<target> <input file>.
#
# A tree already configured with -DDECANT_FUZZ=ON (CI's sanitizer tree, which builds the suite too)
# is used as it is: DECANT_FUZZ_BUILD_DIR names it. DECANT_FUZZ_PARALLEL (default 1) runs that many
# targets at once, each for its full SECONDS on one core.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-30}"
[ $# -gt 0 ] && shift
jobs="${DECANT_JOBS:-$(nproc)}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi

for tool in clang-14 clang++-14; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
bash "$root/scripts/dev-credentials.sh" >/dev/null
parallel="${DECANT_FUZZ_PARALLEL:-1}"
if ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz: DECANT_FUZZ_PARALLEL must be a positive number, not '$parallel'" >&2
  exit 2
fi
if ! grep -q '^DECANT_FUZZ:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
  generator=()
  [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" "${generator[@]}" -DDECANT_FUZZ=ON \
    -DDECANT_BUILD_TESTS=OFF -DDECANT_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target decant_fuzzers --parallel "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

run_target() {  # target: runs it, prints its report; exit status 1 on a finding
  local target="$1"
  local binary="$build/fuzz/fuzz_$target"
  [ -x "$binary" ] || { echo "fuzz: no target $target" >&2; return 1; }
  local seeds="$root/fuzz/corpus/$target"
  local work="$build/corpus/$target"
  local findings="$build/findings/$target"
  local log="$build/logs/$target.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  local corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "${corpora[@]}" >"$log" 2>&1; then
    echo "fuzz: $target ran ${seconds}s: $(grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | tr '\n' ' ')"
  else
    echo "fuzz: $target FAILED; the end of $log:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

failed=()
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
for ((first = 0; first < ${#targets[@]}; first += parallel)); do
  batch=("${targets[@]:first:parallel}")
  pids=()
  for target in "${batch[@]}"; do
    run_target "$target" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    wait "${pids[$i]}" || failed+=("${batch[$i]}")
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding"
