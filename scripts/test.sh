#!/usr/bin/env bash
# Builds everything and runs every test (CTest + GoogleTest). Extra arguments go to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${STACKRUN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" "$@"
jobs="$(nproc 2>/dev/null || echo 2)"
# The desktop tests open windows without any X server and play audio into nowhere.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Sanitized builds: leaks inside system libraries that live for the whole process are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
