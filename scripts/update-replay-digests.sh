#!/usr/bin/env bash
# Rewrites the kept replay digests (tests/replays/*.digest) from a fresh run of
# every replay test, for when a change of what the game does is intended.
# Review `git diff tests/replays` before committing the new digests.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)"
QC_UPDATE_REPLAY_DIGESTS=1 ctest --preset "$preset" -R '^replay_' --output-on-failure
git status --short tests/replays
