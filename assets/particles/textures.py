"""Particle textures, drawn with cairo. They are white or nearly so, because
each particle's colour tints its texture; a little grey shading and a bright
highlight survive the tint and give the shapes some depth."""

import math


def _cairo():
    try:
        import cairo
    except ImportError as e:  # the pyenv python on PATH has no cairo
        raise RuntimeError("pycairo is missing: run the generator with /usr/bin/python3 "
                           "(Debian's python3-cairo)") from e
    return cairo


def _radial(cairo, cx, cy, r, stops):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    for offset, alpha in stops:
        g.add_color_stop_rgba(offset, 1, 1, 1, alpha)
    return g


def _star_path(ctx, cx, cy, outer, inner, points=5):
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def star(cairo, ctx, size):
    c = size / 2
    ctx.set_source(_radial(cairo, c, c, c, [(0, 0.55), (0.5, 0.15), (1, 0)]))
    ctx.paint()
    _star_path(ctx, c, c, size * 0.42, size * 0.18)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill_preserve()
    ctx.set_line_width(size * 0.06)
    ctx.stroke()
    ctx.set_source(_radial(cairo, c, c, size * 0.12, [(0, 1), (1, 0)]))
    ctx.paint()


def heart(cairo, ctx, size):
    s = size
    ctx.move_to(s * 0.5, s * 0.86)
    ctx.curve_to(s * 0.12, s * 0.6, s * 0.04, s * 0.38, s * 0.14, s * 0.24)
    ctx.curve_to(s * 0.25, s * 0.09, s * 0.45, s * 0.11, s * 0.5, s * 0.28)
    ctx.curve_to(s * 0.55, s * 0.11, s * 0.75, s * 0.09, s * 0.86, s * 0.24)
    ctx.curve_to(s * 0.96, s * 0.38, s * 0.88, s * 0.6, s * 0.5, s * 0.86)
    ctx.close_path()
    shade = cairo.LinearGradient(0, s * 0.1, 0, s * 0.86)
    shade.add_color_stop_rgba(0, 1, 1, 1, 1)
    shade.add_color_stop_rgba(1, 0.78, 0.78, 0.78, 1)
    ctx.set_source(shade)
    ctx.fill()
    ctx.save()
    ctx.translate(s * 0.3, s * 0.3)
    ctx.scale(1.0, 0.7)
    ctx.arc(0, 0, s * 0.08, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill()


def glow(cairo, ctx, size):
    c = size / 2
    # A smooth, roughly Gaussian falloff: no visible edge when particles overlap.
    stops = [(i / 8, math.exp(-3.2 * (i / 8) ** 2) * (1 - i / 8)) for i in range(9)]
    ctx.set_source(_radial(cairo, c, c, c, stops))
    ctx.paint()


def spark(cairo, ctx, size):
    c = size / 2
    ctx.set_source(_radial(cairo, c, c, c, [(0, 1), (0.15, 1), (0.4, 0.45), (0.7, 0.1), (1, 0)]))
    ctx.paint()


def bubble(cairo, ctx, size):
    c = size / 2
    r = size * 0.44
    ctx.arc(c, c, r, 0, 2 * math.pi)
    ctx.set_source(_radial(cairo, c, c, r, [(0, 0.12), (0.75, 0.3), (0.93, 0.95), (1, 0.6)]))
    ctx.fill()
    ctx.arc(c - r * 0.38, c - r * 0.38, r * 0.2, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill()


def confetti(cairo, ctx, size):
    w, h = size * 0.38, size * 0.72
    x, y, rad = (size - w) / 2, (size - h) / 2, size * 0.06
    ctx.new_sub_path()
    ctx.arc(x + w - rad, y + rad, rad, -math.pi / 2, 0)
    ctx.arc(x + w - rad, y + h - rad, rad, 0, math.pi / 2)
    ctx.arc(x + rad, y + h - rad, rad, math.pi / 2, math.pi)
    ctx.arc(x + rad, y + rad, rad, math.pi, 3 * math.pi / 2)
    ctx.close_path()
    shade = cairo.LinearGradient(x, 0, x + w, 0)
    shade.add_color_stop_rgba(0, 1, 1, 1, 1)
    shade.add_color_stop_rgba(1, 0.82, 0.82, 0.82, 1)
    ctx.set_source(shade)
    ctx.fill()


# File name -> (drawing, edge in pixels).
TEXTURES = {
    "Particle_Star.png": (star, 48),
    "Particle_Heart.png": (heart, 48),
    "Particle_Glow.png": (glow, 64),
    "Particle_Spark.png": (spark, 32),
    "Particle_Bubble.png": (bubble, 48),
    "Particle_Confetti.png": (confetti, 32),
}


def draw(name, path):
    """Draws one texture to path; returns its (width, height) in pixels."""
    cairo = _cairo()
    paint, size = TEXTURES[name]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GOOD)
    paint(cairo, ctx, size)
    surface.flush()
    surface.write_to_png(path)
    return size, size
