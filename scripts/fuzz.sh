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
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" "${generator[@]}" -DDECANT_FUZZ=ON \
  -DDECANT_BUILD_TESTS=OFF -DDECANT_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target decant_fuzzers --parallel "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

failed=()
for target in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$target"
  [ -x "$binary" ] || { echo "fuzz: no target $target" >&2; failed+=("$target"); continue; }
  seeds="$root/fuzz/corpus/$target"
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  log="$build/logs/$target.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  echo "fuzz: $target for ${seconds}s"
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "${corpora[@]}" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | tr '\n' ' ' | sed 's/^/fuzz:   /'
    echo
  else
    echo "fuzz: $target FAILED; the end of $log:" >&2
    tail -n 40 "$log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding"
