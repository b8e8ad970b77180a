#!/usr/bin/env bash
# Configures and builds into build/ (or $STACKRUN_BUILD_DIR). Extra arguments go to CMake's
# configure step, e.g. -DSTACKRUN_SANITIZE=ON. STACKRUN_JOBS caps the parallel compile jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${STACKRUN_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${STACKRUN_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
jobs="${STACKRUN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --build "$build" -j"$jobs"
