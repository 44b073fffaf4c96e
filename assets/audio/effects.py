"""The game's sound effects, one builder per file.

Every builder takes a seeded random source and returns a mono buffer at
dsp.SR. Builders of looped sounds return exactly one period (see dsp), a
whole number of 1024-sample AAC frames long, so that every decoder, also one
that ignores the end of an MP4 edit list, gives back that period and nothing
more.
"""

import math

from . import dsp
from .dsp import SR, n_of, zeros, add_into, mul, scale, snap, sox

FRAME = 1024


def loop_len(seconds, divisions=1):
    """Loop length near `seconds`: a whole number of AAC frames that also splits
    into `divisions` equal strokes or beats."""
    step = FRAME * divisions // math.gcd(FRAME, divisions)
    return max(step, int(round(seconds * SR / step)) * step)


# --- little instruments -------------------------------------------------------
# Each returns a buffer that ends in a short fade, so a note cut off while it
# still rings does not click.

END_FADE = 0.004


def ends(x):
    return dsp.fade(x, 0.0, END_FADE)


def marimba(freq, seconds, amp=1.0):
    n = n_of(seconds)
    body = mul(dsp.tone(freq, n), dsp.env_exp(n, 0.11 * (440.0 / freq) ** 0.3, 0.001))
    knock = mul(dsp.tone(freq * 4.0, n), dsp.env_exp(n, 0.015, 0.001))
    return ends([amp * (b + 0.3 * k) for b, k in zip(body, knock)])


def bell(freq, seconds, amp=1.0, tau=0.35):
    n = n_of(seconds)
    out = zeros(n)
    for ratio, a, t in ((1.0, 1.0, tau), (2.0, 0.35, tau * 0.6), (2.76, 0.25, tau * 0.4), (5.4, 0.12, tau * 0.2)):
        add_into(out, mul(dsp.tone(freq * ratio, n), dsp.env_exp(n, t, 0.001)), 0, a * amp)
    return ends(out)


def chirp(f0, f1, sweep, seconds, tau, partials=((1, 1.0),), attack=0.001, amp=1.0):
    """A tone gliding from f0 to f1 over `sweep` seconds, then held, decaying."""
    n = n_of(seconds)
    ns = min(n, max(1, n_of(sweep)))
    freqs = dsp.glide(f0, f1, ns) + [f1] * (n - ns)
    return ends(scale(mul(dsp.sines(dsp.phases(freqs), partials), dsp.env_exp(n, tau, attack)), amp))


def noise_burst(rng, seconds, tau, attack=0.0005, amp=1.0):
    n = n_of(seconds)
    return ends(scale(mul(dsp.white(n, rng), dsp.env_exp(n, tau, attack)), amp))


def canvas(seconds):
    return zeros(n_of(seconds))


def at(buf, src, seconds, gain=1.0, wrap=False):
    return add_into(buf, src, n_of(seconds), gain, wrap)


def tail(x, seconds=0.01):
    """Silences the last few milliseconds so no one-shot ends mid-wave."""
    return dsp.fade(x, 0.0, seconds)


# --- buttons ------------------------------------------------------------------

def btnpress(rng):
    out = canvas(0.14)
    at(out, chirp(520, 900, 0.045, 0.13, 0.03, ((1, 1.0), (2, 0.2), (3, 0.08))), 0)
    at(out, dsp.onepole_highpass(noise_burst(rng, 0.006, 0.0015), 2000), 0, 0.25)
    return tail(out)


def other_button(rng):
    out = canvas(0.42)
    at(out, marimba(784, 0.35), 0)
    at(out, marimba(1175, 0.34), 0.07, 0.8)
    return tail(out)


def button_sound(rng):
    # A wooden tock: the yellow-stain scraper plays it on every rubbing step,
    # so it stays very short and stacks into a rattle.
    out = canvas(0.08)
    at(out, chirp(1900, 1750, 0.01, 0.08, 0.014, ((1, 1.0), (2.71, 0.4))), 0)
    at(out, dsp.onepole_lowpass(noise_burst(rng, 0.004, 0.001), 3000), 0, 0.6)
    return tail(out, 0.005)


def object_select(rng):
    out = canvas(0.22)
    at(out, chirp(420, 1250, 0.08, 0.2, 0.05, ((1, 1.0), (3, 0.12))), 0)
    at(out, marimba(1568, 0.15), 0.07, 0.35)
    return tail(out)


def scissor(rng):
    out = canvas(0.36)
    for t, pitch in ((0.0, 1.0), (0.14, 1.12)):
        click = ends(sox(noise_burst(rng, 0.03, 0.005), ["sinc", "3500-9000"]))
        at(out, click, t, 0.8)
        for ring, a in ((3150, 0.3), (4730, 0.2), (6210, 0.12)):
            at(out, chirp(ring * pitch, ring * pitch, 0.001, 0.09, 0.025), t, a)
    return tail(out)


# --- the home screen and selection -------------------------------------------

def ambulance(rng):
    # Two-tone wail: hi-lo-hi-lo, half a second a tone, with short glides
    # between tones and a little vibrato so it sounds like a horn, not a beep.
    n = n_of(2.0)
    hi, lo = 960.0, 770.0
    per_tone = n_of(0.5)
    glide_n = n_of(0.03)
    freqs = []
    for k in range(4):
        f = hi if k % 2 == 0 else lo
        prev = lo if k % 2 == 0 else hi
        seg = [f] * per_tone
        if k > 0:
            seg[:glide_n] = dsp.glide(prev, f, glide_n)
        freqs.extend(seg)
    freqs = freqs[:n] + [freqs[-1]] * (n - len(freqs))
    freqs = [f * (1.0 + 0.006 * math.sin(dsp.TAU * 6.0 * i / SR)) for i, f in enumerate(freqs)]
    horn = dsp.sines(dsp.phases(freqs), ((1, 1.0), (2, 0.18), (3, 0.33), (4, 0.08), (5, 0.16), (7, 0.07)))
    horn = dsp.fade(horn, 0.04, 0.2)
    return tail(sox(horn, ["highpass", "250", "lowpass", "3800", "reverb", "18", "50", "60"])[:n + n_of(0.25)], 0.05)


def patient_selection(rng):
    # Sparkle chime: a quick rising arpeggio of bells over a breath of shimmer.
    out = canvas(1.5)
    for i, f in enumerate((1047, 1319, 1568, 2093, 2637)):
        at(out, bell(f, 1.1, 0.55, 0.4), 0.06 * i)
    shimmer = ends(sox(noise_burst(rng, 0.9, 0.25, 0.05), ["highpass", "6000"]))
    at(out, shimmer, 0.02, 0.12)
    out = sox(out, ["reverb", "30", "50", "70"])[:n_of(1.5)]
    return tail(out, 0.1)


# --- examination room ----------------------------------------------------------

def heartbeat(rng):
    # Lub-dub at 75 beats a minute, two beats per period. Each beat has died
    # away before the next, so the period starts and ends in silence.
    beat = n_of(0.8)
    out = zeros(2 * beat)
    for b in range(2):
        t0 = b * 0.8
        for offs, f0, f1, tau, amp in ((0.0, 90, 48, 0.05, 1.0), (0.28, 115, 62, 0.038, 0.75)):
            thump = chirp(f0, f1, 0.1, 0.35, tau, ((1, 1.0), (2, 0.55), (3, 0.3), (4, 0.12)), attack=0.006)
            at(out, thump, t0 + offs, amp)
            thud = dsp.onepole_lowpass(noise_burst(rng, 0.2, tau * 0.5, 0.004), 300)
            at(out, thud, t0 + offs, amp * 0.6)
    return sox(out, ["lowpass", "700"], circular=True)


def electro_shock(rng):
    n = n_of(0.9)
    # Buzzing arc: a jittery saw at mains-like pitch, chopped into crackles.
    freqs = []
    f = 110.0
    for i in range(n):
        if i % 441 == 0:
            f = 110.0 * (1.0 + 0.08 * (rng.random() - 0.5))
        freqs.append(f)
    saw = dsp.sines(dsp.phases(freqs), tuple((k, 1.0 / k) for k in range(1, 14)))
    gate = []
    g = 1.0
    for i in range(n):
        if i % 220 == 0:
            g = 0.35 + 0.65 * rng.random()
        gate.append(g)
    crackle = zeros(n)
    for _ in range(45):
        add_into(crackle, noise_burst(rng, 0.012, 0.002), int(rng.random() * (n - n_of(0.012))), 0.9)
    crackle = ends(sox(crackle, ["sinc", "2000-9000"]))
    arc = [s * g * 0.5 + c for s, g, c in zip(saw, gate, crackle)]
    arc = mul(arc, dsp.env_points(n, [(0, 0.0), (0.005, 1.0), (0.55, 0.9), (0.9, 0.0)]))
    zap = chirp(2400, 180, 0.12, 0.2, 0.08, ((1, 1.0), (2, 0.3)))
    add_into(arc, zap, 0, 0.6)
    return tail(sox(arc, ["overdrive", "10", "gain", "-6", "highpass", "120", "lowpass", "8000"]))


def fever(rng):
    # Thermometer beeps, then a soft "uh-oh".
    out = canvas(1.3)
    for i in range(3):
        beep = mul(dsp.tone(2093, n_of(0.09), ((1, 1.0), (3, 0.15))), dsp.env_adsr(n_of(0.09), 0.004, 0.02, 0.8, 0.02))
        at(out, beep, 0.17 * i, 0.6)
    for t, f in ((0.6, 659.0), (0.84, 523.0)):
        m = n_of(0.3)
        freqs = [f * (1.0 + 0.012 * math.sin(dsp.TAU * 5.5 * i / SR)) for i in range(m)]
        hum = mul(dsp.sines(dsp.phases(freqs), ((1, 1.0), (2, 0.3), (3, 0.1))), dsp.env_adsr(m, 0.03, 0.05, 0.7, 0.12))
        at(out, hum, t, 0.8)
    return tail(sox(out, ["reverb", "15"])[:n_of(1.3)], 0.05)


def bandaid(rng):
    # Peel (a crackly rising rip), a pat, and a happy two-note ding.
    out = canvas(1.0)
    n = n_of(0.24)
    grains = mul(dsp.white(n, rng), [0.4 + 0.6 * (rng.random() < 0.35) for _ in range(n)])
    rip = dsp.svf_bandpass(grains, dsp.glide(900, 4200, n), 0.5)
    rip = mul(rip, dsp.env_points(n, [(0, 0.0), (0.02, 1.0), (0.2, 0.8), (0.24, 0.0)]))
    at(out, rip, 0, 1.2)
    pat = dsp.onepole_lowpass(noise_burst(rng, 0.08, 0.015), 900)
    at(out, pat, 0.3, 1.0)
    at(out, chirp(140, 80, 0.05, 0.12, 0.03), 0.3, 0.6)
    at(out, marimba(1047, 0.5), 0.42, 0.5)
    at(out, marimba(1568, 0.5), 0.5, 0.45)
    return tail(out, 0.05)


def eye_drops(rng):
    out = canvas(0.7)
    at(out, chirp(700, 1600, 0.035, 0.3, 0.05), 0)
    at(out, dsp.onepole_highpass(noise_burst(rng, 0.02, 0.004), 1500), 0.005, 0.2)
    at(out, chirp(900, 2000, 0.03, 0.3, 0.04), 0.24, 0.55)
    return tail(sox(out, ["reverb", "20"])[:n_of(0.7)], 0.05)


def medicine(rng):
    # Two gulps and a little bright ding: down it goes, and it did good.
    out = canvas(1.2)
    for t in (0.0, 0.33):
        at(out, chirp(280, 110, 0.08, 0.2, 0.05, ((1, 1.0), (2, 0.4), (3, 0.2))), t)
        throat = ends(sox(noise_burst(rng, 0.08, 0.02, 0.005), ["bandpass", "500", "2q"]))
        at(out, throat, t + 0.01, 0.8)
    at(out, bell(1319, 0.5, 0.35, 0.25), 0.72)
    at(out, bell(1760, 0.45, 0.3, 0.25), 0.8)
    return tail(out, 0.05)


def plaster(rng):
    # A wet slap and a lighter pat as the cast is pressed on.
    out = canvas(0.65)
    for t, amp in ((0.0, 1.0), (0.22, 0.55)):
        slap = ends(sox(noise_burst(rng, 0.18, 0.035, 0.001), ["lowpass", "2200", "highpass", "150"]))
        at(out, slap, t, amp)
        at(out, chirp(120, 60, 0.06, 0.15, 0.045, ((1, 1.0), (2, 0.4))), t, amp * 0.7)
    return tail(sox(out, ["reverb", "12"])[:n_of(0.65)], 0.05)


def crack(rng):
    # The splinter cracking out: a sharp snap and a few splintering clicks.
    out = canvas(0.4)
    t = 0.0
    for k in range(6):
        amp = 1.0 if k == 0 else 0.55 * rng.random() + 0.2
        at(out, noise_burst(rng, 0.02, 0.0025), t, amp)
        t += 0.008 + 0.025 * rng.random()
    out = sox(out, ["bandpass", "1800", "1.2q", "gain", "6"])
    at(out, chirp(430, 380, 0.02, 0.1, 0.02, ((1, 1.0), (2.3, 0.3))), 0, 0.6)
    return tail(sox(out, ["reverb", "10"])[:n_of(0.4)], 0.04)


def injury_remover(rng):
    # The cotton swab wiping: four soft strokes a period over a faint,
    # steady healing shimmer.
    length = loop_len(1.6, 4)
    stroke = length // 4
    hiss = sox(dsp.white(length, rng), ["sinc", "300-2800"], circular=True)
    env = [0.15 + 0.85 * math.sin(math.pi * (i % stroke) / stroke) ** 2 for i in range(length)]
    out = scale(mul(hiss, env), 0.8)
    for f, a in ((1568.0, 0.05), (2093.0, 0.04), (2637.0, 0.03)):
        fs = snap(f, length)
        trem = [0.6 + 0.4 * math.cos(dsp.TAU * 4 * i / length) for i in range(length)]
        add_into(out, mul(dsp.tone(fs, length), trem), 0, a)
    return out


def eye_laser(rng):
    # Sci-fi hum: two detuned saws beating slowly, a singing whine with
    # vibrato on top, and a gentle pulse; every rate fits the period.
    length = loop_len(2.0)
    saw = tuple((k, 1.0 / k) for k in range(1, 9))
    out = zeros(length)
    add_into(out, dsp.tone(snap(220.0, length), length, saw), 0, 0.45)
    add_into(out, dsp.tone(snap(221.0, length), length, saw), 0, 0.35)
    whine_f = snap(1760.0, length)
    vib_f = snap(6.0, length)
    ph = [dsp.TAU * whine_f * i / SR + 2.0 * math.sin(dsp.TAU * vib_f * i / SR) for i in range(length)]
    add_into(out, dsp.sines(ph, ((1, 1.0), (2, 0.2))), 0, 0.12)
    pulse_f = snap(8.0, length)
    out = [v * (0.8 + 0.2 * math.cos(dsp.TAU * pulse_f * i / SR)) for i, v in enumerate(out)]
    return sox(out, ["lowpass", "5000", "reverb", "20"], circular=True)


def blood_pressure(rng):
    # One squeeze of the pump bulb a period: a rubbery creak and a puff of air.
    length = loop_len(1.0)
    out = zeros(length)
    add_into(out, chirp(320, 230, 0.06, 0.12, 0.04, ((1, 1.0), (2, 0.5), (3, 0.25))), 0, 0.35)
    n = n_of(0.35)
    puff = mul(dsp.white(n, rng), dsp.env_points(n, [(0, 0.0), (0.03, 1.0), (0.1, 0.7), (0.35, 0.0)]))
    add_into(out, puff, n_of(0.04), 0.9)
    add_into(out, chirp(1900, 1700, 0.01, 0.05, 0.01), n_of(0.42), 0.12)  # the valve ticks back
    return sox(out, ["lowpass", "1800", "highpass", "140"], circular=True)


# --- dentist's chair ------------------------------------------------------------

def tooth_brush(rng):
    # Eight scrubs a period, back and forth: strokes alternate between a
    # brighter and a duller bristle noise.
    length = loop_len(2.0, 8)
    stroke = length // 8
    bright = sox(dsp.white(length, rng), ["sinc", "2500-8000"], circular=True)
    dull = sox(dsp.white(length, rng), ["sinc", "1200-5000"], circular=True)
    out = []
    for i in range(length):
        k, pos = divmod(i, stroke)
        e = math.sin(math.pi * pos / stroke) ** 2  # zero at every stroke change
        b, d = (e, 0.0) if k % 2 == 0 else (0.0, 0.8 * e)
        out.append((0.08 + b) * bright[i] + (0.08 + d) * dull[i])
    return out


def green_brush(rng):
    n = n_of(0.16)
    swish = sox(dsp.white(n, rng), ["sinc", "1500-6000"])[:n]
    env = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    return mul(swish, env)


def drill(rng):
    # A dental drill's whine with a motor's roughness; gentle enough for a
    # child's ear, still unmistakable.
    length = loop_len(1.0)
    f0 = snap(1200.0, length)
    fm = snap(23.0, length)
    ph = [dsp.TAU * f0 * i / SR + 0.8 * math.sin(dsp.TAU * fm * i / SR) for i in range(length)]
    whine = dsp.sines(ph, ((1, 1.0), (2, 0.35), (3, 0.2), (5, 0.08)))
    am = snap(47.0, length)
    whine = [v * (0.85 + 0.15 * math.cos(dsp.TAU * am * i / SR)) for i, v in enumerate(whine)]
    grit = sox(dsp.white(length, rng), ["sinc", "2500-6000"], circular=True)
    out = [0.6 * w + 0.15 * g for w, g in zip(whine, grit)]
    return sox(out, ["highpass", "200", "lowpass", "7000"], circular=True)


def germs_cleaner(rng):
    # Foam fizzing away the germs: a soft hiss full of rising bubbles.
    length = loop_len(2.0)
    out = scale(sox(dsp.white(length, rng), ["highpass", "3500"], circular=True), 0.2)
    for _ in range(44):
        f = 500 + 900 * rng.random()
        bubble = chirp(f, f * 1.7, 0.025, 0.06, 0.012)
        add_into(out, bubble, int(rng.random() * length), 0.35 + 0.35 * rng.random(), wrap=True)
    return sox(out, ["reverb", "15"], circular=True)


def joiner(rng):
    # The joiner machine: a small motor buzzing with a rattle, and a whine.
    length = loop_len(1.0)
    f0 = snap(95.0, length)
    motor = dsp.tone(f0, length, tuple((k, 1.0 / k) for k in range(1, 16)))
    rattle_f = snap(12.0, length)
    rattle = [(0.55 + 0.45 * math.cos(dsp.TAU * rattle_f * i / SR)) ** 3 for i in range(length)]
    out = mul(motor, [0.4 + 0.6 * r for r in rattle])
    add_into(out, dsp.tone(snap(780.0, length), length, ((1, 1.0), (2, 0.3))), 0, 0.08)
    return sox(scale(out, 0.5), ["overdrive", "4", "gain", "-6", "highpass", "80", "lowpass", "3500"], circular=True)


def water_shower(rng):
    # Spray hiss breathing a little, a low splash rumble and scattered
    # droplets; droplets near the end ring on into the start.
    length = loop_len(3.0)
    hiss = sox(dsp.white(length, rng), ["highpass", "900", "lowpass", "9000"], circular=True)
    rumble = sox(dsp.white(length, rng), ["lowpass", "450"], circular=True)
    slow = [snap(f, length) for f in (0.67, 1.33, 2.67)]
    breath = [1.0 + 0.12 * math.sin(dsp.TAU * slow[0] * i / SR) + 0.08 * math.sin(dsp.TAU * slow[1] * i / SR + 1.0)
              + 0.05 * math.sin(dsp.TAU * slow[2] * i / SR + 2.0) for i in range(length)]
    out = [b * (0.5 * h + 0.5 * r) for b, h, r in zip(breath, hiss, rumble)]
    for _ in range(70):
        f = 1500 + 2500 * rng.random()
        drop = chirp(f, f * 1.3, 0.01, 0.04, 0.008)
        add_into(out, drop, int(rng.random() * length), 0.1 + 0.15 * rng.random(), wrap=True)
    return sox(out, ["reverb", "25"], circular=True)


def water_saver(rng):
    # Suction: air hissing through a tube with a resonance that wanders up
    # and down, and a gurgle of bubbles being drawn in.
    length = loop_len(2.0)
    f1, f2 = snap(1.5, length), snap(3.5, length)
    centres = [650 + 250 * math.sin(dsp.TAU * f1 * i / SR) + 120 * math.sin(dsp.TAU * f2 * i / SR + 0.7)
               for i in range(length)]
    air = dsp.white(length, rng)
    slurp = dsp.svf_bandpass_loop(air, centres, 0.25)
    hiss = sox(dsp.white(length, rng), ["highpass", "3000"], circular=True)
    out = [0.5 * s + 0.1 * h for s, h in zip(slurp, hiss)]
    for _ in range(26):
        f = 250 + 350 * rng.random()
        add_into(out, chirp(f, f * 1.5, 0.03, 0.07, 0.02, ((1, 1.0), (2, 0.3))), int(rng.random() * length),
                 0.3 + 0.3 * rng.random(), wrap=True)
    return sox(out, ["highpass", "120"], circular=True)


# --- stomach check --------------------------------------------------------------

def stomach_remove(rng):
    # A cavity popping like a bubble, with a tiny sparkle after it.
    out = canvas(0.7)
    at(out, chirp(250, 1300, 0.04, 0.12, 0.03, ((1, 1.0), (2, 0.2))), 0)
    at(out, dsp.onepole_highpass(noise_burst(rng, 0.006, 0.0015), 1500), 0, 0.4)
    for i, f in enumerate((2093, 2637, 3136)):
        at(out, bell(f, 0.4, 0.22, 0.15), 0.08 + 0.06 * i)
    return tail(sox(out, ["reverb", "20"])[:n_of(0.7)], 0.05)
