#!/usr/bin/python3
"""Builds every sound, particle description and font the game loads.

    generate(out_dir) -> [{"name", "kind", "width", "height"}, ...]

writes the files flat into out_dir. Run alone with
    /usr/bin/python3 assets/sound_assets.py OUT_DIR

Sounds are synthesised (audio/), measured for loudness with ffmpeg's EBU R128
meter, then encoded to MP3 or AAC with bit-exact flags and fixed seeds, so two
builds give the same bytes. Particle descriptions and their textures come from
particles/, fonts are copied from Debian font packages (fonts/).
"""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

_HERE = os.path.dirname(os.path.abspath(__file__))
if _HERE not in sys.path:
    sys.path.insert(0, _HERE)

from audio import container, dsp, effects, music, speech  # noqa: E402
from fonts import fonts  # noqa: E402
from particles import emitters  # noqa: E402

EFFECT_LUFS = -16.0
MUSIC_LUFS = -19.0
PEAK_CEILING_DB = -1.5  # headroom for the codecs' overshoot
MEASURE_SECONDS = 3.0   # short sounds are measured repeated to at least this long
SATURATE_ABOVE_DB = 1.0  # a sound this far short of its target at the peak ceiling gets saturated
MAX_SATURATION_DB = 8.0
SATURATION_PASSES = 4
SATURATION_CLOSE_DB = 0.25  # near enough to the target to stop saturating


class Sound:
    def __init__(self, name, build, loop=False, lufs=EFFECT_LUFS, channels=1, bitrate="96k"):
        self.name = name
        self.build = build
        self.loop = loop
        self.lufs = lufs
        self.channels = channels
        self.bitrate = bitrate

    @property
    def suffix(self):
        return os.path.splitext(self.name)[1].lower()


def _say(text):
    return lambda rng: speech.say(text)


# Every sound file the game plays. loop=True for those it plays looping: they
# are built as exact periods.
SOUNDS = [
    Sound("MainScreen.mp3", music.render, loop=True, lufs=MUSIC_LUFS, channels=2, bitrate="128k"),
    Sound("Ambulance.mp3", effects.ambulance),
    Sound("Bandaid.mp3", effects.bandaid),
    Sound("BloodPressure.mp3", effects.blood_pressure, loop=True),
    Sound("BtnpressSound.mp3", effects.btnpress),
    Sound("Button_Sound].mp3", effects.button_sound),
    Sound("Crack_Plate_Drop.mp3", effects.crack),
    Sound("Electro_Shock.mp3", effects.electro_shock),
    Sound("EyeDrops.mp3", effects.eye_drops),
    Sound("EyeLaser.mp3", effects.eye_laser, loop=True),
    Sound("Fever.mp3", effects.fever),
    Sound("GoodJob.mp3", _say("Good job!")),
    Sound("Green_Brush.m4a", effects.green_brush),
    Sound("HeartBeat.mp3", effects.heartbeat, loop=True),
    Sound("Injury_Remover.mp3", effects.injury_remover, loop=True),
    Sound("Medicine.mp3", effects.medicine),
    Sound("Ouch.mp3", _say("Ouch!")),
    Sound("Patient_Selection.mp3", effects.patient_selection),
    Sound("Plaster.mp3", effects.plaster),
    Sound("S_Object Select.m4a", effects.object_select),
    Sound("S_Scissor.m4a", effects.scissor),
    Sound("Stomuch_Remove.mp3", effects.stomach_remove),
    Sound("Thank_You.mp3", _say("Thank you!")),
    Sound("Tooth Brush.m4a", effects.tooth_brush, loop=True),
    Sound("Water Saver New.m4a", effects.water_saver, loop=True),
    Sound("Water_Shower.m4a", effects.water_shower, loop=True),
    Sound("cutting teeth joiner machien.mp3", effects.joiner, loop=True),
    Sound("drill1.m4a", effects.drill, loop=True),
    Sound("geams cleaner.mp3", effects.germs_cleaner, loop=True),
    Sound("other button.mp3", effects.other_button),
]

CODECS = {
    ".mp3": ["-c:a", "libmp3lame"],
    # The fast coder: the default one smears the first frames of tonal loops.
    # The movie time scale is the sample rate, so the edit list that trims the
    # encoder's padding can state the length to the sample (the default of
    # 1/1000 s cut up to 20 samples off every file, enough to click a loop).
    ".m4a": ["-c:a", "aac", "-aac_coder", "fast", "-movie_timescale", str(dsp.SR)],
}
# Samples of the loop's own end and start encoded before and after a looped
# sound (see audio/container.py): two AAC frames, nearly two MP3 frames, and
# within the 12 bits the LAME tag has for delay and padding.
LOOP_CONTEXT = 2048
BITEXACT = ["-fflags", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1", "-threads", "1"]


def log(msg):
    print("sound_assets: " + msg, file=sys.stderr)


def _require(tool):
    if shutil.which(tool) is None:
        raise RuntimeError("%s is not installed (scripts/install-deps.sh installs it)" % tool)


def _raw_input(channels):
    return ["-f", "f32le", "-ar", str(dsp.SR), "-ac", str(channels)]


def measure_lufs(raw_path, frames, channels):
    """Integrated loudness of a raw float file; a short sound is measured
    repeated back to back, i.e. its loudness while it sounds."""
    repeats = max(1, math.ceil(MEASURE_SECONDS * dsp.SR / max(1, frames)))
    cmd = ["ffmpeg", "-hide_banner", "-nostats", "-v", "info", "-stream_loop", str(repeats - 1)]
    cmd += _raw_input(channels) + ["-i", raw_path, "-af", "ebur128", "-f", "null", "-"]
    run = subprocess.run(cmd, capture_output=True, text=True)
    summary = run.stderr.rsplit("Summary:", 1)
    m = re.search(r"I:\s*(-?[\d.]+) LUFS", summary[-1]) if len(summary) == 2 else None
    if run.returncode != 0 or m is None:
        raise RuntimeError("ffmpeg could not measure %s: %s" % (raw_path, run.stderr[-400:]))
    return float(m.group(1))


def _check_buffer(sound, samples):
    if not samples:
        raise RuntimeError("%s: the builder made no samples" % sound.name)
    if not all(map(math.isfinite, samples)):
        raise RuntimeError("%s: the builder made NaN or infinite samples" % sound.name)
    if len(samples) % sound.channels:
        raise RuntimeError("%s: odd number of samples for stereo" % sound.name)
    frames = len(samples) // sound.channels
    if sound.loop and sound.suffix == ".m4a" and frames % effects.FRAME:
        raise RuntimeError("%s: a looped AAC sound must be whole 1024-sample frames" % sound.name)


def build_sound(sound, out_dir, work):
    """Synthesises, measures and encodes one sound; returns its stats."""
    rng = dsp.rng_for(sound.name)
    samples = sound.build(rng)
    _check_buffer(sound, samples)
    if sound.suffix == ".m4a" and not sound.loop:
        # Whole AAC frames decode to exactly what was encoded; the padding is silence.
        samples = dsp.pad_to_multiple(samples, effects.FRAME * sound.channels)
    frames = len(samples) // sound.channels
    safe = re.sub(r"[^A-Za-z0-9]+", "_", sound.name)
    raw = os.path.join(work, safe + ".f32")
    dsp.write_f32(raw, samples)

    pk = dsp.peak(samples)
    if pk <= 0:
        raise RuntimeError("%s: the builder made silence" % sound.name)
    ceiling_db = PEAK_CEILING_DB - 20.0 * math.log10(pk)
    loudness = measure_lufs(raw, frames, sound.channels)
    deficit = sound.lufs - loudness - ceiling_db
    if deficit > SATURATE_ABOVE_DB:
        # Too peaky to reach the target: saturate the peaks, then measure again.
        # The saturation lifts the quiet parts by the boost but the loud ones by
        # less, so one pass falls short; a few passes on the original samples
        # with the shortfall added close the gap (the peak stays where it was).
        original, boost = samples, 0.0
        for _ in range(SATURATION_PASSES):
            boost = min(boost + deficit, MAX_SATURATION_DB)
            samples = dsp.soft_limit(original, boost)
            dsp.write_f32(raw, samples)
            loudness = measure_lufs(raw, frames, sound.channels)
            deficit = sound.lufs - loudness - ceiling_db
            if deficit <= SATURATION_CLOSE_DB or boost >= MAX_SATURATION_DB:
                break
    gain_db = sound.lufs - loudness
    limited = gain_db > ceiling_db + 0.05
    gain_db = min(gain_db, ceiling_db)

    context = 0
    if sound.loop:
        # The encoder sees the loop running on at both ends; the container
        # fields drop that context again, so the seam decodes as cleanly as
        # the middle.
        context = min(LOOP_CONTEXT, frames)
        c = context * sound.channels
        dsp.write_f32(raw, samples[-c:] + samples + samples[:c])

    out = os.path.join(out_dir, sound.name)
    cmd = ["ffmpeg", "-v", "error", "-y"] + _raw_input(sound.channels) + ["-i", raw]
    cmd += ["-af", "volume=%.6f" % (10.0 ** (gain_db / 20.0))]
    cmd += CODECS[sound.suffix] + ["-b:a", sound.bitrate, "-ar", str(dsp.SR)] + BITEXACT + [out]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("ffmpeg could not encode %s: %s" % (sound.name, run.stderr.strip()))
    os.remove(raw)
    if context:
        try:
            if sound.suffix == ".mp3":
                container.mp3_gapless(out, context, context)
            else:
                container.mp4_gapless(out, context, frames)
        except ValueError as e:
            raise RuntimeError("%s: cannot set the loop's trimming: %s" % (sound.name, e)) from e
    return {
        "name": sound.name,
        "seconds": frames / dsp.SR,
        "lufs": loudness + gain_db,
        "peak_limited": limited,
        "bytes": os.path.getsize(out),
    }


def _entry(name, kind, width=0.0, height=0.0):
    return {"name": name, "kind": kind, "width": float(width), "height": float(height)}


def build_all(out_dir, only=None, workers=None):
    """Writes the files into out_dir; returns (manifest entries, per-sound stats).
    Sounds are built on a small thread pool: most of their time is spent in
    sox and ffmpeg, which run beside the Python synthesis."""
    for tool in ("ffmpeg", "sox"):
        _require(tool)
    speech.engine()
    os.makedirs(out_dir, exist_ok=True)
    wanted = (lambda name: True) if only is None else (lambda name: name in only)
    workers = workers or max(2, min(6, (os.cpu_count() or 2) + 1))
    entries = []
    stats = []
    with tempfile.TemporaryDirectory(prefix="qc_sound_") as work, ThreadPoolExecutor(workers) as pool:
        # The tune first: it is the longest job.
        jobs = [pool.submit(build_sound, s, out_dir, work) for s in SOUNDS if wanted(s.name)]
        for name, kind, w, h in emitters.write_all(out_dir, wanted):
            entries.append(_entry(name, kind, w, h))
        for name in fonts.copy_all(out_dir, wanted):
            entries.append(_entry(name, "font"))
        for job in jobs:
            st = job.result()
            stats.append(st)
            entries.append(_entry(st["name"], "sound"))
    return entries, stats


def generate(out_dir, only=None, workers=None):
    """Writes the files into out_dir and returns their manifest entries.
    only: optional set of file names to build (sounds, particle files, fonts)."""
    return build_all(out_dir, only, workers)[0]


def main(argv):
    if len(argv) != 2:
        print("usage: %s OUT_DIR" % os.path.basename(argv[0]), file=sys.stderr)
        return 2
    sys.dont_write_bytecode = True
    t0 = time.monotonic()
    try:
        entries, stats = build_all(argv[1])
    except RuntimeError as e:
        log("error: %s" % e)
        return 1
    took = time.monotonic() - t0
    total = sum(os.path.getsize(os.path.join(argv[1], e["name"])) for e in entries)
    for st in sorted(stats, key=lambda s: s["name"]):
        log("%-36s %6.2f s %6.1f LUFS%s %7d bytes" % (st["name"], st["seconds"], st["lufs"],
                                                      " (peak-limited)" if st["peak_limited"] else "", st["bytes"]))
    log("%d files, %.1f KB, %.1f s" % (len(entries), total / 1024.0, took))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
