#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# --browser adds headless Chromium, which the benchmarks compare against (make bench).
# A second run finds everything present and returns at once.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # tests and benchmarks; clang and its runtimes for the fuzzers (libFuzzer)
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # the layout the changed lines of a commit are held to (.clang-format)
  clang-format
  # the profiler the speed work reads (perf)
  linux-perf
  # engine core: TLS, transfers, compression, hashing
  libssl-dev openssl libcurl4-openssl-dev curl zlib1g-dev
  # images, fonts, sound
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core fonts-wqy-microhei fonts-symbola
  libogg-dev libvorbis-dev libopenal-dev libmpg123-dev
  # archives, XML, JSON, WebSockets
  libzip-dev librapidxml-dev nlohmann-json3-dev libwebsockets-dev
  # scripting
  libjavascriptcoregtk-4.1-dev
  # the web engine behind web views (the same WebKit release as the scripting engine),
  # loaded on first use; it draws offscreen on a private X server (xvfb below)
  libwebkit2gtk-4.1-dev
  # GL: EGL and GLES on Mesa, the GLU tessellator
  libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev libgl1-mesa-dri libegl-mesa0
  libglu1-mesa-dev
  # the window of tarkoBT --window (X11), and the X server its tests run it under
  libx11-dev xvfb
  # loopback servers for tests (HTTP in process; the WebSocket peer runs under /usr/bin/python3)
  libcpp-httplib-dev python3-websockets
)
if [ "${1:-}" = "--browser" ]; then
  PACKAGES+=(chromium)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
