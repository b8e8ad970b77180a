#!/usr/bin/env bash
# demo replay: the whole headless process playing the demo from a recorded input, start to
# report, timed by the wall clock. The input is recorded first from the greedy bot. Prints the
# median of the runs and how many times faster than real time that is (goal: 500x).
# Usage: bench/demo_replay.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-15}"
sim="$build/stackrun-sim"
record="$(mktemp)"
trap 'rm -f "$record"' EXIT
"$sim" play scenes/demo.json --bot greedy --record "$record" >/dev/null
seconds="$("$sim" play scenes/demo.json --input "$record" | sed -n 's/.*"seconds":\([0-9.]*\).*/\1/p')"
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$sim" play scenes/demo.json --input "$record" >/dev/null
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
awk -v us="$median" -v game="$seconds" 'BEGIN {
  printf "demo replay: %.1f s of game in %.1f ms (median of the runs): %.0fx real time (goal >= 500x)\n",
         game, us / 1000, game * 1e6 / us }'
