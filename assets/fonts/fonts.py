"""Fonts the game's labels use, taken from Debian font packages.

"BEBAS.ttf" sets the number read-outs, in the family's Bold, the weight with
the familiar look (Regular is much lighter); "Title_Font.ttf" is the rounded,
friendly face of the big titles ("Good Job", "Blood Pressure"): Dosis
ExtraBold, chosen over Comic Neue, Eurofurence, Comfortaa and Quicksand
because it stays bold and legible at 100-150 points and is narrow enough for
"Blood Pressure" to fit the 768-point width. Both files are OpenType (CFF)
under the names the game asks for; FreeType reads them by content.
"""

import os
import shutil
import subprocess

# Output name -> (Debian package, file name inside the package).
FONTS = {
    "BEBAS.ttf": ("fonts-bebas-neue", "BebasNeue-Bold.otf"),
    "Title_Font.ttf": ("fonts-dosis", "Dosis-ExtraBold.otf"),
}


def locate(package, file_name):
    """Full path of file_name as installed by package, or None."""
    try:
        run = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True)
    except FileNotFoundError:
        run = None
    if run is not None and run.returncode == 0:
        for line in run.stdout.splitlines():
            if os.path.basename(line) == file_name and os.path.isfile(line):
                return line
    for root in ("/usr/share/fonts/opentype", "/usr/share/fonts/truetype"):
        for dirpath, _, files in os.walk(root):
            if file_name in files:
                return os.path.join(dirpath, file_name)
    return None


def copy_all(out_dir, wanted=lambda name: True):
    """Copies the wanted fonts into out_dir; returns their names."""
    done = []
    for name, (package, file_name) in FONTS.items():
        if not wanted(name):
            continue
        src = locate(package, file_name)
        if src is None:
            raise RuntimeError("font %s not found: install the Debian package %s "
                               "(scripts/install-deps.sh)" % (file_name, package))
        shutil.copyfile(src, os.path.join(out_dir, name))
        done.append(name)
    return done
