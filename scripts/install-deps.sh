#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop game need; `--web` adds
# those of the web build and its browser test (scripts/web.sh, scripts/web-test.sh).
# Only what is missing is installed; nothing happens when everything is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev
  libgl1-mesa-dri libegl-dev libgles-dev libegl1 libegl-mesa0 mesa-utils
  xvfb xauth clang-format
  libcpp-httplib-dev python3 default-jdk-headless
  clang-16 libclang-rt-16-dev libsystemd-dev dbus-daemon
)
if [ "${1:-}" = "--web" ]; then
  # Debian's emscripten brings its own clang and binaryen; the headers the web build shares
  # with the desktop come from the packages above. chromium runs the browser test.
  packages+=(emscripten libgl-dev nodejs chromium)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "install-deps: not root and no sudo; install these packages by hand: ${missing[*]}" >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
