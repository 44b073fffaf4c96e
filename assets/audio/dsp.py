"""Sample-level toolkit for the game's synthesised sounds.

Buffers are plain lists of floats at SR, nominally within -1..1. Everything
here is deterministic: noise comes from a random.Random the caller seeds, and
the sox helper runs with repeatable noise and no dither, so a build makes the
same bytes every time.

Sounds the game loops are built as exact periods: every partial is snapped to
a whole number of cycles over the loop (snap), sources that would run past the
end are wrapped onto the start (add_into(..., wrap=True)), and filters and
reverbs run over the loop tiled several times, of which one middle copy is kept
(sox(..., circular=True)), so the filter state at the seam is the steady one.
"""

import array
import itertools
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

SR = 44100
TAU = 2.0 * math.pi


def n_of(seconds):
    return int(round(seconds * SR))


def zeros(n):
    return [0.0] * n


def snap(freq, length):
    """Nearest frequency that fits a whole number of cycles (at least one) into length samples."""
    cycles = max(1, round(freq * length / SR))
    return cycles * SR / length


def cycles_fit(freq, length):
    return abs(freq * length / SR - round(freq * length / SR)) < 1e-6


# --- oscillators -------------------------------------------------------------

def phases(freqs, start=0.0):
    """Running phase (radians) for a per-sample frequency list; phase[0] == start."""
    step = TAU / SR
    acc = itertools.accumulate((f * step for f in freqs), initial=start)
    out = list(acc)
    out.pop()
    return out


def const_phases(freq, n, start=0.0):
    w = TAU * freq / SR
    return [start + w * i for i in range(n)]


def sines(ph, partials=((1, 1.0),)):
    """Sum of harmonic partials (multiple, amplitude) on a phase track."""
    sin = math.sin
    if len(partials) == 1:
        k, a = partials[0]
        return [a * sin(k * p) for p in ph]
    out = zeros(len(ph))
    for k, a in partials:
        out = [o + a * sin(k * p) for o, p in zip(out, ph)]
    return out


def tone(freq, n, partials=((1, 1.0),), start=0.0):
    return sines(const_phases(freq, n, start), partials)


def glide(f0, f1, n, curve="exp"):
    """Per-sample frequencies from f0 to f1 (exponential or linear)."""
    if n <= 1:
        return [f0] * n
    if curve == "exp":
        r = (f1 / f0) ** (1.0 / (n - 1))
        return [f0 * r ** i for i in range(n)]
    d = (f1 - f0) / (n - 1)
    return [f0 + d * i for i in range(n)]


TABLE_BITS = 12
TABLE_SIZE = 1 << TABLE_BITS


def wavetable(partials):
    """One cycle of the given harmonic partials, TABLE_SIZE entries."""
    sin = math.sin
    return [sum(a * sin(TAU * k * i / TABLE_SIZE) for k, a in partials) for i in range(TABLE_SIZE)]


def table_tone(table, freq, n, start=0.0):
    """Fast constant-pitch oscillator reading a wavetable with linear interpolation."""
    step = freq * TABLE_SIZE / SR
    mask = TABLE_SIZE - 1
    out = []
    append = out.append
    pos = start * TABLE_SIZE
    for _ in range(n):
        i = int(pos)
        frac = pos - i
        a = table[i & mask]
        append(a + (table[(i + 1) & mask] - a) * frac)
        pos += step
    return out


# --- envelopes ---------------------------------------------------------------

def env_exp(n, tau, attack=0.002):
    """Fast linear attack then exponential decay with time constant tau (seconds)."""
    na = max(1, n_of(attack))
    k = math.exp(-1.0 / (tau * SR))
    out = [i / na for i in range(min(na, n))]
    v = 1.0
    for _ in range(n - len(out)):
        out.append(v)
        v *= k
    return out


def env_points(n, points):
    """Piecewise-linear envelope through (seconds, level) points; held after the last."""
    out = zeros(n)
    pts = [(n_of(t), v) for t, v in points]
    for (i0, v0), (i1, v1) in zip(pts, pts[1:]):
        span = max(1, i1 - i0)
        for i in range(max(0, i0), min(n, i1)):
            out[i] = v0 + (v1 - v0) * (i - i0) / span
    last_i, last_v = pts[-1]
    for i in range(max(0, last_i), n):
        out[i] = last_v
    return out


def env_adsr(n, attack, decay, sustain, release):
    """Attack/decay/sustain with a release that ends exactly at sample n."""
    nr = min(n, n_of(release))
    body = n - nr
    out = env_points(body, [(0, 0.0), (attack, 1.0), (attack + decay, sustain)]) if body else []
    end = out[-1] if out else sustain
    out += [end * (1.0 - (i + 1) / nr) for i in range(nr)]
    return out


def fade(x, fade_in=0.0, fade_out=0.0):
    n = len(x)
    ni, no = min(n, n_of(fade_in)), min(n, n_of(fade_out))
    y = list(x)
    for i in range(ni):
        y[i] *= i / ni
    for i in range(no):
        y[n - 1 - i] *= i / no
    return y


# --- buffers -----------------------------------------------------------------

def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(x, g):
    return [v * g for v in x]


def add_into(dst, src, at=0, gain=1.0, wrap=False):
    """Mixes src into dst from sample `at`. With wrap the part past the end
    continues at the start, so a loop's last notes ring on into its first."""
    n = len(dst)
    if wrap:
        at %= n
        pos = 0
        while pos < len(src):
            start = (at + pos) % n
            take = min(len(src) - pos, n - start)
            dst[start:start + take] = [d + s * gain for d, s in zip(dst[start:start + take], src[pos:pos + take])]
            pos += take
        return dst
    if at < 0:
        src, at = src[-at:], 0
    take = max(0, min(len(src), n - at))
    dst[at:at + take] = [d + s * gain for d, s in zip(dst[at:at + take], src[:take])]
    return dst


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def pad_to_multiple(x, multiple):
    extra = (-len(x)) % multiple
    return list(x) + [0.0] * extra


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def normalize(x, level=0.5):
    p = peak(x)
    return scale(x, level / p) if p > 0 else list(x)


def remove_dc(x):
    if not x:
        return x
    m = sum(x) / len(x)
    return [v - m for v in x]


def white(n, rng):
    u = rng.random
    return [2.0 * u() - 1.0 for _ in range(n)]


def onepole_lowpass(x, cutoff, state=0.0):
    a = 1.0 - math.exp(-TAU * cutoff / SR)
    out = []
    y = state
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def onepole_highpass(x, cutoff):
    lp = onepole_lowpass(x, cutoff)
    return [v - l for v, l in zip(x, lp)]


def rng_for(name):
    """A random source seeded from the sound's name, stable across runs and platforms."""
    seed = 0
    for ch in name.encode("utf-8"):
        seed = (seed * 131 + ch) % (1 << 61)
    return random.Random(seed)


# --- interleaving ------------------------------------------------------------

def interleave(left, right):
    out = zeros(2 * len(left))
    out[0::2] = left
    out[1::2] = right
    return out


def deinterleave(x):
    return x[0::2], x[1::2]


# --- files and sox -----------------------------------------------------------

def write_f32(path, x):
    a = array.array("f", x)
    if a.itemsize != 4:
        raise RuntimeError("float is not 32-bit on this machine")
    if sys.byteorder != "little":
        a.byteswap()
    with open(path, "wb") as f:
        f.write(a.tobytes())


def read_f32(path):
    a = array.array("f")
    with open(path, "rb") as f:
        a.frombytes(f.read())
    if sys.byteorder != "little":
        a.byteswap()
    return a.tolist()


RAW_F32 = ["-t", "raw", "-e", "floating-point", "-b", "32", "-L"]


def sox(x, effects, channels=1, circular=False, tiles=3, preroll=None, in_rate=SR, workdir=None):
    """Runs a sox effects chain over a buffer (interleaved when channels == 2).

    circular: x is one period of a loop. The loop is tiled `tiles` times,
    processed, and the last whole copy is kept, so filters and reverbs
    see a running signal at both ends and the result still loops exactly.
    preroll (seconds, with circular): instead of whole copies, only that
    much of the loop's end is played in before it; enough when it outlasts
    the effects' memory, and cheaper for long loops.
    """
    if shutil.which("sox") is None:
        raise RuntimeError("sox is not installed (scripts/install-deps.sh installs it)")
    lead = 0
    if circular and preroll is not None:
        lead = min(len(x), n_of(preroll) * channels)
        src = x[len(x) - lead:] + x
    elif circular:
        lead = len(x) * (tiles - 1)
        src = x * tiles
    else:
        src = x
    # sox computes in fixed point and clips at full scale: feed it half scale
    # (room for reverbs and resonances) and give the result the caller's level.
    level = peak(src)
    norm = 0.5 / level if level > 0 else 1.0
    src = [v * norm for v in src]
    own_dir = workdir is None
    d = tempfile.mkdtemp(prefix="qc_sox_") if own_dir else workdir
    try:
        fd_in, p_in = tempfile.mkstemp(suffix=".f32", dir=d)
        fd_out, p_out = tempfile.mkstemp(suffix=".f32", dir=d)
        os.close(fd_in)
        os.close(fd_out)
        write_f32(p_in, src)
        fmt_in = RAW_F32 + ["-r", str(in_rate), "-c", str(channels)]
        fmt_out = RAW_F32 + ["-r", str(SR), "-c", str(channels)]
        cmd = ["sox", "-R", "-D", "-V2"] + fmt_in + [p_in] + fmt_out + [p_out] + list(effects)
        run = subprocess.run(cmd, capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError("sox failed (%s): %s" % (" ".join(effects), run.stderr.strip()))
        if "clipped" in run.stderr:
            raise RuntimeError("sox clipped (%s): %s" % (" ".join(effects), run.stderr.strip()))
        y = [v / norm for v in read_f32(p_out)]
        os.remove(p_in)
        os.remove(p_out)
    finally:
        if own_dir:
            shutil.rmtree(d, ignore_errors=True)
    if circular:
        if len(y) < lead + len(x):
            raise RuntimeError("sox shortened a loop: %s" % " ".join(effects))
        return y[lead:lead + len(x)]
    return y


def svf_bandpass(x, centers, q=0.3, start_state=(0.0, 0.0)):
    """State-variable band-pass whose centre follows a per-sample list (Hz).
    q is the damping (1/Q); centres must stay below about SR/6."""
    low, band = start_state
    out = []
    append = out.append
    sin = math.sin
    k = math.pi / SR
    for v, fc in zip(x, centers):
        f = 2.0 * sin(k * fc)
        low += f * band
        high = v - low - q * band
        band += f * high
        append(band)
    return out


def svf_bandpass_loop(x, centers, q=0.3):
    """svf_bandpass over one period of a loop: a first pass settles the
    filter, the second pass (starting from that state) is the period kept."""
    low = band = 0.0
    sin = math.sin
    k = math.pi / SR
    for v, fc in zip(x, centers):
        f = 2.0 * sin(k * fc)
        low += f * band
        high = v - low - q * band
        band += f * high
    return svf_bandpass(x, centers, q, (low, band))


def soft_limit(x, boost_db):
    """Memoryless tanh saturation that keeps the peak and lifts quiet parts by
    up to boost_db: lowers the crest factor of thumps and cracks so they can
    be as loud as the rest without clipping. Loops stay loops."""
    p = peak(x)
    if p <= 0 or boost_db <= 0:
        return list(x)
    want = 10.0 ** (boost_db / 20.0)
    lo, hi = 1e-6, 20.0
    for _ in range(60):  # a / tanh(a) grows monotonically with a
        mid = (lo + hi) / 2
        if mid / math.tanh(mid) < want:
            lo = mid
        else:
            hi = mid
    a = (lo + hi) / 2
    k = p / math.tanh(a)
    tanh = math.tanh
    return [k * tanh(a * v / p) for v in x]
