#!/usr/bin/env python3
"""Plays every replay with two builds of the game and compares their pictures byte for byte.

    compare-replay-shots.py BASE_BIN NEW_BIN [OUT_DIR]

Each replay (tests/replays/*.replay and the benchmark's tour) runs in exact fit at
768 x 1024, and at 1080 x 2340 in exact fit and in fill, with a shot added every
quarter second besides the replay's own. Any picture that differs, or that one
build wrote and the other did not, is listed and the exit status is 1.
"""
import filecmp
import pathlib
import shlex
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONFIGS = {"768x1024": [], "1080x2340": ["--window", "1080x2340"],
           "1080x2340_fill": ["--window", "1080x2340", "--fit", "fill"]}
STEP = 0.25


def with_shots(text):
    """The replay with a shot every STEP seconds merged in (times must not go backwards)."""
    events, last = [], 0.0
    for line in text.splitlines():
        tokens = line.split()
        if not tokens or tokens[0].startswith("#"):
            continue
        try:
            t = float(tokens[0])
        except ValueError:
            events.append((last, line))  # a malformed line stays, for both builds to refuse alike
            continue
        last = max(last, t)
        events.append((t, line))
    k = 1
    while k * STEP <= last + 1.0:
        events.append((k * STEP, f"{k * STEP:.2f} shot auto_{k:04d}.png"))
        k += 1
    events.sort(key=lambda e: e[0])  # stable: the replay's own events keep their order
    return "\n".join(line for _, line in events) + "\n"


def play(binary, replay, args, out):
    out.mkdir(parents=True, exist_ok=True)
    (out / "run.replay").write_text(with_shots(replay.read_text()))
    cmd = [binary, "--headless", "--seed", "1", "--data-dir", str(out / "data"), "--replay", "run.replay", *args]
    r = subprocess.run(cmd, cwd=out, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return r.returncode, {p.relative_to(out) for p in out.rglob("*.png") if "data" not in p.parts}


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    base, new = sys.argv[1], sys.argv[2]
    out = pathlib.Path(sys.argv[3] if len(sys.argv) > 3 else "/tmp/replay-shots")
    replays = sorted((ROOT / "tests/replays").glob("*.replay")) + [ROOT / "bench/scenes/tour.replay"]
    bad, compared = [], 0
    for replay in replays:
        for name, args in CONFIGS.items():
            a, b = out / "base" / replay.stem / name, out / "new" / replay.stem / name
            rc_a, shots_a = play(base, replay, args, a)
            rc_b, shots_b = play(new, replay, args, b)
            if rc_a != rc_b:
                bad.append(f"{replay.stem} {name}: exit {rc_a} against {rc_b}")
            for shot in sorted(shots_a ^ shots_b):
                bad.append(f"{replay.stem} {name}: {shot} written by one build only")
            for shot in sorted(shots_a & shots_b):
                compared += 1
                if not filecmp.cmp(a / shot, b / shot, shallow=False):
                    bad.append(f"{replay.stem} {name}: {shot} differs")
    print(f"{compared} pictures compared over {len(replays)} replays, {len(bad)} differences")
    for line in bad:
        print("  " + line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
