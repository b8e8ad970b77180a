#!/usr/bin/env bash
# The browser test of the web build: builds the page (scripts/web.sh --build-only), records a
# winning run of a level headless with the native tool, serves the page on 127.0.0.1 and plays
# it in Debian's chromium as a phone (tests/web/browser_test.cjs, through playwright-core from
# npm, which uses the system browser and downloads none). Needs the native build first
# (./scripts/test.sh or ./scripts/build.sh make build/stackrun-sim).
#
# Where the browser cannot start, the tests are skipped and say why; every other failure fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${STACKRUN_BUILD_DIR:-$root/build}"
site="${STACKRUN_WEB_BUILD_DIR:-$root/build-web}/site"
scene="${STACKRUN_WEB_TEST_SCENE:-scenes/level_1.json}"
playwright_version=1.64.1

"$root/scripts/web.sh" --build-only

npm_dir="$root/.cache/web/npm"
if ! grep -qs "\"version\": \"$playwright_version\"" "$npm_dir/node_modules/playwright-core/package.json"; then
  mkdir -p "$npm_dir"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$npm_dir" --no-save --no-audit \
    --no-fund --loglevel=error "playwright-core@$playwright_version"
fi

sim="$build/stackrun-sim"
if [ ! -x "$sim" ]; then
  echo "web-test: $sim is missing; build the native tree first (./scripts/build.sh)" >&2
  exit 1
fi

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The run the browser must replay: the greedy bot's, which wins the level headless.
"$sim" play "$scene" --bot greedy --record "$work/run.txt" >/dev/null
"$sim" play "$scene" --input "$work/run.txt" > "$work/report.json"

node "$root/scripts/web-server.mjs" --root "$site" --host 127.0.0.1 --port 0 > "$work/server.log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 1 100); do
  url="$(sed -n 's/^serving \(http[^ ]*\)$/\1/p' "$work/server.log")"
  [ -n "$url" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then cat "$work/server.log" >&2; exit 1; fi
  sleep 0.1
done
[ -n "$url" ] || { echo "web-test: the server did not start" >&2; exit 1; }

mkdir -p "$work/profile"
STACKRUN_WEB_URL="$url" STACKRUN_SCENE="$scene" STACKRUN_RUN="$work/run.txt" \
  STACKRUN_RUN_REPORT="$work/report.json" STACKRUN_PROFILE="$work/profile" \
  NODE_PATH="$npm_dir/node_modules" \
  node --test "$root/tests/web/browser_test.cjs"
