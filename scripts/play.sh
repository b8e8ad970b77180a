#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the game (see `stackrun --help`).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${STACKRUN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
if [ -x "$build/stackrun" ]; then
  exec "$build/stackrun" "$@"
fi
echo "play: the desktop game is not built; playing the demo track headless instead" >&2
exec "$build/stackrun-sim" play scenes/demo.json --bot greedy "$@"
