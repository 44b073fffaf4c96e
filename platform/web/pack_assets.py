#!/usr/bin/env python3
"""Packs the game's resources for the web page in two files: first.pack, what
the splash and the menu screens show (the first frame waits for it), and
rest.pack, the rooms (fetched behind the first screens; a room waits for it).

Pictures are recompressed losslessly with optipng on the way (the same pixels,
about a fifth fewer bytes), into a cache folder so that a rebuild redoes only
what changed.

  pack_assets.py RESOURCES SCENE_PICTURES_TSV SOURCES_DIR CACHE_DIR OUT_DIR

A pack is "QCPK", the length of a JSON index (4 bytes, little endian), the
index ({"files": [[name, size], ...]}) and the files' bytes in that order.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import threading

# The screens before any room: what they show must be there for the first frame.
MENU_SCENES = ["SplashActivity", "HelloWorld", "Patient_Selection", "Level_Selection"]
# Their sources name the pictures they build hidden or swap in later (the
# settings panel, the dust, the doors' frames), which no first second shows.
MENU_SOURCES = ["shell/SplashActivity.cpp", "shell/HelloWorld.cpp", "shell/MenuPanel.cpp",
                "shell/Patient_Selection.cpp", "shell/Level_Selection.cpp"]
NAMED = re.compile(r'"([^"%]+\.(?:png|mp3|m4a|plist|ttf))"')
# Read by the native tools only.
LEFT_OUT = {"manifest.tsv"}
# The home tune starts with the splash's Play, which no first frame needs: it
# leads the second pack, whose files the page puts in place one by one as they
# arrive, so it is there a moment after the first frame.
LEADS_REST = ["MainScreen.mp3"]


def first_files(resources, scene_pictures, sources):
    names = set()
    with open(scene_pictures, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] in MENU_SCENES:
                names.update(x for x in fields[2:] if x)
    for rel in MENU_SOURCES:
        with open(os.path.join(sources, rel), encoding="utf-8") as f:
            names.update(NAMED.findall(f.read()))
    # A particle file brings its texture. (Fonts stay behind: only the rooms write text.)
    for n in [n for n in names if n.endswith(".plist")]:
        path = os.path.join(resources, n)
        if os.path.exists(path):
            names.update(re.findall(r"<key>textureFileName</key>\s*<string>([^<]+)</string>",
                                    open(path, encoding="utf-8").read()))
    return {n for n in names if os.path.isfile(os.path.join(resources, n)) and n not in LEADS_REST}


def optimised(src, cache):
    """The picture recompressed losslessly, cached by its content."""
    data = open(src, "rb").read()
    key = hashlib.sha256(data).hexdigest()[:24]
    out = os.path.join(cache, key + ".png")
    if not os.path.exists(out):
        # Two files of the same content may be on their way at once.
        tmp = f"{out}.{os.getpid()}-{threading.get_ident()}.tmp"
        r = subprocess.run(["optipng", "-quiet", "-clobber", "-o2", "-strip", "all", "-out", tmp, "--", src],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if r.returncode != 0 or not os.path.exists(tmp):
            # Never worse than the original: the file goes in as it is.
            print(f"pack_assets: optipng could not recompress {src}; kept as it is", file=sys.stderr)
            shutil.copyfile(src, tmp)
        if os.path.getsize(tmp) > len(data):
            shutil.copyfile(src, tmp)
        os.replace(tmp, out)
    return out


def write_pack(path, entries):
    index = json.dumps({"files": [[name, os.path.getsize(p)] for name, p in entries]}, separators=(",", ":"))
    head = index.encode("utf-8")
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        out.write(b"QCPK" + struct.pack("<I", len(head)) + head)
        for _, p in entries:
            with open(p, "rb") as f:
                shutil.copyfileobj(f, out)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    resources, scene_pictures, sources, cache, out_dir = sys.argv[1:]
    os.makedirs(cache, exist_ok=True)
    os.makedirs(out_dir, exist_ok=True)
    names = sorted(n for n in os.listdir(resources)
                   if n not in LEFT_OUT and os.path.isfile(os.path.join(resources, n)))
    first = first_files(resources, scene_pictures, sources)
    jobs = min(6, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        paths = dict(zip(names, pool.map(
            lambda n: optimised(os.path.join(resources, n), cache) if n.endswith(".png")
            else os.path.join(resources, n), names)))
    rest = [n for n in LEADS_REST if n in paths] + [n for n in names if n not in first and n not in LEADS_REST]
    packs = {"first.pack": [n for n in names if n in first], "rest.pack": rest}
    for pack, members in packs.items():
        write_pack(os.path.join(out_dir, pack), [(n, paths[n]) for n in members])
    before = sum(os.path.getsize(os.path.join(resources, n)) for n in names)
    after = sum(os.path.getsize(os.path.join(out_dir, p)) for p in packs)
    print(f"pack_assets: {len(packs['first.pack'])} files first "
          f"({os.path.getsize(os.path.join(out_dir, 'first.pack'))} bytes), "
          f"{len(packs['rest.pack'])} behind; {before} bytes of resources packed in {after}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
