#!/usr/bin/env bash
# The web version's budgets: the compressed download (program, script,
# assets, page), the time from page load to the splash's first frame in
# headless Chromium (first visit and cached; budget 1 s cached), frames per
# second in every scene at 1080 x 2340 device pixels (budget 60), and the
# dentist's chair idle and brushing at 1640 x 2186 and 1080 x 2340, drawn
# through WebGL 2 against the software renderer (headless Chromium's WebGL is
# SwiftShader, a software GL on the CPU: its figures are not a GPU's).
# Builds first (scripts/web.sh) and serves on the loopback address.
# Usage: scripts/web-bench.sh [--only start|scenes|chair] [--frames N]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/web.sh --build-only >/dev/null
chromium_bin=${QC_CHROMIUM:-$(command -v chromium || true)}
[ -n "$chromium_bin" ] || { echo "web-bench: no chromium (scripts/web-test.sh installs it)" >&2; exit 1; }
node_dir=build/web-node
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-audit --no-fund --no-save playwright-core@1.66.1 >/dev/null)
fi

echo "== download (what a first visit fetches; gzip -9 as a static server would send it)"
python3 - build/web/site <<'PY'
import gzip, os, sys
site = sys.argv[1]
rows, raw_total, gz_total = [], 0, 0
for name in sorted(os.listdir(site)):
    if name == "build.txt":
        continue
    data = open(os.path.join(site, name), "rb").read()
    gz = len(gzip.compress(data, 9))
    rows.append((name, len(data), gz))
    raw_total += len(data)
    gz_total += gz
for name, raw, gz in rows:
    print(f"  {name:22} {raw / 1024:9.1f} KiB  {gz / 1024:9.1f} KiB compressed")
print(f"  {'total':22} {raw_total / 1024:9.1f} KiB  {gz_total / 1024:9.1f} KiB compressed")
PY

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site >/dev/null 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
sleep 0.5
echo "== headless Chromium ($("$chromium_bin" --version 2>/dev/null | head -1))"
node bench/web/web_bench.js --url "http://127.0.0.1:$port" --playwright "$node_dir/node_modules" --chromium "$chromium_bin" "$@"
