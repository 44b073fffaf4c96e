#!/usr/bin/env python3
"""Fails when a file includes something above its layer.

The layers, bottom up: the framework's core; its store, render and media
modules (side by side, each on core only); its gpu module (on render); its
scene module; the game (Classes/); start-up (platform/); the hosts
(platform/headless, desktop, jni, web). The framework never includes the game
or a host, core includes no other module, and the game never includes a host.
Only the hosts draw through the gpu module, and only it includes GL or EGL.
Within the game, the shared folder (Classes/common) includes nothing from a
room's folder: every room reaches it, so it must not reach back. A module's tests and benchmarks
sit in its layer (the scene fixture in scene's). Every public header of the
framework belongs to one module (HEADERS below), so a new header has to be
placed before it can be included. Each module's main header opens with two
comment lines: what the module does, and "Depends on: ...".

Usage: check_includes.py ROOT          checks the tree at ROOT
       check_includes.py --self-test   checks that real violations are caught
"""
import os
import re
import sys
import tempfile

# What each layer may include besides itself (taken transitively).
MAY_INCLUDE = {
    "fw.core": [],
    "fw.store": ["fw.core"],
    "fw.render": ["fw.core"],
    "fw.media": ["fw.core"],
    "fw.gpu": ["fw.render"],
    "fw.scene": ["fw.store", "fw.render", "fw.media"],
    "game": ["fw.scene"],
    "platform": ["game"],
    "host.headless": ["platform", "fw.gpu"],
    "host.desktop": ["host.headless"],  # falls back to the headless runner
    "host.jni": ["platform", "fw.gpu"],
    "host.web": ["host.headless"],  # the page's dump and pictures are the runner's
    "program": ["host.headless", "host.desktop"],  # the game binary picks its host
    "game.tests": ["platform"],
    "game.bench": ["host.headless"],  # times the real scenes through the headless runner
}

# framework/include/fw/NAME -> module.
HEADERS = {
    "core.h": "fw.core", "clock.h": "fw.core", "file_io.h": "fw.core", "log.h": "fw.core",
    "object.h": "fw.core", "random.h": "fw.core", "types.h": "fw.core", "thread_priority.h": "fw.core",
    "store.h": "fw.store",
    "render.h": "fw.render", "image.h": "fw.render", "font.h": "fw.render", "render_backend.h": "fw.render",
    "quad_math.h": "fw.render",
    "gpu.h": "fw.gpu", "gl_frame.h": "fw.gpu",
    "media.h": "fw.media", "audio.h": "fw.media", "audio_backend.h": "fw.media", "particle_config.h": "fw.media",
    "action.h": "fw.scene", "application.h": "fw.scene", "director.h": "fw.scene", "label.h": "fw.scene",
    "layer.h": "fw.scene", "menu.h": "fw.scene", "node.h": "fw.scene", "particle_system.h": "fw.scene",
    "progress_timer.h": "fw.scene", "render_texture.h": "fw.scene", "scene.h": "fw.scene",
    "sprite.h": "fw.scene", "texture.h": "fw.scene", "touch.h": "fw.scene",
}

# Each module's main header.
MAIN_HEADERS = {
    "fw.core": "core.h", "fw.store": "store.h", "fw.render": "render.h", "fw.media": "media.h",
    "fw.gpu": "gpu.h", "fw.scene": "director.h",
}

# framework/testing/NAME -> the layer of what it needs.
TESTING = {"scene_fixture.h": "fw.scene", "wav_file.h": "fw.core"}

# The game binary's own files, which start one host or another.
PROGRAM = {"platform/main.cpp", "platform/desktop_standin.cpp"}

# bench/NAME of a module that is measured on the real scenes, so in the game's layer.
GAME_BENCHES = {"gpu"}

# Headers the build writes (not in the tree) -> their layer.
GENERATED = {"patients_table.h": "game"}

# fuzz/NAME_fuzz.cpp -> the module it fuzzes.
FUZZ = {"png": "fw.render", "plist": "fw.media", "store": "fw.store", "banner": "game", "replay": "host.headless"}

# Outside libraries (<...> includes, by prefix): the only layers that may use them.
EXTERNAL = {
    "SDL": {"host.desktop"},
    "jni.h": {"host.jni"},
    "emscripten": {"host.web"},
    "libav": {"fw.media"}, "libswresample": {"fw.media"},
    "GLES": {"fw.gpu"}, "EGL": {"fw.gpu"},
    "png.h": {"fw.render"}, "ft2build.h": {"fw.render"}, "freetype": {"fw.render"},
}

SOURCE_DIRS = ["framework", "Classes", "platform", "tests", "bench", "fuzz"]
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
# Where quoted includes are looked up after the including file's own folder.
INCLUDE_ROOTS = ["framework/include", "framework/testing", "Classes", "platform", "tests/support"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed(layer):
    seen, todo = set(), [layer]
    while todo:
        l = todo.pop()
        if l not in seen:
            seen.add(l)
            todo.extend(MAY_INCLUDE[l])
    return seen


def layer_of(rel):
    """The layer of a repository file, or None for files outside the layering."""
    parts = rel.split("/")
    if parts[0] == "framework":
        if parts[1] == "include":
            return HEADERS.get(parts[-1], "unknown")
        if parts[1] in ("src", "tests") and len(parts) > 3:
            return "fw." + parts[2]
        if parts[1] == "testing":
            return TESTING.get(parts[-1], "unknown")
        return None
    if parts[0] == "Classes":
        return "game"
    if parts[0] == "platform":
        if rel in PROGRAM:
            return "program"
        if parts[1] in ("headless", "desktop", "jni", "web"):
            return "host." + parts[1]
        return "platform"
    if parts[0] == "tests":
        return "game.tests"
    if parts[0] == "bench":
        if parts[1] in ("jni",):
            return "host." + parts[1]  # a host's own benchmark, in its layer
        if parts[1] in GAME_BENCHES:
            return "game.bench"
        return "fw." + parts[1] if "fw." + parts[1] in MAY_INCLUDE else "game.bench"
    if parts[0] == "fuzz":
        m = re.match(r"(.*)_fuzz\.cpp$", parts[-1])
        return FUZZ.get(m.group(1), "unknown") if m else None
    return None


def module_dirs(rel):
    """Private folders of the module a file belongs to (its sources, tests, benchmarks)."""
    parts = rel.split("/")
    if parts[0] in ("framework", "bench") and len(parts) > 2:
        name = parts[2] if parts[0] == "framework" else parts[1]
        return ["framework/src/" + name, "framework/tests/" + name, "bench/" + name]
    if parts[0] == "platform" and len(parts) > 2:
        return ["platform/" + parts[1]]
    return []


def reaches_into_room(rel, found):
    shared = "Classes/common/"
    return rel.startswith(shared) and found.startswith("Classes/") and not found.startswith(shared)


def resolve(root, rel, target):
    for d in [os.path.dirname(rel)] + INCLUDE_ROOTS + module_dirs(rel):
        cand = os.path.normpath(os.path.join(d, target))
        if os.path.isfile(os.path.join(root, cand)):
            return cand
    return None


def source_files(root):
    for top in SOURCE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for f in sorted(filenames):
                if f.endswith(EXTENSIONS):
                    yield os.path.relpath(os.path.join(dirpath, f), root)


def check(root):
    problems = []
    for name, module in HEADERS.items():
        if not os.path.isfile(os.path.join(root, "framework/include/fw", name)):
            problems.append(f"framework/include/fw/{name}: listed for {module} but missing")
    for module, name in MAIN_HEADERS.items():
        path = os.path.join(root, "framework/include/fw", name)
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                first = [f.readline(), f.readline()]
            if not first[0].startswith("// ") or not first[1].startswith("// Depends on:"):
                problems.append(f"framework/include/fw/{name}: the main header of {module} must open with "
                                "'// what it does' and '// Depends on: ...'")
    for rel in source_files(root):
        layer = layer_of(rel)
        if layer is None:
            continue
        if layer == "unknown":
            problems.append(f"{rel}: not placed in any layer (add it to the table in {sys.argv[0]})")
            continue
        ok = allowed(layer)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for lineno, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, target = m.groups()
                where = f"{rel}:{lineno}: {layer} includes {kind}{target}{'>' if kind == '<' else kind}"
                if kind == "<":
                    for prefix, users in EXTERNAL.items():
                        if target.startswith(prefix) and not users & ok:
                            problems.append(f"{where}, a library only {', '.join(sorted(users))} may use")
                    continue
                found = resolve(root, rel, target)
                if found is None and target in GENERATED:
                    if GENERATED[target] not in ok:
                        problems.append(f"{where} ({GENERATED[target]}, written by the build), above or beside it")
                    continue
                if found is None:
                    problems.append(f"{where}, which is not found")
                    continue
                other = layer_of(found)
                if reaches_into_room(rel, found):
                    problems.append(f"{where}, a room's file, from the folder every room shares")
                elif other == "unknown":
                    problems.append(f"{where}, which is in no layer")
                elif other is not None and other not in ok:
                    problems.append(f"{where} ({other}), above or beside it")
    return problems


def self_test():
    """A tree with one violation of each kind must give exactly those."""
    files = {
        "framework/include/fw/log.h": "// log\n",
        "framework/include/fw/node.h": "// node\n",
        "framework/include/fw/store.h": '// The store module.\n// Depends on: core.\n#include "fw/log.h"\n',
        "framework/src/core/log.cpp": '#include "fw/log.h"\n#include "fw/node.h"\n',   # core -> scene
        "framework/src/store/store.cpp": '#include "fw/store.h"\n#include <SDL.h>\n',   # SDL in the framework
        "framework/src/scene/node.cpp": '#include "fw/node.h"\n#include "fw/store.h"\n',
        "Classes/shell/Game.cpp": '#include "fw/node.h"\n#include "headless/runner.h"\n',  # game -> host
        "platform/headless/runner.h": '#include "shell/Game.h"\n',
        "Classes/shell/Game.h": "",
        "Classes/common/Shared.cpp": '#include "fw/node.h"\n#include "common/Shared.h"\n#include "shell/Game.h"\n',  # common -> room
        "Classes/common/Shared.h": "",
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        problems = [p for p in check(root) if "listed for" not in p and "must open with" not in p]
    expected = ["framework/src/core/log.cpp:2", "framework/src/store/store.cpp:2", "Classes/shell/Game.cpp:2",
                "Classes/common/Shared.cpp:3"]
    got = sorted(p.split(": ")[0] for p in problems)
    if got != sorted(expected):
        print("self-test: expected violations at", sorted(expected), "got:", *problems, sep="\n  ")
        return 1
    print("self-test: all", len(expected), "planted violations caught")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layering")
        return 1
    print("includes follow the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
