#!/usr/bin/env bash
# The web version's test: builds it (scripts/web.sh), serves it on the
# loopback address, plays each replay of platform/web/tests in headless
# Chromium and in the headless runner with the same seed, and compares the
# dumps (equal) and the pictures (within a tolerance); then checks in the
# browser that saved state survives a reload and that the game starts offline.
# Exit status non-zero on any mismatch.
set -euo pipefail
cd "$(dirname "$0")/.."

SEED=${QC_WEB_TEST_SEED:-1}
PLAYWRIGHT_VERSION=1.66.1

bash scripts/web.sh --build-only
if ! command -v chromium >/dev/null 2>&1 && [ -z "${QC_CHROMIUM:-}" ]; then
  echo "web-test: installing chromium"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends chromium
fi
chromium_bin=${QC_CHROMIUM:-$(command -v chromium)}

# The browser driver (no browser of its own: it drives Debian's), kept in build/.
node_dir=build/web-node
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ] ||
   ! grep -q "\"version\": \"$PLAYWRIGHT_VERSION\"" "$node_dir/node_modules/playwright-core/package.json"; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-audit --no-fund --no-save "playwright-core@$PLAYWRIGHT_VERSION" >/dev/null)
fi

echo "== web-test: the headless runner"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6
cmake --build --preset release -j "$jobs" --target quibbleton >/dev/null
runner=build/release/platform/quibbleton

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free loopback port, then the server on it.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site >"$work/server.log" 2>&1 &
server_pid=$!
python3 - "$port" <<'EOF'
import sys, time, urllib.request
for _ in range(100):
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/index.html", timeout=1)
        break
    except OSError:
        time.sleep(0.1)
EOF
url="http://127.0.0.1:$port"

pairs=()
for replay in platform/web/tests/*.replay; do
  name=$(basename "$replay" .replay)
  echo "== web-test: $name"
  for who in runner page; do
    sed -e "s|OUT_SHOT|$work/$name-$who.png|g" -e "s|OUT_DUMP|$work/$name-$who.json|g" "$replay" >"$work/$name-$who.replay"
  done
  "$runner" --headless --seed "$SEED" --replay "$work/$name-runner.replay" --data-dir "$work/$name-data" \
    >"$work/$name-runner.log" 2>&1 || { cat "$work/$name-runner.log"; exit 1; }
  node platform/web/tests/play_replay.js --url "$url" --replay "$work/$name-page.replay" --seed "$SEED" \
    --playwright "$node_dir/node_modules" --chromium "$chromium_bin"
  grep -q OUT_DUMP "$replay" && pairs+=(dump "$work/$name-runner.json" "$work/$name-page.json")
  grep -q OUT_SHOT "$replay" && pairs+=(shot "$work/$name-runner.png" "$work/$name-page.png")
done

echo "== web-test: the page against the runner"
status=0
node platform/web/tests/compare_runs.js --playwright "$node_dir/node_modules" --chromium "$chromium_bin" "${pairs[@]}" || status=1

echo "== web-test: saved state and offline"
node platform/web/tests/page_checks.js --url "$url" --playwright "$node_dir/node_modules" --chromium "$chromium_bin" || status=1
exit $status
