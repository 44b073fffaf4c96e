#!/usr/bin/env bash
# The game in a web browser, in one command: installs what is missing
# (emscripten and the native build's tools, which make the assets), builds
# zlib, libpng and FreeType for wasm, builds the web version into
# build/web/site and serves that folder on the loopback address.
# Usage: scripts/web.sh [--build-only] [--port N]   (default port 8080)
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    *) echo "web.sh: unknown option $1 (use --build-only, --port N)" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh
bash scripts/apt-install.sh web.sh emscripten nodejs ca-certificates
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6

# The assets are the native build's: one generator for every host.
echo "== web: assets"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target resources

echo "== web: libraries"
bash scripts/web-libs.sh build/web-libs

echo "== web: the game"
emcmake cmake -S platform/web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQC_WEB_LIBS="$PWD/build/web-libs/prefix" -DQC_WEB_RESOURCES="$PWD/build/release/Resources" >/dev/null
cmake --build build/web -j "$jobs"
echo "web.sh: the site is build/web/site (copy it to any static web server)"

if [ "$serve" = 1 ]; then
  echo "web.sh: serving on http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
fi
