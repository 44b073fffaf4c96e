#!/usr/bin/env bash
# Builds the game and runs it. Extra arguments go to the game binary
# (see `quibbleton --help`); without a display it runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"

bin=build/release/platform/quibbleton
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "run.sh: no display found, running headless for 5 seconds (pass --headless yourself to choose)"
  shot="$PWD/build/splash.png"
  "$bin" --headless --until 5 --shot-at 1.0 "$shot" "$@"
  echo "run.sh: a picture of the first screen at 1 s: $shot"
  exit 0
fi
exec "$bin" "$@"
