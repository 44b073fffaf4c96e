"""Spoken lines of the patients.

Festival with the HTS voice of festvox-us-slt-hts says them (a clear, natural
voice with content up to 16 kHz); sox then shapes that voice for a cartoon
patient: a little quicker, pitched up into a brighter, younger register,
lifted presence, a touch of a small room. When that package is missing the
lines fall back to espeak-ng in a bright setting (robotic, and nothing above
11 kHz), with a log line saying so."""

import functools
import os
import shutil
import subprocess
import sys
import tempfile

from . import dsp

FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"
FESTIVAL_VOICE_DIR = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts"
# The HTS engine's own speaking rate keeps the vowels whole, where a
# time-stretch afterwards would smear them.
FESTIVAL_PACE = 1.08
FESTIVAL_SETUP = ('(begin (%s) (set! hts_engine_params (append hts_engine_params (list (list "-r" %.2f)))))'
                  % (FESTIVAL_VOICE, FESTIVAL_PACE))

ESPEAK_VOICE = ["-v", "en+f3", "-p", "80", "-s", "150"]

TRIM = ["silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse"]

# Festival's voice: the rate change comes first so that the pitch shift
# stretches the voice's 16 kHz band upwards instead of being cut at the old
# Nyquist. +3.5 semitones moves the grown-up voice into a child-like range
# without the chipmunk of a full fifth; the dip at 250 Hz takes the boxiness
# the shift brings, the lift at 3.2 kHz and the shelf at 8 kHz make the
# consonants crisp on a phone speaker; a gentle compressor evens the words
# (a plosive peak would otherwise hold the whole line under the effects'
# loudness); the reverb is small and quiet (-4 dB wet), a room rather than a
# hall.
FESTIVAL_SHAPE = ["rate", "-v", str(dsp.SR)] + TRIM + [
    "pitch", "350", "highpass", "90", "equalizer", "250", "1q", "-2", "equalizer", "3200", "1.2q", "3",
    "treble", "2", "8000", "compand", "0.003,0.12", "6:-50,-50,-30,-18,-12,-9,0,-6", "-3", "-90", "0.003",
    "reverb", "12", "50", "25", "100", "0", "-4", "pad", "0.02", "0.06",
]

# espeak-ng's voice: a gentle high-pass takes away rumble, a touch of reverb
# rounds the synthetic edge.
ESPEAK_SHAPE = ["rate", "-v", str(dsp.SR)] + TRIM + [
    "highpass", "100", "equalizer", "3000", "1q", "2", "reverb", "12", "50", "40", "pad", "0.02", "0.05",
]


@functools.lru_cache(maxsize=None)
def engine():
    """'festival' when the HTS voice is installed, else 'espeak-ng' (logged
    once); raises when neither is."""
    if shutil.which("text2wave") and os.path.isdir(FESTIVAL_VOICE_DIR):
        return "festival"
    if shutil.which("espeak-ng"):
        print("speech: Festival's HTS voice (festvox-us-slt-hts) is not installed; the voice lines fall back "
              "to espeak-ng (scripts/install-deps.sh installs it)", file=sys.stderr)
        return "espeak-ng"
    raise RuntimeError("neither Festival with festvox-us-slt-hts nor espeak-ng is installed "
                       "(scripts/install-deps.sh installs them)")


def _speak(tool, text, d):
    wav = os.path.join(d, "say.wav")
    if tool == "festival":
        txt = os.path.join(d, "say.txt")
        with open(txt, "w", encoding="utf-8") as f:
            f.write(text + "\n")
        cmd = ["text2wave", "-eval", FESTIVAL_SETUP, txt, "-o", wav]
    else:
        cmd = ["espeak-ng"] + ESPEAK_VOICE + ["-w", wav, text]
    run = subprocess.run(cmd, capture_output=True, text=True)
    # text2wave exits 0 even when the voice fails to load; only the file tells.
    if run.returncode != 0 or not os.path.exists(wav) or os.path.getsize(wav) <= 44:
        raise RuntimeError("%s could not say %r: %s" % (tool, text, (run.stderr or run.stdout).strip()[-300:]))
    return wav


def say(text):
    tool = engine()
    if shutil.which("sox") is None:
        raise RuntimeError("sox is not installed (scripts/install-deps.sh installs it)")
    d = tempfile.mkdtemp(prefix="qc_say_")
    try:
        wav = _speak(tool, text, d)
        raw = os.path.join(d, "say.f32")
        shape = FESTIVAL_SHAPE if tool == "festival" else ESPEAK_SHAPE
        cmd = ["sox", "-R", "-D", "-V1", wav] + dsp.RAW_F32 + ["-c", "1", raw] + shape
        run = subprocess.run(cmd, capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError("sox could not shape %r: %s" % (text, run.stderr.strip()))
        return dsp.fade(dsp.read_f32(raw), 0.005, 0.04)
    finally:
        shutil.rmtree(d, ignore_errors=True)
