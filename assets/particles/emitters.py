"""The game's particle descriptions, as data, and the writer of their
XML property lists.

Every file carries every key of the format (KEYS), in that order; a file's
table below only names what differs from BASE. Sizes are in points, times in
seconds, angles in degrees (0 = right, 90 = up), colours 0..1.
"""

import os
import plistlib

from . import textures

ONE, SRC_ALPHA, ONE_MINUS_SRC_ALPHA = 1, 770, 771
GRAVITY, RADIUS = 0, 1

# Key -> type of its value in the property list.
KEYS = [
    ("maxParticles", int), ("duration", float), ("emissionRate", float),
    ("particleLifespan", float), ("particleLifespanVariance", float),
    ("angle", float), ("angleVariance", float),
    ("startParticleSize", float), ("startParticleSizeVariance", float),
    ("finishParticleSize", float), ("finishParticleSizeVariance", float),
    ("rotationStart", float), ("rotationStartVariance", float),
    ("rotationEnd", float), ("rotationEndVariance", float),
    ("startColorRed", float), ("startColorGreen", float), ("startColorBlue", float), ("startColorAlpha", float),
    ("startColorVarianceRed", float), ("startColorVarianceGreen", float),
    ("startColorVarianceBlue", float), ("startColorVarianceAlpha", float),
    ("finishColorRed", float), ("finishColorGreen", float), ("finishColorBlue", float), ("finishColorAlpha", float),
    ("finishColorVarianceRed", float), ("finishColorVarianceGreen", float),
    ("finishColorVarianceBlue", float), ("finishColorVarianceAlpha", float),
    ("sourcePositionVariancex", float), ("sourcePositionVariancey", float),
    ("emitterType", int), ("gravityx", float), ("gravityy", float),
    ("speed", float), ("speedVariance", float),
    ("radialAcceleration", float), ("radialAccelVariance", float),
    ("tangentialAcceleration", float), ("tangentialAccelVariance", float),
    ("maxRadius", float), ("maxRadiusVariance", float), ("minRadius", float), ("minRadiusVariance", float),
    ("rotatePerSecond", float), ("rotatePerSecondVariance", float),
    ("blendFuncSource", int), ("blendFuncDestination", int),
    ("textureFileName", str),
]

BASE = {key: (0 if kind is int else 0.0 if kind is float else "") for key, kind in KEYS}
BASE.update({
    "emitterType": GRAVITY,
    "blendFuncSource": SRC_ALPHA, "blendFuncDestination": ONE_MINUS_SRC_ALPHA,
    "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 1.0,
    "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
})


def _rgba(prefix, r, g, b, a):
    return {prefix + "Red": r, prefix + "Green": g, prefix + "Blue": b, prefix + "Alpha": a}


EMITTERS = {
    # The dust swept into the dustbin: a short burst of golden stars that
    # fly out, spin and drop, gone within a second.
    "Home_Clean_Particals.plist": dict(
        textureFileName="Particle_Star.png",
        maxParticles=40, duration=0.3, emissionRate=130.0,
        particleLifespan=0.7, particleLifespanVariance=0.2,
        angle=90.0, angleVariance=180.0, speed=150.0, speedVariance=50.0,
        gravityx=0.0, gravityy=-160.0, radialAcceleration=-60.0,
        startParticleSize=30.0, startParticleSizeVariance=10.0, finishParticleSize=6.0, finishParticleSizeVariance=3.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=180.0, rotationEndVariance=180.0,
        sourcePositionVariancex=20.0, sourcePositionVariancey=10.0,
        **_rgba("startColor", 1.0, 0.95, 0.6, 1.0), **_rgba("startColorVariance", 0.0, 0.05, 0.3, 0.0),
        **_rgba("finishColor", 1.0, 0.8, 0.3, 0.0),
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE,
    ),
    # Heart-rate hearts: red hearts floating up from the monitor for about
    # a second, fading to pink.
    "Heart_Beat_Check_Particals.plist": dict(
        textureFileName="Particle_Heart.png",
        maxParticles=24, duration=1.2, emissionRate=20.0,
        particleLifespan=1.6, particleLifespanVariance=0.3,
        angle=90.0, angleVariance=20.0, speed=90.0, speedVariance=25.0,
        gravityx=0.0, gravityy=15.0,
        startParticleSize=36.0, startParticleSizeVariance=8.0, finishParticleSize=22.0, finishParticleSizeVariance=6.0,
        rotationStart=0.0, rotationStartVariance=15.0, rotationEnd=0.0, rotationEndVariance=25.0,
        sourcePositionVariancex=15.0, sourcePositionVariancey=5.0,
        **_rgba("startColor", 1.0, 0.15, 0.3, 1.0), **_rgba("startColorVariance", 0.0, 0.1, 0.1, 0.0),
        **_rgba("finishColor", 1.0, 0.45, 0.6, 0.0),
    ),
    # The fever reading's warm glow around the thermometer. The game runs it
    # for 4 s and scales it in at 1.7 s, so it must already glow by then:
    # steady emission from the start, heat rising gently.
    "Blood_Pressure_Check.plist": dict(
        textureFileName="Particle_Glow.png",
        maxParticles=70, duration=4.0, emissionRate=45.0,
        particleLifespan=1.2, particleLifespanVariance=0.3,
        angle=90.0, angleVariance=35.0, speed=40.0, speedVariance=20.0,
        gravityx=0.0, gravityy=30.0,
        startParticleSize=60.0, startParticleSizeVariance=15.0, finishParticleSize=95.0, finishParticleSizeVariance=20.0,
        sourcePositionVariancex=22.0, sourcePositionVariancey=22.0,
        **_rgba("startColor", 1.0, 0.5, 0.12, 0.4), **_rgba("startColorVariance", 0.0, 0.12, 0.08, 0.1),
        **_rgba("finishColor", 1.0, 0.2, 0.05, 0.0),
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE,
    ),
    # The laser beam: a narrow, endless stream of red-pink glow shot to the
    # right; the game rotates the node 10 degrees so the beam slants down
    # onto the laser's tip 70 points away.
    "Laser_Particals.plist": dict(
        textureFileName="Particle_Spark.png",
        maxParticles=160, duration=-1.0, emissionRate=500.0,
        particleLifespan=0.22, particleLifespanVariance=0.04,
        angle=0.0, angleVariance=1.5, speed=380.0, speedVariance=30.0,
        startParticleSize=22.0, startParticleSizeVariance=4.0, finishParticleSize=10.0, finishParticleSizeVariance=3.0,
        sourcePositionVariancex=2.0, sourcePositionVariancey=1.5,
        **_rgba("startColor", 1.0, 0.15, 0.3, 0.9), **_rgba("startColorVariance", 0.0, 0.1, 0.15, 0.1),
        **_rgba("finishColor", 1.0, 0.5, 0.7, 0.0),
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE,
    ),
    # A cavity found: a pop of golden stars that flies out past the torch's
    # window, so that it shines on the dark around it too (added light, so
    # it glows on the dark and stays bright on the lit insides).
    "Cavitiy_Find_Particals.plist": dict(
        textureFileName="Particle_Star.png",
        maxParticles=40, duration=0.12, emissionRate=330.0,
        particleLifespan=0.9, particleLifespanVariance=0.2,
        angle=90.0, angleVariance=180.0, speed=330.0, speedVariance=90.0,
        gravityx=0.0, gravityy=-100.0,
        startParticleSize=44.0, startParticleSizeVariance=12.0, finishParticleSize=16.0, finishParticleSizeVariance=6.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=180.0, rotationEndVariance=180.0,
        sourcePositionVariancex=10.0, sourcePositionVariancey=10.0,
        **_rgba("startColor", 1.0, 0.82, 0.3, 1.0), **_rgba("startColorVariance", 0.0, 0.15, 0.3, 0.0),
        **_rgba("finishColor", 1.0, 0.55, 0.3, 0.0),
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE,
    ),
    # The patient is well (every mark on the examination room's note
    # ticked): a burst of golden stars over the patient, flung out in every
    # direction from its whole body, spinning and falling, gone in under three
    # seconds. Blended over, not added, so they stay gold on the light body.
    # The game's own reward, beyond its design.
    "Patient_Well_Stars.plist": dict(
        textureFileName="Particle_Star.png",
        maxParticles=70, duration=0.6, emissionRate=115.0,
        particleLifespan=1.6, particleLifespanVariance=0.3,
        angle=90.0, angleVariance=180.0, speed=230.0, speedVariance=80.0,
        gravityx=0.0, gravityy=-140.0,
        startParticleSize=54.0, startParticleSizeVariance=14.0, finishParticleSize=22.0, finishParticleSizeVariance=6.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=360.0, rotationEndVariance=180.0,
        sourcePositionVariancex=130.0, sourcePositionVariancey=170.0,
        **_rgba("startColor", 1.0, 0.78, 0.12, 1.0), **_rgba("startColorVariance", 0.0, 0.12, 0.12, 0.0),
        **_rgba("finishColor", 1.0, 0.55, 0.1, 0.0),
    ),
    # Level complete: colourful confetti shot up, spinning as it falls,
    # all down within about three seconds.
    "Stomuch_Level_Complete.plist": dict(
        textureFileName="Particle_Confetti.png",
        maxParticles=180, duration=0.5, emissionRate=360.0,
        particleLifespan=2.4, particleLifespanVariance=0.5,
        angle=90.0, angleVariance=55.0, speed=520.0, speedVariance=160.0,
        gravityx=0.0, gravityy=-520.0,
        startParticleSize=24.0, startParticleSizeVariance=8.0, finishParticleSize=20.0, finishParticleSizeVariance=8.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=0.0, rotationEndVariance=720.0,
        sourcePositionVariancex=60.0, sourcePositionVariancey=10.0,
        **_rgba("startColor", 0.5, 0.5, 0.5, 1.0), **_rgba("startColorVariance", 0.5, 0.5, 0.5, 0.0),
        **_rgba("finishColor", 0.5, 0.5, 0.5, 0.3), **_rgba("finishColorVariance", 0.5, 0.5, 0.5, 0.0),
    ),
}


def settings(name):
    """The full set of keys of one description, in the format's order."""
    unknown = set(EMITTERS[name]) - set(BASE)
    if unknown:
        raise ValueError("%s: unknown particle keys %s" % (name, sorted(unknown)))
    merged = dict(BASE)
    merged.update(EMITTERS[name])
    out = {}
    for key, kind in KEYS:
        out[key] = kind(merged[key])
    return out


def plist_bytes(name):
    return plistlib.dumps(settings(name), fmt=plistlib.FMT_XML, sort_keys=False)


def write_all(out_dir, wanted=lambda name: True):
    """Writes the wanted descriptions and the textures they use; yields
    (file name, kind, width, height) for each file written."""
    drawn = set()
    for name in EMITTERS:
        if not wanted(name):
            continue
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(plist_bytes(name))
        yield name, "particles", 0.0, 0.0
        tex = EMITTERS[name]["textureFileName"]
        if tex not in drawn:
            drawn.add(tex)
            w, h = textures.draw(tex, os.path.join(out_dir, tex))
            yield tex, "picture", float(w), float(h)
