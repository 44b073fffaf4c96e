"""Spoken lines of the patients: espeak-ng in a bright, child-like voice,
trimmed and softened with sox."""

import os
import shutil
import subprocess
import tempfile

from . import dsp

VOICE = ["-v", "en+f3", "-p", "80", "-s", "150"]

# Leading and trailing quiet below 0.5 % of full scale is cut; a gentle
# high-pass takes away rumble, a touch of reverb rounds the synthetic edge.
CLEANUP = [
    "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
    "highpass", "100", "equalizer", "3000", "1q", "2", "reverb", "12", "50", "40",
    "pad", "0.02", "0.05",
]


def say(text):
    for tool in ("espeak-ng", "sox"):
        if shutil.which(tool) is None:
            raise RuntimeError("%s is not installed (scripts/install-deps.sh installs it)" % tool)
    d = tempfile.mkdtemp(prefix="qc_say_")
    try:
        wav = os.path.join(d, "say.wav")
        raw = os.path.join(d, "say.f32")
        run = subprocess.run(["espeak-ng"] + VOICE + ["-w", wav, text], capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(wav):
            raise RuntimeError("espeak-ng could not say %r: %s" % (text, run.stderr.strip()))
        cmd = ["sox", "-R", "-D", "-V1", wav] + dsp.RAW_F32 + ["-r", str(dsp.SR), "-c", "1", raw] + CLEANUP
        run = subprocess.run(cmd, capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError("sox could not clean up %r: %s" % (text, run.stderr.strip()))
        return dsp.fade(dsp.read_f32(raw), 0.005, 0.04)
    finally:
        shutil.rmtree(d, ignore_errors=True)
