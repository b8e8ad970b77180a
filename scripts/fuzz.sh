#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*_fuzz.cpp) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60) from its seed corpus with
# its dictionary. CI runs it for a few seconds per target; run it longer by hand:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 600 content
#   scripts/fuzz.sh --runs N [--seed S] [TARGET...]
#
# A run by time explores differently every time. With --runs each target executes exactly N
# inputs from random seed S (default 1): the same inputs on every machine, so CI's verdict on a
# commit does not change from one run to the next.
#
# Inputs found along the way are kept in build-fuzz/corpus/TARGET for the next run. An input
# that crashes or breaks an invariant is copied to fuzz/regressions/TARGET/: fix the fault and
# check the input in, and the tests replay it from then on. Prints one line per target with the
# inputs executed; exits 1 when any target found a fault.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${STACKRUN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds=60 runs="" seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="${2:?--runs takes a count}"; shift 2 ;;
    --seed) seed="${2:?--seed takes a number}"; shift 2 ;;
    [0-9]*) seconds="$1"; shift ;;
    *) break ;;
  esac
done
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi

"$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTACKRUN_FUZZ=ON -DSTACKRUN_TESTS=OFF -DSTACKRUN_BENCH=OFF -DSTACKRUN_DESKTOP=OFF >/dev/null
fi
jobs="${STACKRUN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --build "$build" -j"$jobs" --target "${targets[@]/%/_fuzz}" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# The store targets save with fsync for every input: a memory-backed folder keeps them quick.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t" crashes="$build/crashes/$t"
  # A counted run starts from the checked-in seeds alone, as on a clean clone.
  if [ -n "$runs" ]; then corpus="$build/corpus-counted/$t"; rm -rf "$corpus"; fi
  rm -rf "$crashes"
  mkdir -p "$corpus" "$crashes"
  dict=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  log="$build/$t.log"
  budget=(-max_total_time="$seconds")
  [ -n "$runs" ] && budget=(-runs="$runs" -seed="$seed")
  if "$build/${t}_fuzz" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "${dict[@]}" \
      "$corpus" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    took="${seconds} s"
    [ -n "$runs" ] && took="seed $seed"
    echo "fuzz: $t: ${executed:-?} inputs ($took), no fault"
  else
    failed=1
    mkdir -p "$root/fuzz/regressions/$t"
    for found in "$crashes"/*; do
      [ -f "$found" ] && cp "$found" "$root/fuzz/regressions/$t/"
    done
    echo "fuzz: $t: FAULT, input copied to fuzz/regressions/$t/ (log: $log)" >&2
    grep -m 5 -E "ERROR|runtime error|invariant broken|SUMMARY" "$log" >&2 || true
  fi
done
exit "$failed"
