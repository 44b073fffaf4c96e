"""Spoken lines of the patients.

Festival with the HTS voice of festvox-us-slt-hts says them (a clear, natural
voice with content up to 16 kHz); rubberband and sox then shape that voice for
a cartoon patient: a little quicker, its pitch lifted into a child's range
(about 250 Hz) with the formants lifted far less, so it sounds young rather
than sped up, lifted presence, a touch of a small room. Without rubberband
sox alone lifts pitch and formants together, by less. When Festival's voice is
missing the lines fall back to espeak-ng in a bright setting (robotic, and
nothing above 11 kHz). Each fallback is logged once."""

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

# First pass, on every voice: to the game's rate (before any pitch shift, so
# that the shift stretches the voice's band upwards instead of being cut at
# the old Nyquist), leading and trailing quiet cut.
PREPARE = ["rate", "-v", str(dsp.SR), "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%",
           "reverse"]

# rubberband's pitch lift with the formants kept: +5 semitones.
LIFT = ["-q", "-3", "-F", "-p", "5"]

# Last pass. The short fades first: the trim cuts mid-wave, which clicks.
# Festival's voice: sox's shift moves pitch and formants together, +2
# semitones after rubberband's lift (a smaller mouth), +3.5 on its own (a
# child-like range without the chipmunk of a full fifth); the dip at 250 Hz
# takes the boxiness the shift brings, the lift at 3.2 kHz and the shelf at
# 8 kHz make the consonants crisp on a phone speaker; a gentle compressor
# evens the words (a plosive peak would otherwise hold the whole line under
# the effects' loudness); the reverb is small and quiet (-4 dB wet), a room
# rather than a hall, and rings out into the padding.
EDGES = ["fade", "h", "0.004", "-0", "0.03"]
ROOM = ["pad", "0.02", "0.1", "reverb", "12", "50", "25", "100", "0", "-4"]


def festival_colour(semitones):
    return EDGES + ["pitch", str(int(semitones * 100)), "highpass", "90", "equalizer", "250", "1q", "-2",
                    "equalizer", "3200", "1.2q", "3", "treble", "2", "8000",
                    "compand", "0.003,0.12", "6:-50,-50,-30,-18,-12,-9,0,-6", "-3", "-90", "0.003"] + ROOM


# espeak-ng's voice: a gentle high-pass takes away rumble, a touch of reverb
# rounds the synthetic edge.
ESPEAK_COLOUR = EDGES + ["highpass", "100", "equalizer", "3000", "1q", "2"] + ROOM


def _log_once(msg):
    print("speech: " + msg, file=sys.stderr)


@functools.lru_cache(maxsize=None)
def engine():
    """'festival' when the HTS voice is installed, else 'espeak-ng' (logged
    once); raises when neither is."""
    if shutil.which("text2wave") and os.path.isdir(FESTIVAL_VOICE_DIR):
        return "festival"
    if shutil.which("espeak-ng"):
        _log_once("Festival's HTS voice (festvox-us-slt-hts) is not installed; the voice lines fall back "
                  "to espeak-ng (scripts/install-deps.sh installs it)")
        return "espeak-ng"
    raise RuntimeError("neither Festival with festvox-us-slt-hts nor espeak-ng is installed "
                       "(scripts/install-deps.sh installs them)")


@functools.lru_cache(maxsize=None)
def can_lift():
    """True when rubberband can lift the pitch with the formants kept (else
    logged once)."""
    if shutil.which("rubberband"):
        return True
    _log_once("rubberband is not installed; sox alone lifts the voice lines, which sound less young "
              "(scripts/install-deps.sh installs rubberband-cli)")
    return False


def _run(cmd, what):
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("%s: %s" % (what, (run.stderr or run.stdout).strip()[-300:]))


def _speak(tool, text, d):
    wav = os.path.join(d, "say.wav")
    if tool == "festival":
        txt = os.path.join(d, "say.txt")
        with open(txt, "w", encoding="utf-8") as f:
            f.write(text + "\n")
        cmd = ["text2wave", "-eval", FESTIVAL_SETUP, txt, "-o", wav]
    else:
        cmd = ["espeak-ng"] + ESPEAK_VOICE + ["-w", wav, text]
    _run(cmd, "%s could not say %r" % (tool, text))
    # text2wave exits 0 even when the voice fails to load; only the file tells.
    if not os.path.exists(wav) or os.path.getsize(wav) <= 44:
        raise RuntimeError("%s could not say %r: no sound came out" % (tool, text))
    return wav


def say(text):
    tool = engine()
    if shutil.which("sox") is None:
        raise RuntimeError("sox is not installed (scripts/install-deps.sh installs it)")
    d = tempfile.mkdtemp(prefix="qc_say_")
    try:
        sox = ["sox", "-R", "-D", "-V1"]
        spoken = _speak(tool, text, d)
        trimmed = os.path.join(d, "trimmed.wav")
        _run(sox + [spoken, trimmed] + PREPARE, "sox could not trim %r" % text)
        if tool != "festival":
            src, colour = trimmed, ESPEAK_COLOUR
        elif can_lift():
            src, colour = os.path.join(d, "lifted.wav"), festival_colour(2.0)
            _run(["rubberband"] + LIFT + [trimmed, src], "rubberband could not lift %r" % text)
        else:
            src, colour = trimmed, festival_colour(3.5)
        raw = os.path.join(d, "say.f32")
        _run(sox + [src] + dsp.RAW_F32 + ["-c", "1", raw] + colour, "sox could not shape %r" % text)
        return dsp.fade(dsp.read_f32(raw), 0.005, 0.04)
    finally:
        shutil.rmtree(d, ignore_errors=True)
