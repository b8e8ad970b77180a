#!/usr/bin/env bash
# level soak: LEVELS runs of the generated levels (default 1000) played one after another in
# one headless process, as a player going on from level 4 would, with the process's resident
# memory taken after each run. Prints the memory after the warm-up (the first WARMUP runs,
# default 100, while the caches and pools fill) and at the end, and the growth per run after
# the warm-up by a least-squares line through every run's figure (goal: under 1 KB per run).
# Usage: bench/level_soak.sh [BUILD_DIR] [LEVELS] [WARMUP]
set -euo pipefail
build="${1:-build}"
levels="${2:-1000}"
warmup="${3:-100}"
sim="$build/stackrun-sim"
[ -x "$sim" ] || { echo "level soak: $sim is not built" >&2; exit 2; }
lines="$(mktemp)"
trap 'rm -f "$lines"' EXIT
start=$(date +%s)
"$sim" play --level 4 --levels "$levels" --memory >"$lines"
seconds=$(($(date +%s) - start))
sed -n 's/.*"level":\([0-9]*\).*"outcome":"\([a-z]*\)".*"rss_kb":\([0-9]*\).*/\1 \2 \3/p' "$lines" |
  awk -v warmup="$warmup" -v levels="$levels" -v seconds="$seconds" '
    { n++; if ($2 == "win") wins++; last_level = $1; rss[n] = $3 }
    n == warmup { warm = $3 }
    n > warmup { x = n; y = $3 * 1024; sx += x; sy += y; sxx += x * x; sxy += x * y; m++ }
    END {
      if (n != levels) { printf "level soak: %d of %d runs reported\n", n, levels > "/dev/stderr"; exit 1 }
      slope = m > 1 ? (m * sxy - sx * sy) / (m * sxx - sx * sx) : 0
      printf "level soak: %d runs (%d won, up to level %d) in %d s; resident %d KiB after %d, " \
             "%d KiB at the end: %+.0f bytes per run after the warm-up (goal < 1024)\n",
             n, wins, last_level, seconds, warm, warmup, rss[n], slope
    }'
