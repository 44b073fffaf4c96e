#!/usr/bin/env python3
"""The renderer's and the scenes' standing figures in one run, as a table.

    python3 bench/anchors.py [--build build/release] [--cpus 2,3] [--rounds 3]

Each round runs bench_render pinned to the first processor (ours, pixman and
Qt's raster engine on the game-like frame and the turned full-screen sprite,
768 x 1024) and then bench_scenes pinned to both (every scene at 1080 x 2340
on one and two cores, and the tour). Rounds alternate the two programs so a
change in the machine's load falls on all of them alike; each figure is the
median over the rounds, each ratio the median of the rounds' own ratios.
"""
import argparse
import re
import statistics
import subprocess
import sys
from pathlib import Path

LISTS = {"a": "game-like frame 768 x 1024, 1 core", "rotated": "rotated full-screen sprite 768 x 1024, 1 core"}


def run(cmd):
    print("+ " + " ".join(cmd), file=sys.stderr, flush=True)
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if done.returncode != 0:
        sys.exit(f"{cmd[2]} failed ({done.returncode})")
    return done.stdout


def render_round(build, cpu):
    out = run(["taskset", "-c", cpu, str(build / "framework/src/render/bench_render"),
               "--benchmark_filter=^(ours|pixman|qt)/(a|rotated)/768x1024$"])
    figures = {}
    for name in LISTS:
        # list target ours-ms pixman-ms x-pixman Qt-ms x-Qt ...
        m = re.search(rf"^{name}\s+768x1024\s+([\d.]+)\s+([\d.]+)\s+[\d.]+x\s+([\d.]+|-)", out, re.M)
        if not m:
            sys.exit(f"bench_render printed no row for {name}")
        ours, pixman, qt = (float(v) if v != "-" else None for v in m.groups())
        figures[name] = {"ours": ours, "pixman": pixman, "qt": qt}
    return figures


def scenes_round(build, cpus):
    out = run(["taskset", "-c", cpus, str(build / "bench/bench_scenes"), "--cpus", cpus,
               "--sizes", "1080x2340", "--tour-sizes", "1080x2340"])
    figures = {"scenes": {}}
    m = re.search(r"^Dentist_View\s+([\d.]+) / ([\d.]+)\s+([\d.]+) / ([\d.]+)", out, re.M)
    if m:
        figures["dentist"] = (float(m.group(1)), float(m.group(3)))
    table = out.split("Each scene at", 1)[1]
    for line in table.splitlines()[2:]:
        cells = line.split()
        if len(cells) != 5:
            break
        figures["scenes"][cells[0]] = [None if c == "-" else float(c) for c in cells[1:]]
    m = re.search(r"worst frame of any change: ([\d.]+) ms on 1 core, ([\d.]+) ms on 2 cores", out)
    figures["worst"] = (float(m.group(1)), float(m.group(2)))
    m = re.search(r"tour peak resident memory: ([\d.]+) MiB on 1 core, ([\d.]+) MiB on 2 cores", out)
    figures["peak"] = (float(m.group(1)), float(m.group(2)))
    return figures


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, unit=""):
    return "-" if v is None else f"{v:.2f}{unit}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default="build/release", type=Path)
    ap.add_argument("--cpus", default="2,3", help="two processors: the first for one core, both for two")
    ap.add_argument("--rounds", default=3, type=int)
    args = ap.parse_args()
    if len(args.cpus.split(",")) != 2:
        sys.exit("--cpus takes two processors, A,B")
    rounds = [(render_round(args.build, args.cpus.split(",")[0]), scenes_round(args.build, args.cpus))
              for _ in range(args.rounds)]
    renders = [r for r, _ in rounds]
    scenes = [s for _, s in rounds]

    print(f"\n{args.rounds} rounds on processors {args.cpus}; medians (ratios: the median of each round's own)\n")
    print("| measure | figures |")
    print("|---|---|")
    for name, label in LISTS.items():
        ours = median(r[name]["ours"] for r in renders)
        text = f"{ours:.3f} ms"
        for other, called in (("pixman", "pixman"), ("qt", "Qt 5 raster")):
            theirs = median(r[name][other] for r in renders)
            if theirs is None:
                continue
            ratio = median(r[name][other] / r[name]["ours"] for r in renders if r[name][other])
            text += f"; {ratio:.2f}x {called} ({theirs:.3f} ms)"
        print(f"| {label} | {text} |")
    if all("dentist" in s for s in scenes):
        print(f"| dentist's chair 1080 x 2340 median, 1 / 2 cores | "
              f"{fmt(median(s['dentist'][0] for s in scenes))} / {fmt(median(s['dentist'][1] for s in scenes))} ms |")
    names = sorted(scenes[0]["scenes"])
    cell = lambda n, i: median(s["scenes"].get(n, [None] * 4)[i] for s in scenes)
    print("| p99 1080 x 2340, 1 / 2 cores | " +
          ", ".join(f"{n} {fmt(cell(n, 0))} / {fmt(cell(n, 1))}" for n in names) + " |")
    print("| worst scene-change frame, 1 / 2 cores | " +
          f"{fmt(median(s['worst'][0] for s in scenes))} / {fmt(median(s['worst'][1] for s in scenes))} ms; into " +
          ", ".join(f"{n} {fmt(cell(n, 2))} / {fmt(cell(n, 3))}" for n in names if cell(n, 2) is not None) + " |")
    print(f"| tour peak resident memory, 1 / 2 cores | {fmt(median(s['peak'][0] for s in scenes))} / "
          f"{fmt(median(s['peak'][1] for s in scenes))} MiB |")


if __name__ == "__main__":
    main()
