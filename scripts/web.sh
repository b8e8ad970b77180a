#!/usr/bin/env bash
# Builds the game for the web (WebAssembly + WebGL 2, with Debian's emscripten) into build-web/
# and serves it.
#
#   ./scripts/web.sh                          build, then serve on http://127.0.0.1:8080/
#   ./scripts/web.sh --build-only             build into build-web/site and exit
#   ./scripts/web.sh --host ADDR [--port N]   serve on ADDR, e.g. this machine's address on the
#                                             local network, to play from a phone there
#
# Nothing is downloaded while building: the packages come from Debian (scripts/install-deps.sh
# --web), and Bullet's source package is fetched once into .cache/web/ by apt itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${STACKRUN_WEB_BUILD_DIR:-$root/build-web}"
cache="$root/.cache/web"

build_only=0
host=127.0.0.1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --host) [ $# -ge 2 ] || { echo "web: --host needs an address" >&2; exit 2; }; host="$2"; shift ;;
    --port) [ $# -ge 2 ] || { echo "web: --port needs a number" >&2; exit 2; }; port="$2"; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "web: --port must be a number" >&2; exit 2 ;; esac

"$root/scripts/install-deps.sh" --web

# Bullet's Debian source package, unpacked once. apt reads a private source list (deb-src) and
# keeps its own lists under .cache, so the system's apt configuration stays as it is; apt checks
# the files against the archive's signed index.
bullet_source() {
  local dir="$cache/bullet"
  if [ -f "$dir/src/btBulletDynamicsCommon.h" ]; then
    echo "$dir"
    return
  fi
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/download"
  printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
    "${STACKRUN_DEBIAN_MIRROR:-http://deb.debian.org/debian}" \
    "$(. /etc/os-release && echo "$VERSION_CODENAME")" > "$apt/sources.list"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o Debug::NoLocking=1
                 -o APT::Sandbox::User="$(id -un)")
  echo "web: fetching Bullet's Debian source package" >&2
  apt-get -qq "${options[@]}" update >&2
  (cd "$apt/download" && rm -f ./*.orig.tar.* && apt-get -qq "${options[@]}" source --download-only bullet >&2)
  local tarball
  tarball="$(ls "$apt/download"/bullet_*.orig.tar.* | head -1)"
  rm -rf "$dir.partial" && mkdir -p "$dir.partial"
  tar -xf "$tarball" -C "$dir.partial" --strip-components=1
  rm -rf "$dir" && mv "$dir.partial" "$dir"
  echo "$dir"
}
bullet="$(bullet_source)"

# Debian's emscripten finds its JavaScript tools only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
cd "$root"
cmake --preset web -B "$build" -DSTACKRUN_BULLET_SOURCE="$bullet" >/dev/null
jobs="${STACKRUN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --build "$build" --target stackrun -j"$jobs"

site="$build/site"
sizes="$(node "$root/scripts/web-server.mjs" --root "$site" --sizes)"
node -e '
  const s = JSON.parse(process.argv[1]);
  const mb = (n) => (n / 1e6).toFixed(2) + " MB";
  console.log(`web: built ${process.argv[2]}: ${mb(s.raw)} of files, ${mb(s.br)} sent with ` +
              `brotli, ${mb(s.gzip)} with gzip`);' "$sizes" "$site"
[ "$build_only" = 1 ] && exit 0

echo "web: open the address below in a browser (Ctrl+C stops the server)"
exec node "$root/scripts/web-server.mjs" --root "$site" --host "$host" --port "$port"
