"""The home-screen tune: a cheerful 16-bar loop in C major at 120 beats a minute.

A soft ocarina-like lead carries the melody, a toy marimba doubles it an
octave up, a bouncy bass walks root-fifth-octave-fifth, off-beat chord stabs
fill the middle and a light kick, clap and hi-hat keep time. The 64 beats make
exactly 32 s; every note that rings past the end is wrapped onto the start and
the reverb runs over the tiled loop, so the music loops without a seam.
"""

from . import dsp
from .dsp import SR, n_of, zeros, add_into, mul, sox
from .effects import ends, chirp, marimba, noise_burst

BPM = 120
BEAT = SR * 60 // BPM  # 22050 samples, exact
BARS = 16
LENGTH = BARS * 4 * BEAT

# (root of the bass, chord tones for the stabs), by chord name.
CHORDS = {
    "C": (48, (60, 64, 67)),
    "Am": (45, (57, 60, 64)),
    "F": (41, (57, 60, 65)),
    "G": (43, (55, 59, 62)),
    "G7": (43, (55, 59, 65)),
    "Dm": (50, (57, 62, 65)),
    "Em": (40, (55, 59, 64)),
}

# One list per bar: (chord, beats).
HARMONY = [
    [("C", 4)], [("Am", 4)], [("F", 4)], [("G", 4)],
    [("C", 4)], [("Am", 4)], [("Dm", 2), ("G", 2)], [("C", 4)],
    [("F", 4)], [("G", 4)], [("Em", 4)], [("Am", 4)],
    [("F", 4)], [("G", 4)], [("C", 4)], [("G7", 4)],
]

# One list per bar: (MIDI note or None for a rest, beats). The last bar
# lands on the dominant so the loop falls back into bar 1 as a cadence.
MELODY = [
    [(76, 1), (79, 1), (79, .5), (81, .5), (79, 1)],
    [(76, 1), (72, 1), (69, 1), (72, 1)],
    [(77, 1), (81, 1), (81, .5), (79, .5), (77, 1)],
    [(74, 1.5), (76, .5), (74, 1), (71, 1)],
    [(76, 1), (79, 1), (84, 1), (79, 1)],
    [(81, 1), (79, .5), (76, .5), (72, 1), (76, 1)],
    [(74, 1), (77, 1), (76, .5), (74, .5), (71, 1)],
    [(72, 2), (None, 1), (67, 1)],
    [(69, .5), (72, .5), (77, 1), (81, 1), (77, 1)],
    [(79, 1), (74, 1), (71, 1), (74, 1)],
    [(76, 1), (79, 1), (83, 1), (79, 1)],
    [(81, 1.5), (79, .5), (76, 1), (72, 1)],
    [(77, 1), (81, 1), (84, 1), (81, 1)],
    [(79, 1), (83, .5), (81, .5), (79, 1), (74, 1)],
    [(76, 1), (74, .5), (76, .5), (72, 2)],
    [(74, 1), (71, 1), (67, 1), (None, 1)],
]


def midi_freq(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


class _Voice:
    """A wavetable instrument that renders each (note, length) once."""

    def __init__(self, partials, envelope):
        self.table = dsp.wavetable(partials)
        self.envelope = envelope
        self.cache = {}

    def note(self, midi, n):
        key = (midi, n)
        if key not in self.cache:
            self.cache[key] = mul(dsp.table_tone(self.table, midi_freq(midi), n), self.envelope(n))
        return self.cache[key]


def _check_score():
    for bar, (notes, chords) in enumerate(zip(MELODY, HARMONY), 1):
        if sum(b for _, b in notes) != 4 or sum(b for _, b in chords) != 4:
            raise ValueError("bar %d of the tune does not hold four beats" % bar)


def render(rng):
    """The tune as interleaved stereo, exactly LENGTH frames."""
    _check_score()
    lead_v = _Voice(((1, 1.0), (2, 0.12), (3, 0.3), (5, 0.1), (7, 0.04)),
                    lambda n: dsp.env_adsr(n, 0.012, 0.12, 0.55, 0.07))
    bass_v = _Voice(((1, 1.0), (2, 0.4), (3, 0.12)),
                    lambda n: dsp.env_adsr(n, 0.004, 0.08, 0.6, 0.05))
    pad_v = _Voice(((1, 1.0), (3, 0.11), (5, 0.04)),
                   lambda n: dsp.env_exp(n, 0.09, 0.006))

    lead, sparkle, bass, pad, drums = (zeros(LENGTH) for _ in range(5))
    gap = n_of(0.025)
    toy = {}

    pos = 0
    for bar in MELODY:
        for midi, beats in bar:
            n = int(beats * BEAT)
            if midi is not None:
                add_into(lead, lead_v.note(midi, n - gap), pos, 1.0, wrap=True)
                if (midi, n) not in toy:
                    toy[(midi, n)] = marimba(midi_freq(midi + 12), min(0.7, n / SR + 0.2))
                add_into(sparkle, toy[(midi, n)], pos, 1.0, wrap=True)
            pos += n

    pos = 0
    for bar in HARMONY:
        for name, beats in bar:
            root, tones = CHORDS[name]
            pattern = [root, root + 7, root + 12, root + 7][:beats]
            for k, m in enumerate(pattern):
                add_into(bass, bass_v.note(m, int(0.45 * BEAT)), pos + k * BEAT, 1.0, wrap=True)
                if k % 2 == 1:
                    for t in tones:
                        add_into(pad, pad_v.note(t, n_of(0.22)), pos + k * BEAT, 1.0, wrap=True)
            pos += beats * BEAT

    kick = chirp(130, 45, 0.06, 0.25, 0.07, ((1, 1.0), (2, 0.2)), attack=0.002)
    clap = ends(sox(noise_burst(rng, 0.15, 0.04, 0.002), ["sinc", "1200-6000"]))
    hat = ends(sox(noise_burst(rng, 0.04, 0.01, 0.001), ["highpass", "7000"]))
    for beat in range(BARS * 4):
        start = beat * BEAT
        if beat % 2 == 0:
            add_into(drums, kick, start, 0.9, wrap=True)
        else:
            add_into(drums, clap, start, 0.25, wrap=True)
        add_into(drums, hat, start + BEAT // 2, 0.12, wrap=True)

    # Stereo image: lead a little left, its marimba double a little right.
    left = [0.34 * a + 0.10 * b + 0.33 * c + 0.07 * d + 0.5 * e
            for a, b, c, d, e in zip(lead, sparkle, bass, pad, drums)]
    right = [0.26 * a + 0.16 * b + 0.33 * c + 0.09 * d + 0.5 * e
             for a, b, c, d, e in zip(lead, sparkle, bass, pad, drums)]
    stereo = dsp.interleave(left, right)
    return sox(stereo, ["reverb", "30", "50", "60"], channels=2, circular=True, preroll=4.0)
