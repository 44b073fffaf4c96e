#!/usr/bin/env python3
"""Compares a replay's checkpoints with the copy kept beside its digest.

A replay marks moments with `TIME checkpoint NAME`; the runner (given
--checkpoint-dir) dumps each one as NAME.json. Each checkpoint is pinned by
the SHA-256 of its dump without the debug log, as the end digest is, and kept
as readable lines (one a node, a sound or a host call) in
tests/replays/REPLAY.checkpoints, so that a change shows the first nodes,
sounds or host calls that differ rather than only that something did.

Usage: checkpoints.py REPLAY_FILE DUMP_DIR KEPT_FILE
With QC_UPDATE_REPLAY_DIGESTS=1 the kept file is rewritten instead.
"""
import difflib
import hashlib
import json
import os
import re
import sys

CHECKPOINT = re.compile(r"^\s*[0-9.eE+-]+\s+checkpoint\s+([A-Za-z0-9_-]+)\s*(#.*)?$")
SHOWN = 12  # differing lines shown per checkpoint


def names_in(replay_text):
    return [m.group(1) for m in map(CHECKPOINT.match, replay_text.splitlines()) if m]


def pinned_part(text):
    cut = text.find(',"log":[')
    if cut < 0:
        raise ValueError("no log section; is it a dump?")
    return text[:cut]


def num(v):
    return "null" if v is None else format(v, "g")


def node_lines(node, path, out):
    """One line a node, children after it; what every node has by default is left out."""
    words = [path, node["class"]]
    if "picture" in node:
        words.append(json.dumps(node["picture"]))
    if "text" in node:
        words.append("text=" + json.dumps(node["text"]))
    words.append("at=" + ",".join(map(num, node["position"])))
    if node["anchor"] != [0.5, 0.5]:
        words.append("anchor=" + ",".join(map(num, node["anchor"])))
    if node["scale"] != [1, 1]:
        words.append("scale=" + ",".join(map(num, node["scale"])))
    if node["rotation"] != 0:
        words.append("rotation=" + num(node["rotation"]))
    if node["opacity"] != 255:
        words.append("opacity=%d" % node["opacity"])
    if not node["visible"]:
        words.append("hidden")
    if node["tint"] != [255, 255, 255]:
        words.append("tint=" + ",".join(map(str, node["tint"])))
    for key in ("z", "tag", "actions"):
        if node[key] != (-1 if key == "tag" else 0):
            words.append("%s=%d" % (key, node[key]))
    out.append("node " + " ".join(words))
    for i, child in enumerate(node.get("children", [])):
        node_lines(child, "%s/%d" % (path, i), out)


def readable(dump):
    out = ["time %s frame %d running %s" % (num(dump["time"]), dump["frame"], json.dumps(dump["running"]))]
    out.append("globals " + " ".join("%s=%s" % (k, json.dumps(v)) for k, v in dump["globals"].items()))
    for i, scene in enumerate(dump["scenes"]):
        out.append("scene %d %s%s" % (i, scene["class"], " running" if scene["running"] else ""))
        node_lines(scene["root"], str(i), out)
    for s in dump["sounds"]:
        extra = " ".join("%s=%s" % (k, json.dumps(s[k])) for k in ("file", "id", "loop", "volume") if k in s)
        out.append("sound %s %s %s" % (num(s["time"]), s["what"], extra))
    for c in dump["host_calls"]:
        out.append("host %s %s %s %s" % (num(c["time"]), c["class"], c["method"], json.dumps(c["args"])))
    return out


def sections(text):
    """The kept file's checkpoints: name -> (digest, lines)."""
    kept, name = {}, None
    for line in text.splitlines():
        m = re.match(r"^== checkpoint (\S+) (\S+)$", line)
        if m:
            name = m.group(1)
            kept[name] = (m.group(2), [])
        elif name:
            kept[name][1].append(line)
    return kept


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    replay, dump_dir, kept_file = argv[1:]
    label = os.path.basename(replay).rsplit(".", 1)[0]
    with open(replay, encoding="utf-8") as f:
        names = names_in(f.read())
    if not names:
        print("%s: the replay marks no checkpoint" % label)
        return 1
    fresh = {}
    for name in names:
        path = os.path.join(dump_dir, name + ".json")
        if not os.path.isfile(path):
            print("%s: checkpoint %s was not dumped (%s)" % (label, name, path))
            return 1
        with open(path, encoding="utf-8") as f:
            text = f.read()
        digest = hashlib.sha256(pinned_part(text).encode("utf-8")).hexdigest()
        fresh[name] = (digest, readable(json.loads(text)))
    if os.environ.get("QC_UPDATE_REPLAY_DIGESTS") == "1":
        with open(kept_file, "w", encoding="utf-8") as f:
            for name in names:
                f.write("== checkpoint %s %s\n" % (name, fresh[name][0]))
                f.write("".join(line + "\n" for line in fresh[name][1]))
        print("%s: kept checkpoints rewritten (%s)" % (label, ", ".join(names)))
        return 0
    if not os.path.isfile(kept_file):
        print("%s: no kept checkpoints %s; run `bash scripts/update-replay-digests.sh` and commit it" % (label, kept_file))
        return 1
    with open(kept_file, encoding="utf-8") as f:
        kept = sections(f.read())
    failed = False
    if list(kept) != names:
        print("%s: the replay's checkpoints are %s, the kept ones %s" % (label, names, list(kept)))
        failed = True
    for name in names:
        if name not in kept or kept[name][0] == fresh[name][0]:
            continue
        failed = True
        print("%s: checkpoint %s changed (digest %s, kept %s); the first differences, kept (-) and now (+):"
              % (label, name, fresh[name][0], kept[name][0]))
        diff = [d for d in difflib.unified_diff(kept[name][1], fresh[name][1], lineterm="", n=0)
                if d[:1] in "+-" and not d.startswith(("+++", "---"))]
        for line in diff[:SHOWN]:
            print("  " + line)
        if len(diff) > SHOWN:
            print("  ... and %d more lines" % (len(diff) - SHOWN))
        if not diff:
            print("  (the readable lines are the same: a value they round differs)")
        break  # what follows the first changed checkpoint usually follows from it
    if failed:
        print("The dumps are in %s. If the change is intended, run `bash scripts/update-replay-digests.sh`"
              " and commit %s." % (dump_dir, os.path.basename(kept_file)))
        return 1
    print("%s: %d checkpoints as kept" % (label, len(names)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
