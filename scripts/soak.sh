#!/usr/bin/env bash
# Soaks the game with the monkey for MINUTES: runs of seeded random input in
# every scene, over a spread of seeds and odd window sizes, each run in its own
# process under a memory limit. Prints the events run and their rate; on a
# fault stops with a non-zero status and the path of the smallest replay.
#
# Usage: scripts/soak.sh MINUTES [BUILD_DIR]   (default build: build/asan, else build/release)
# Settings (environment): SOAK_EVENTS events per run (20000), SOAK_SEED first
# seed (1), SOAK_RSS_MB memory limit per process in MB (1536), SOAK_OUT folder
# for the replays (a fresh temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:?usage: scripts/soak.sh MINUTES [BUILD_DIR]}
build=${2:-}
if [ -z "$build" ]; then
  build=build/asan
  [ -x "$build/platform/quibbleton" ] || build=build/release
fi
bin=$build/platform/quibbleton
[ -x "$bin" ] || { echo "soak: no game binary at $bin (build it first)" >&2; exit 2; }

events=${SOAK_EVENTS:-20000}
seed=${SOAK_SEED:-1}
rss=${SOAK_RSS_MB:-1536}
out=${SOAK_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/quibbleton-soak.XXXXXX")}
mkdir -p "$out"

mapfile -t scenes < <("$bin" --list-scenes)
# Odd sizes as well as the usual one: a sliver, a square, a huge frame.
windows=(768x1024 333x997 1x1 1536x2048 1024x1024 8192x64)
[ ${#scenes[@]} -gt 0 ] || { echo "soak: the game lists no scenes" >&2; exit 2; }

deadline=$(( $(date +%s) + minutes * 60 ))
start=$(date +%s%N)
runs=0 total=0 changes=0
declare -A seen_scenes=() seen_changes=()
while :; do
  scene=${scenes[runs % ${#scenes[@]}]}
  window=${windows[runs % ${#windows[@]}]}
  s=$((seed + runs))
  replay="$out/$scene-$s-$window.replay"
  if ! report=$("$bin" --seed "$s" --scene "$scene" --window "$window" --monkey "$events" \
                  --monkey-rss-mb "$rss" --monkey-out "$replay" 2>"$out/supervisor.log"); then
    cat "$out/supervisor.log" >&2
    minimal=$(sed -n 's/.*smallest replay .* is \(.*\)$/\1/p' "$out/supervisor.log" | tail -n 1)
    echo "soak: FAULT in run $((runs + 1)) (--seed $s --scene $scene --window $window); replay: ${minimal:-$replay}" >&2
    exit 1
  fi
  rm -f "$replay"
  runs=$((runs + 1))
  total=$((total + events))
  seen_scenes[$scene]=1
  n=$(sed -n 's/.*no fault; [0-9]* events, \([0-9]*\) scene changes.*/\1/p' <<<"$report")
  changes=$((changes + ${n:-0}))
  for c in $(sed -n 's/^monkey: scene changes seen://p' <<<"$report"); do
    seen_changes[$c]=1
    seen_scenes[${c#*>}]=1
  done
  [ "$(date +%s)" -lt "$deadline" ] || break
done
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$ms" -gt 0 ] || ms=1
echo "soak: $total events in $runs runs, $((ms / 1000)).$((ms % 1000 / 100)) s ($((total * 1000 / ms)) events/s), 0 faults ($build)"
missing=()
for sc in "${scenes[@]}"; do [ -n "${seen_scenes[$sc]:-}" ] || missing+=("$sc"); done
echo "soak: scenes run: ${#seen_scenes[@]} of ${#scenes[@]}${missing:+ (never: ${missing[*]})}; $changes scene changes, ${#seen_changes[@]} distinct:"
printf '%s\n' "${!seen_changes[@]}" | sort | paste -sd' ' | fold -s -w 100 | sed 's/^/  /'
rmdir "$out" 2>/dev/null || true
