"""A small pitch tracker for the voice lines: normalised autocorrelation over
short frames of a low-rate copy of the line. Plain Python, so that the
generator and its tests need nothing beyond the standard library.

    track(samples, rate) -> [(seconds, hz or None), ...]

A frame counts as voiced when it is loud enough and its best lag repeats
clearly (normalised correlation above `clarity`); unvoiced and quiet frames
give None."""

import math

TRACK_RATE = 11025
FRAME = 0.040
HOP = 0.010
LOW_HZ, HIGH_HZ = 70.0, 700.0


def resample(x, rate, to=TRACK_RATE):
    """Box-averaged decimation: enough for a pitch below 1 kHz."""
    if rate == to:
        return list(x)
    step = rate / float(to)
    out = []
    pos = 0.0
    while pos + step <= len(x):
        a, b = int(pos), int(pos + step)
        out.append(sum(x[a:b]) / max(1, b - a))
        pos += step
    return out


def _frame_pitch(f, lo_lag, hi_lag, clarity):
    n = len(f)
    mean = sum(f) / n
    f = [v - mean for v in f]
    energy = [0.0] * (n + 1)
    for i, v in enumerate(f):
        energy[i + 1] = energy[i] + v * v
    best, best_lag, scores = 0.0, 0, {}
    for lag in range(lo_lag, min(hi_lag, n - 1) + 1):
        m = n - lag
        r = sum(f[i] * f[i + lag] for i in range(m))
        d = math.sqrt(energy[m] * (energy[n] - energy[lag]))
        s = r / d if d > 0 else 0.0
        scores[lag] = s
        if s > best:
            best, best_lag = s, lag
    if best < clarity or best_lag == 0:
        return None
    # The first lag nearly as clear as the best one: the period, not a multiple of it.
    for lag in range(lo_lag, best_lag):
        s = scores[lag]
        if s > 0.9 * best and s >= scores.get(lag - 1, -1) and s >= scores.get(lag + 1, -1):
            best_lag = lag
            break
    # Parabolic interpolation round the peak.
    a, b, c = scores.get(best_lag - 1), scores[best_lag], scores.get(best_lag + 1)
    shift = 0.0
    if a is not None and c is not None and (a - 2 * b + c) != 0:
        shift = 0.5 * (a - c) / (a - 2 * b + c)
    return TRACK_RATE / (best_lag + max(-0.5, min(0.5, shift)))


def track(x, rate, clarity=0.6, quiet_db=-35.0):
    y = resample(x, rate)
    n, hop = int(FRAME * TRACK_RATE), int(HOP * TRACK_RATE)
    lo_lag, hi_lag = int(TRACK_RATE / HIGH_HZ), int(math.ceil(TRACK_RATE / LOW_HZ))
    loudest = max((abs(v) for v in y), default=0.0)
    out = []
    for start in range(0, max(0, len(y) - n) + 1, hop):
        f = y[start:start + n]
        level = math.sqrt(sum(v * v for v in f) / n)
        hz = None
        if loudest > 0 and level > loudest * 10 ** (quiet_db / 20.0):
            hz = _frame_pitch(f, lo_lag, hi_lag, clarity)
        out.append(((start + n / 2.0) / TRACK_RATE, hz))
    return out


def median(v):
    v = sorted(v)
    if not v:
        return None
    k = len(v) // 2
    return v[k] if len(v) % 2 else 0.5 * (v[k - 1] + v[k])


def contour(x, rate):
    """The voiced pitch in thirds of the voiced stretch: (median of the first
    third, median of the whole, median of the last third, lowest, highest,
    voiced frames)."""
    hz = [h for _, h in track(x, rate) if h]
    if len(hz) < 3:
        return None
    k = len(hz) // 3
    return median(hz[:k]), median(hz), median(hz[-k:]), min(hz), max(hz), len(hz)
