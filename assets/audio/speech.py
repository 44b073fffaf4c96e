"""Spoken lines of the patients.

Festival with the HTS voice of festvox-us-slt-hts says them (a clear, natural
voice with content up to 16 kHz); rubberband and sox then shape that voice for
a friendly cartoon patient. Each line has its own tune (`TUNES`): how fast the
HTS engine speaks it, how far its pitch is lifted and a pitch contour drawn
over its voiced stretch. The voice speaks statements, falling at the end;
praise should lift at the end like a cheerful cartoon character, so the
contour bends "Good job" and "Thank you" up on their last word, and "Ouch"
comes quick and sharp. rubberband lifts the pitch along the contour with the
formants kept, so the voice sounds young rather than sped up; sox then lifts
formants a little (a smaller mouth), lifts presence and adds a touch of a
small room. Without rubberband sox alone lifts pitch and formants together,
by less, and bends the contour. When Festival's voice is missing the lines
fall back to espeak-ng in a bright setting (robotic, and nothing above
11 kHz), bent the same way. Each fallback is logged once."""

import array
import collections
import functools
import os
import shutil
import subprocess
import sys
import tempfile
import wave

from . import dsp, pitch

FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"
FESTIVAL_VOICE_DIR = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts"

# pace: the HTS engine's own speaking rate (below 1 slower), which keeps the
# vowels whole where a time-stretch afterwards would smear them; lift: the
# semitones rubberband lifts the whole line by; contour: (fraction of the
# voiced stretch, semitones) points, joined by straight lines, added to the
# lift. The voice's own "Good job" and "Thank you" fall about 2 semitones on
# the last word; the contour turns that into a lift of about 5.
Tune = collections.namedtuple("Tune", "pace lift contour")
TUNES = {
    "Good job!": Tune(0.62, 8.0, ((0.0, 0.0), (0.35, 1.0), (0.5, 0.0), (1.0, 8.0))),
    "Thank you!": Tune(0.62, 8.0, ((0.0, 0.0), (0.55, 0.0), (1.0, 8.0))),
    "Ouch!": Tune(1.5, 11.0, ((0.0, 2.0), (0.3, 2.0), (1.0, -1.0))),
}
PLAIN = Tune(1.08, 5.0, ())
# The contour's steps in the rubberband pitch map, in seconds.
MAP_STEP = 0.005


def tune_of(text):
    return TUNES.get(text, PLAIN)


def festival_setup(pace):
    return ('(begin (%s) (set! hts_engine_params (append hts_engine_params (list (list "-r" %.2f)))))'
            % (FESTIVAL_VOICE, pace))


ESPEAK_VOICE = ["-v", "en+f3", "-p", "80"]
ESPEAK_RATE = 150

# First pass, on every voice: to the game's rate (before any pitch shift, so
# that the shift stretches the voice's band upwards instead of being cut at
# the old Nyquist), leading and trailing quiet cut.
PREPARE = ["rate", "-v", str(dsp.SR), "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%",
           "reverse"]

# rubberband's pitch lift with the formants kept (the semitones follow).
LIFT = ["-q", "-3", "-F", "-p"]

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


def festival_colour(semitones, bends=()):
    return EDGES + list(bends) + ["pitch", str(int(semitones * 100)), "highpass", "90", "equalizer", "250", "1q", "-2",
                    "equalizer", "3200", "1.2q", "3", "treble", "2", "8000",
                    "compand", "0.003,0.12", "6:-50,-50,-30,-18,-12,-9,0,-6", "-3", "-90", "0.003"] + ROOM


# espeak-ng's voice: a gentle high-pass takes away rumble, a touch of reverb
# rounds the synthetic edge.
def espeak_colour(semitones=0.0, bends=()):
    shift = ["pitch", str(int(semitones * 100))] if semitones else []
    return EDGES + list(bends) + shift + ["highpass", "100", "equalizer", "3000", "1q", "2"] + ROOM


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


def _speak(tool, text, d, pace):
    wav = os.path.join(d, "say.wav")
    if tool == "festival":
        txt = os.path.join(d, "say.txt")
        with open(txt, "w", encoding="utf-8") as f:
            f.write(text + "\n")
        cmd = ["text2wave", "-eval", festival_setup(pace), txt, "-o", wav]
    else:
        # espeak-ng's words a minute, slowed or quickened with the line's pace.
        rate = str(int(round(ESPEAK_RATE * pace ** -0.5)))
        cmd = ["espeak-ng"] + ESPEAK_VOICE + ["-s", rate, "-w", wav, text]
    _run(cmd, "%s could not say %r" % (tool, text))
    # text2wave exits 0 even when the voice fails to load; only the file tells.
    if not os.path.exists(wav) or os.path.getsize(wav) <= 44:
        raise RuntimeError("%s could not say %r: no sound came out" % (tool, text))
    return wav


def read_wav(path):
    """Mono 16-bit WAV -> (floats, rate)."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise RuntimeError("%s: expected mono 16-bit samples" % path)
        a = array.array("h")
        a.frombytes(w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            a.byteswap()
        return [v / 32768.0 for v in a], w.getframerate()


def voiced_span(x, rate):
    """(start, end) in seconds of the stretch between the first and the last
    voiced frame; the whole sound when the tracker hears no pitch."""
    times = [t for t, hz in pitch.track(x, rate) if hz]
    if len(times) < 2:
        return 0.0, len(x) / float(rate)
    return times[0] - pitch.FRAME / 2, times[-1] + pitch.FRAME / 2


def contour_at(contour, u):
    """Semitones of the contour at fraction u of the voiced stretch."""
    if not contour:
        return 0.0
    if u <= contour[0][0]:
        return contour[0][1]
    for (a, x), (b, y) in zip(contour, contour[1:]):
        if u <= b:
            return x + (y - x) * (u - a) / (b - a) if b > a else y
    return contour[-1][1]


def pitch_map(contour, span, n, rate):
    """rubberband's pitch map: input frame, semitones, every MAP_STEP."""
    t0, t1 = span
    step = max(1, int(MAP_STEP * rate))
    lines = []
    for i in range(0, n, step):
        u = (i / float(rate) - t0) / max(1e-3, t1 - t0)
        lines.append("%d %.3f" % (i, contour_at(contour, u)))
    return "\n".join(lines) + "\n"


def sox_bends(contour, span):
    """The contour as sox's bend effect: the pitch at the start goes to the
    shift, each straight piece after it is one bend (delay since the last
    bend, cents, duration)."""
    if len(contour) < 2:
        return contour[0][1] if contour else 0.0, []
    t0, t1 = span
    bends, at = [], 0.0
    for (a, x), (b, y) in zip(contour, contour[1:]):
        start, end = t0 + a * (t1 - t0), t0 + b * (t1 - t0)
        if end - start < 0.01:
            continue
        if y != x:
            bends.append("%.3f,%d,%.3f" % (start - at, int(round((y - x) * 100)), end - start))
            at = end
    return contour[0][1], (["bend"] + bends) if bends else []


def say(text):
    tool = engine()
    if shutil.which("sox") is None:
        raise RuntimeError("sox is not installed (scripts/install-deps.sh installs it)")
    tune = tune_of(text)
    d = tempfile.mkdtemp(prefix="qc_say_")
    try:
        sox = ["sox", "-R", "-D", "-V1"]
        spoken = _speak(tool, text, d, tune.pace)
        trimmed = os.path.join(d, "trimmed.wav")
        _run(sox + [spoken, trimmed] + PREPARE, "sox could not trim %r" % text)
        x, rate = read_wav(trimmed)
        span = voiced_span(x, rate)
        if tool == "festival" and can_lift():
            src, colour = os.path.join(d, "lifted.wav"), festival_colour(2.0)
            pmap = os.path.join(d, "pitch.map")
            with open(pmap, "w", encoding="utf-8") as f:
                f.write(pitch_map(tune.contour, span, len(x), rate))
            _run(["rubberband"] + LIFT + ["%.2f" % tune.lift, "--pitchmap", pmap, trimmed, src],
                 "rubberband could not lift %r" % text)
        else:
            start, bends = sox_bends(tune.contour, span)
            src = trimmed
            if tool == "festival":
                colour = festival_colour(3.5 + (tune.lift - PLAIN.lift) / 2.0 + start, bends)
            else:
                colour = espeak_colour(start, bends)
        raw = os.path.join(d, "say.f32")
        _run(sox + [src] + dsp.RAW_F32 + ["-c", "1", raw] + colour, "sox could not shape %r" % text)
        return dsp.fade(dsp.read_f32(raw), 0.005, 0.04)
    finally:
        shutil.rmtree(d, ignore_errors=True)
