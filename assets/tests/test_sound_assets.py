#!/usr/bin/python3
"""Checks the game's generated sounds, particle descriptions and fonts.

The files are read from $QC_RESOURCE_DIR (the build's Resources folder); when
it is not set they are generated into a temporary folder first. Needs ffmpeg
and ffprobe; run with /usr/bin/python3 (Debian's, which has pycairo).
"""

import array
import math
import os
import plistlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SR = 44100

# The sounds the game plays: (shortest, longest) sensible length in seconds,
# and how it is played. "loop" sounds are played looping; "drone" loops are
# continuous and must not dip at the seam; "speech" are spoken lines.
SOUNDS = {
    "Ambulance.mp3": (1.5, 3.0, None),
    "Bandaid.mp3": (0.2, 1.5, None),
    "BloodPressure.mp3": (0.5, 3.0, "loop"),
    "BtnpressSound.mp3": (0.03, 0.4, None),
    "Button_Sound].mp3": (0.03, 0.4, None),
    "Crack_Plate_Drop.mp3": (0.1, 1.0, None),
    "Electro_Shock.mp3": (0.3, 2.0, None),
    "EyeDrops.mp3": (0.2, 1.5, None),
    "EyeLaser.mp3": (0.5, 4.0, "drone"),
    "Fever.mp3": (0.3, 2.5, None),
    "GoodJob.mp3": (0.7, 1.2, "speech"),
    "Green_Brush.m4a": (0.05, 0.5, None),
    "HeartBeat.mp3": (0.6, 4.0, "loop"),
    "Injury_Remover.mp3": (0.5, 4.0, "loop"),
    "MainScreen.mp3": (20.0, 40.0, "loop"),
    "Medicine.mp3": (0.3, 2.0, None),
    "Ouch.mp3": (0.2, 0.4, "speech"),
    "Patient_Selection.mp3": (0.3, 2.5, None),
    "Plaster.mp3": (0.2, 1.5, None),
    "S_Object Select.m4a": (0.05, 0.6, None),
    "S_Scissor.m4a": (0.1, 0.8, None),
    "Stomuch_Remove.mp3": (0.2, 1.5, None),
    "Thank_You.mp3": (0.75, 1.3, "speech"),
    "Tooth Brush.m4a": (0.5, 4.0, "loop"),
    "Water Saver New.m4a": (0.5, 4.0, "drone"),
    "Water_Shower.m4a": (0.5, 4.0, "drone"),
    "cutting teeth joiner machien.mp3": (0.5, 4.0, "drone"),
    "drill1.m4a": (0.5, 4.0, "drone"),
    "geams cleaner.mp3": (0.5, 4.0, "drone"),
    "other button.mp3": (0.05, 0.6, None),
}
MUSIC = "MainScreen.mp3"

PARTICLES = [
    "Blood_Pressure_Check.plist", "Cavitiy_Find_Particals.plist", "Heart_Beat_Check_Particals.plist",
    "Home_Clean_Particals.plist", "Laser_Particals.plist", "Stomuch_Level_Complete.plist",
    "Patient_Well_Stars.plist",
]
PARTICLE_KEYS = (
    "maxParticles duration particleLifespan particleLifespanVariance angle angleVariance "
    "startParticleSize startParticleSizeVariance finishParticleSize finishParticleSizeVariance "
    "rotationStart rotationStartVariance rotationEnd rotationEndVariance "
    "startColorRed startColorGreen startColorBlue startColorAlpha "
    "startColorVarianceRed startColorVarianceGreen startColorVarianceBlue startColorVarianceAlpha "
    "finishColorRed finishColorGreen finishColorBlue finishColorAlpha "
    "finishColorVarianceRed finishColorVarianceGreen finishColorVarianceBlue finishColorVarianceAlpha "
    "sourcePositionVariancex sourcePositionVariancey emitterType gravityx gravityy speed speedVariance "
    "radialAcceleration radialAccelVariance tangentialAcceleration tangentialAccelVariance "
    "maxRadius maxRadiusVariance minRadius minRadiusVariance rotatePerSecond rotatePerSecondVariance "
    "blendFuncSource blendFuncDestination textureFileName"
).split()
GL_BLEND = {0, 1, 768, 769, 770, 771, 772, 773, 774, 775}

FONTS = ["BEBAS.ttf", "Title_Font.ttf"]

_state = {}


def setUpModule():
    for tool in ("ffmpeg", "ffprobe"):
        if shutil.which(tool) is None:
            raise unittest.SkipTest("%s is not installed" % tool)
    given = os.environ.get("QC_RESOURCE_DIR")
    if given:
        _state["dir"] = given
        return
    sys.path.insert(0, ASSETS)
    import sound_assets
    _state["tmp"] = tempfile.mkdtemp(prefix="qc_sound_test_")
    _state["dir"] = _state["tmp"]
    _state["entries"] = sound_assets.generate(_state["tmp"])


def tearDownModule():
    if "tmp" in _state:
        shutil.rmtree(_state["tmp"], ignore_errors=True)


def path(name):
    return os.path.join(_state["dir"], name)


# --- decoding and measuring ----------------------------------------------------

def probe(file_path):
    run = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "format=format_name:stream=codec_name,sample_rate,channels,duration_ts", "-of", "default=nw=1",
                          file_path], capture_output=True, text=True)
    if run.returncode != 0:
        return None
    return dict(line.split("=", 1) for line in run.stdout.splitlines() if "=" in line)


def decode(file_path):
    """Mono float PCM at 44.1 kHz, as the game's mixer would get it: MP3 is
    trimmed by its LAME tag, MP4 by its edit list, whose end ffmpeg's tool
    does not apply, so it is cut here to the track's stated length."""
    run = subprocess.run(["ffmpeg", "-v", "error", "-i", file_path, "-f", "f32le", "-ac", "1", "-ar", str(SR), "-"],
                         capture_output=True)
    if run.returncode != 0:
        raise AssertionError("ffmpeg cannot decode %s: %s" % (file_path, run.stderr.decode(errors="replace")))
    a = array.array("f")
    a.frombytes(run.stdout)
    if sys.byteorder != "little":
        a.byteswap()
    x = a.tolist()
    if file_path.endswith(".m4a"):
        info = probe(file_path)
        if info and info.get("duration_ts", "N/A").isdigit():
            x = x[:int(info["duration_ts"])]
    return x


def decoded(name):
    cache = _state.setdefault("pcm", {})
    if name not in cache:
        cache[name] = decode(path(name))
    return cache[name]


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def db(v):
    return 20.0 * math.log10(v) if v > 0 else -200.0


def lufs(file_path, seconds):
    """Integrated loudness; a short sound is measured repeated to 3 s, i.e.
    its loudness while it sounds."""
    repeats = max(1, math.ceil(3.0 / max(seconds, 1e-3)))
    run = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-stream_loop", str(repeats - 1), "-i", file_path,
                          "-af", "ebur128", "-f", "null", "-"], capture_output=True, text=True)
    summary = run.stderr.rsplit("Summary:", 1)[-1]
    m = re.search(r"I:\s*(-?[\d.]+) LUFS", summary)
    if run.returncode != 0 or m is None:
        raise AssertionError("ffmpeg cannot measure %s" % file_path)
    return float(m.group(1))


def _lpc(x, order):
    """Linear-prediction coefficients (autocorrelation method, Levinson-Durbin)."""
    r = [sum(a * b for a, b in zip(x, x[k:])) for k in range(order + 1)]
    a = [0.0] * order
    err = r[0] * (1.0 + 1e-9)
    if err <= 0:
        return a
    for i in range(order):
        k = -(r[i + 1] + sum(a[j] * r[i - j] for j in range(i))) / err
        a = [a[j] + k * a[i - 1 - j] for j in range(i)] + [k] + a[i + 1:]
        err *= 1.0 - k * k
    return a


def seam_fault(x, order=16, half=32, windows=400, limit=4.0):
    """None when x loops without a click, else a description.

    A predictor fitted to the sound whitens what the sound normally does; a
    click is what it cannot predict. The prediction error around the seam
    (read circularly) must stay within `limit` times the worst error anywhere
    else in the sound. Errors 60 dB under the sound's power count as nothing.
    """
    n = len(x)
    if n < 8 * (windows + half):
        return "too short to loop"
    mid = n // 2
    a = _lpc(x[max(0, mid - 8192):mid + 8192], order)

    def error(centre):
        total = 0.0
        for t in range(centre - half, centre + half):
            pred = 0.0
            for k in range(order):
                pred -= a[k] * x[(t - 1 - k) % n]
            e = x[t % n] - pred
            total += e * e
        return total

    floor = 1e-6 * 2 * half * sum(v * v for v in x[::7]) * 7 / n
    # What the sound normally does is read from its inner three quarters,
    # away from the seam and whatever the codec did near the file's ends.
    step = max(1, (3 * n // 4) // windows)
    worst = max(max(error(c) for c in range(n // 8, 7 * n // 8, step)), floor)
    at_seam = max(error(0), floor)
    if at_seam > limit * worst:
        return "unpredictable jump at the seam: %.1f times the worst elsewhere" % (at_seam / worst)
    return None


def seam_dip(x, near=2048):
    """None when a continuous loop keeps its level at both ends, else a description."""
    whole = rms(x)
    head, tail = rms(x[:near]), rms(x[-near:])
    if min(head, tail) < 0.4 * whole:
        return "level at the seam %.4f / %.4f against %.4f overall" % (head, tail, whole)
    return None


# --- the checks ----------------------------------------------------------------

class SeamCheckerTest(unittest.TestCase):
    """The loop checks themselves must tell a clean loop from a broken one."""

    def sine(self, cycles, length, amp=0.5):
        return [amp * math.sin(2 * math.pi * cycles * i / length) for i in range(length)]

    def test_whole_periods_pass_and_cut_periods_click(self):
        n = 44100
        rich = [sum(math.sin(2 * math.pi * k * 220 * i / n) / k for k in range(1, 8)) * 0.3 for i in range(n)]
        detuned = [sum(math.sin(2 * math.pi * k * 221.3 * i / n) / k for k in range(1, 8)) * 0.3 for i in range(n)]
        cases = [
            ("whole cycles of 1200 Hz", self.sine(1200, n), False),
            ("whole cycles of 55 Hz", self.sine(55, n), False),
            ("whole cycles of a bright 220 Hz tone", rich, False),
            ("1200 Hz cut a quarter cycle early", self.sine(1200, n)[:-9], True),
            ("55 Hz cut at its crest", self.sine(55.25, n), True),
            ("a bright tone off by a fraction of a cycle", detuned, True),
            ("a tone drifting upwards: its end sits above its start",
             [v + 0.3 * i / n for i, v in enumerate(self.sine(440, n, 0.3))], True),
        ]
        for label, x, clicks in cases:
            with self.subTest(label):
                self.assertEqual(seam_fault(x) is not None, clicks, seam_fault(x))

    def test_fade_at_the_end_is_a_dip(self):
        x = self.sine(440, 44100)
        faded = x[:-4410] + [v * (1 - i / 4410) for i, v in enumerate(x[-4410:])]
        self.assertIsNone(seam_dip(x))
        self.assertIsNotNone(seam_dip(faded))


class SoundFilesTest(unittest.TestCase):

    def test_every_sound_decodes_with_its_container_codec_and_length(self):
        for name, (shortest, longest, _) in SOUNDS.items():
            with self.subTest(name):
                self.assertTrue(os.path.isfile(path(name)), "missing")
                info = probe(path(name))
                self.assertIsNotNone(info, "ffprobe cannot read it")
                if name.endswith(".mp3"):
                    self.assertEqual(info.get("format_name"), "mp3")
                    self.assertEqual(info.get("codec_name"), "mp3")
                else:
                    self.assertIn("mp4", info.get("format_name", ""))
                    self.assertEqual(info.get("codec_name"), "aac")
                self.assertEqual(info.get("sample_rate"), str(SR))
                seconds = len(decoded(name)) / SR
                self.assertGreaterEqual(seconds, shortest)
                self.assertLessEqual(seconds, longest)

    def test_levels_are_clean(self):
        for name in SOUNDS:
            with self.subTest(name):
                x = decoded(name)
                self.assertLess(max(abs(v) for v in x), 0.999, "clips")
                self.assertGreater(db(rms(x)), -40.0, "nearly silent")
                self.assertLess(abs(sum(x) / len(x)), 0.01, "DC offset")

    def test_loudness_is_matched(self):
        names = list(SOUNDS)
        with ThreadPoolExecutor(4) as pool:
            levels = dict(zip(names, pool.map(lambda n: lufs(path(n), len(decoded(n)) / SR), names)))
        effects = sorted(v for n, v in levels.items() if n != MUSIC)
        median = effects[len(effects) // 2]
        self.assertAlmostEqual(median, -16.0, delta=1.5)
        # Effects and voice lines follow one another in play: none may jump out.
        self.assertLessEqual(effects[-1] - effects[0], 3.0,
                             "effects and voice from %.1f to %.1f LUFS" % (effects[0], effects[-1]))
        for name, level in levels.items():
            with self.subTest(name, lufs=level):
                if name == MUSIC:
                    self.assertLess(level, median - 1.0, "music should sit under the effects")
                    self.assertGreater(level, -24.0)
                else:
                    self.assertAlmostEqual(level, -16.0, delta=3.0)

    def test_looped_sounds_loop_without_a_click(self):
        for name, (_, _, play) in SOUNDS.items():
            if play not in ("loop", "drone"):
                continue
            with self.subTest(name):
                x = decoded(name)
                self.assertIsNone(seam_fault(x))
                if play == "drone":
                    self.assertIsNone(seam_dip(x))

    def test_speech_is_voiced(self):
        frame = SR // 50
        for name, (_, _, play) in SOUNDS.items():
            if play != "speech":
                continue
            with self.subTest(name):
                x = decoded(name)
                frames = [rms(x[i:i + frame]) for i in range(0, len(x) - frame, frame)]
                voiced = sum(1 for f in frames if db(f) > -35.0)
                self.assertGreaterEqual(voiced / len(frames), 0.3, "mostly silence")
                # Trimmed: the first sound (a soft "th" counts) comes within 60 ms.
                lead = next(i for i, f in enumerate(frames) if db(f) > -50.0)
                self.assertLessEqual(lead * frame / SR, 0.06)


def highpassed(x, cutoff, stages=3):
    """x through `stages` second-order Butterworth high-pass filters."""
    w = 2 * math.pi * cutoff / SR
    alpha, c = math.sin(w) / math.sqrt(2.0), math.cos(w)
    a0 = 1 + alpha
    b0, b1, a1, a2 = (1 + c) / 2 / a0, -(1 + c) / a0, -2 * c / a0, (1 - alpha) / a0
    for _ in range(stages):
        y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
        for v in x:
            o = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, o
            y.append(o)
        x = y
    return x


def speech_module():
    if ASSETS not in sys.path:
        sys.path.insert(0, ASSETS)
    from audio import speech
    return speech


class VoiceTest(unittest.TestCase):

    def test_praise_lifts_at_the_end_in_a_cartoon_range(self):
        # (line, whether it rises at its end): praise lifts like a question,
        # "Ouch" need not.
        speech = speech_module()
        if speech.engine() != "festival" or not speech.can_lift():
            self.skipTest("the lines come from a fallback voice, whose tune is rougher")
        from audio import pitch
        for name, rises in (("GoodJob.mp3", True), ("Thank_You.mp3", True), ("Ouch.mp3", False)):
            with self.subTest(name):
                c = pitch.contour(decoded(name), SR)
                self.assertIsNotNone(c, "no pitch heard")
                first, whole, last, _, _, voiced = c
                self.assertGreaterEqual(voiced * pitch.HOP, 0.1, "hardly voiced")
                # Above an adult's speaking range (about 100-250 Hz), below a squeak.
                self.assertTrue(280.0 <= whole <= 500.0, "median pitch %.0f Hz" % whole)
                if rises:
                    # at least two semitones up from the first third to the last
                    self.assertGreater(last, first * 2 ** (2 / 12.0), "%.0f Hz to %.0f Hz" % (first, last))

    def test_pitch_tracker_hears_a_glide(self):
        from audio import pitch
        n = SR // 2
        f0, f1 = 220.0, 440.0
        ph, x = 0.0, []
        for i in range(n):
            ph += 2 * math.pi * (f0 + (f1 - f0) * i / n) / SR
            x.append(0.5 * math.sin(ph) + 0.2 * math.sin(2 * ph) + 0.1 * math.sin(3 * ph))
        first, _, last, lo, hi, _ = pitch.contour(x, SR)
        # the medians of the thirds: the glide at a sixth and five sixths of its length
        self.assertAlmostEqual(first, f0 + (f1 - f0) / 6.0, delta=12)
        self.assertAlmostEqual(last, f0 + (f1 - f0) * 5 / 6.0, delta=12)
        self.assertTrue(210 < lo < hi < 450, (lo, hi))
        self.assertIsNone(pitch.contour([0.0] * n, SR), "silence has no pitch")

    def test_voice_lines_carry_the_high_band(self):
        # The HTS voice's consonants reach well above 13 kHz (about -35 dB of
        # the line); espeak-ng's voice stops at 11 kHz (about -65 dB there).
        if speech_module().engine() != "festival":
            self.skipTest("Festival's HTS voice is not installed: the lines come from espeak-ng")
        for name, (_, _, play) in SOUNDS.items():
            if play == "speech":
                with self.subTest(name):
                    x = decoded(name)
                    self.assertGreater(db(rms(highpassed(x, 13000.0))) - db(rms(x)), -50.0)

    def test_missing_tools_fall_back_with_a_log_line(self):
        # (what is missing, the engine then used, what the log line names)
        speech = speech_module()
        if shutil.which("espeak-ng") is None or shutil.which("sox") is None:
            self.skipTest("espeak-ng or sox is not installed")
        import contextlib
        import io
        from unittest import mock
        which = shutil.which
        cases = [("the HTS voice", "espeak-ng", "festvox-us-slt-hts"),
                 ("rubberband", "festival", "rubberband")]
        for missing, expected, named in cases:
            with self.subTest(missing=missing):
                if expected == "festival" and speech.engine() != "festival":
                    self.skipTest("Festival's HTS voice is not installed")
                no_voice = os.path.join(tempfile.gettempdir(), "qc-no-such-voice")
                hide = mock.patch.object(speech.shutil, "which", lambda t: None if t == "rubberband" else which(t))
                err = io.StringIO()
                speech.engine.cache_clear()
                speech.can_lift.cache_clear()
                try:
                    with contextlib.ExitStack() as stack:
                        if missing == "rubberband":
                            stack.enter_context(hide)
                        else:
                            stack.enter_context(mock.patch.object(speech, "FESTIVAL_VOICE_DIR", no_voice))
                        stack.enter_context(contextlib.redirect_stderr(err))
                        self.assertEqual(speech.engine(), expected)
                        line = speech.say("Ouch!")
                finally:
                    speech.engine.cache_clear()
                    speech.can_lift.cache_clear()
                self.assertIn(named, err.getvalue())
                self.assertGreater(len(line), SR // 10)
                self.assertGreater(max(abs(v) for v in line), 0.01)


def read_bytes(file_path):
    with open(file_path, "rb") as f:
        return f.read()


def png_size(file_path):
    with open(file_path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class ParticleFilesTest(unittest.TestCase):

    def load(self, name):
        with open(path(name), "rb") as f:
            return plistlib.load(f, fmt=plistlib.FMT_XML)

    def test_every_description_parses_with_all_keys_and_its_texture(self):
        for name in PARTICLES:
            with self.subTest(name):
                p = self.load(name)
                missing = [k for k in PARTICLE_KEYS if k not in p]
                self.assertEqual(missing, [])
                for key in PARTICLE_KEYS:
                    if key != "textureFileName":
                        self.assertIsInstance(p[key], (int, float), key)
                self.assertIn(p["emitterType"], (0, 1))
                self.assertIn(p["blendFuncSource"], GL_BLEND)
                self.assertIn(p["blendFuncDestination"], GL_BLEND)
                self.assertGreater(p["maxParticles"], 0)
                self.assertGreater(p["particleLifespan"], 0)
                for key in PARTICLE_KEYS:
                    if "Color" in key:
                        self.assertTrue(0.0 <= p[key] <= 1.0, key)
                size = png_size(path(p["textureFileName"]))
                self.assertIsNotNone(size, "texture %s missing or not a PNG" % p["textureFileName"])
                self.assertTrue(16 <= size[0] <= 128 and 16 <= size[1] <= 128, size)

    def test_each_effect_lasts_as_its_moment_needs(self):
        # Longest a particle can be on screen after the emitter starts.
        def visible(p):
            return p["duration"] + p["particleLifespan"] + p["particleLifespanVariance"]

        bursts = {  # finite effects: (shortest, longest) total time on screen
            "Home_Clean_Particals.plist": (0.4, 1.6),
            "Cavitiy_Find_Particals.plist": (0.2, 1.5),
            "Heart_Beat_Check_Particals.plist": (0.8, 4.0),
            "Stomuch_Level_Complete.plist": (2.0, 4.5),
            "Patient_Well_Stars.plist": (1.5, 3.5),
        }
        for name, (shortest, longest) in bursts.items():
            with self.subTest(name):
                p = self.load(name)
                self.assertGreater(p["duration"], 0, "must end by itself")
                self.assertTrue(shortest <= visible(p) <= longest, visible(p))
                rate = p.get("emissionRate") or p["maxParticles"] / p["particleLifespan"]
                self.assertGreaterEqual(rate * p["duration"], 10, "too few particles to see")
        with self.subTest("fever glow"):
            p = self.load("Blood_Pressure_Check.plist")
            # The game scales it in 1.7 s after it starts: it must be emitting by then.
            self.assertTrue(p["duration"] < 0 or p["duration"] >= 1.8)
        with self.subTest("laser beam"):
            p = self.load("Laser_Particals.plist")
            self.assertEqual(p["duration"], -1)
            self.assertLessEqual(p["angleVariance"], 5.0, "a beam, not a spray")
            # The beam starts 70 points before the laser's tip: it has to reach it.
            reach = p["speed"] * p["particleLifespan"]
            self.assertTrue(60 <= reach <= 200, reach)


def sfnt_tables(file_path):
    with open(file_path, "rb") as f:
        data = f.read()
    if data[:4] not in (b"OTTO", b"\x00\x01\x00\x00", b"true"):
        return None
    count = struct.unpack(">H", data[4:6])[0]
    return {data[12 + 16 * i:16 + 16 * i].decode("latin-1") for i in range(count)}


class FontFilesTest(unittest.TestCase):

    def test_fonts_are_outline_fonts(self):
        for name in FONTS:
            with self.subTest(name):
                tables = sfnt_tables(path(name))
                self.assertIsNotNone(tables, "not a TrueType/OpenType file")
                self.assertTrue({"cmap", "name"} <= tables)
                self.assertTrue("glyf" in tables or "CFF " in tables, "no glyph outlines")


class GeneratorTest(unittest.TestCase):
    """Two builds give the same bytes, and the manifest entries describe the files."""

    SAMPLE = {"Water_Shower.m4a", "Electro_Shock.mp3", "Ouch.mp3", "Stomuch_Level_Complete.plist", "BEBAS.ttf"}

    def test_same_bytes_every_build(self):
        sys.path.insert(0, ASSETS)
        import sound_assets
        dirs = [tempfile.mkdtemp(prefix="qc_sound_det_") for _ in range(2)]
        try:
            runs = [sound_assets.generate(d, only=self.SAMPLE) for d in dirs]
            self.assertEqual(sorted(e["name"] for e in runs[0]), sorted(e["name"] for e in runs[1]))
            for e in runs[0]:
                with self.subTest(e["name"]):
                    first = read_bytes(os.path.join(dirs[0], e["name"]))
                    self.assertEqual(first, read_bytes(os.path.join(dirs[1], e["name"])))
                    if os.path.isfile(path(e["name"])):
                        self.assertEqual(first, read_bytes(path(e["name"])), "differs from the build's file")
        finally:
            for d in dirs:
                shutil.rmtree(d, ignore_errors=True)

    def test_manifest_entries(self):
        entries = _state.get("entries")
        if entries is None:
            self.skipTest("files come from QC_RESOURCE_DIR; the manifest is the driver's")
        names = [e["name"] for e in entries]
        self.assertEqual(len(names), len(set(names)))
        expected = {n: "sound" for n in SOUNDS}
        expected.update({n: "particles" for n in PARTICLES})
        expected.update({n: "font" for n in FONTS})
        for e in entries:
            with self.subTest(e["name"]):
                self.assertEqual(set(e), {"name", "kind", "width", "height"})
                self.assertTrue(os.path.isfile(path(e["name"])))
                if e["kind"] == "picture":
                    self.assertEqual(png_size(path(e["name"])), (e["width"], e["height"]))
                else:
                    self.assertEqual(e["kind"], expected.get(e["name"]))
                    self.assertEqual((e["width"], e["height"]), (0.0, 0.0))
        self.assertTrue(set(expected) <= set(names), set(expected) - set(names))


if __name__ == "__main__":
    unittest.main()
