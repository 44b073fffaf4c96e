"""The examination room: tool icons and props, ailments, colour pickers,
the disease note, help cards and the blood pressure check's pieces."""
import math

from .core import (OUTLINE, LW, P, WHITE, hexc, rgb255, lighten, darken, mix, shape, fill, stroke, line, tube,
                   p_circle, p_ellipse, p_rrect, p_rrect_c, p_poly, p_smooth, p_star, p_heart, p_drop,
                   p_capsule, set_col, with_clip, sparkle, shadow, highlight, rgrad, grad, fill_src, text,
                   rotated, seeded, draw_fitted, union_shape, shade_source, centre_on)
from .registry import painter
from . import monsters

# ---------------------------------------------------------------- tool drawings
# Each tool is drawn in its own canonical box of 170 x 150 points (the tray
# button size); draw_tool scales it into any box, so the tray buttons, the
# note sheet and the help cards show the very same objects.

METAL = hexc('d3dce6')


STETH_TUBE = P['blue']


def draw_headset(ctx, cx, cy, s):
    """The stethoscope's ear pieces: a metal U with a round bud on each tip,
    the shape that tells a stethoscope from a worm; its foot is at (cx, cy)."""
    for k in (-1, 1):
        pts = [(cx, cy), (cx + k * 18 * s, cy + 14 * s), (cx + k * 30 * s, cy + 46 * s), (cx + k * 22 * s, cy + 70 * s)]
        tube(ctx, pts, METAL, 6 * s, lw=3.5)
    for k in (-1, 1):
        shape(ctx, lambda k=k: p_circle(ctx, cx + k * 22 * s, cy + 74 * s, 8 * s), P['dark'], lw=3.5, hi=0.5)


def draw_chest_piece(ctx, x, y, r):
    shape(ctx, lambda: p_circle(ctx, x, y, r), METAL, hi=0.6)
    shape(ctx, lambda: p_circle(ctx, x, y, r * 0.62), P['sky'], lw=4, hi=0.5)
    fill(ctx, lambda: p_circle(ctx, x - r * 0.25, y + r * 0.25, r * 0.18), WHITE, 0.9)


def t_stethoscope(ctx):
    draw_headset(ctx, 46, 62, 1.0)
    tube(ctx, [(46, 62), (52, 30), (88, 18), (120, 40), (126, 72)], STETH_TUBE, 9)
    draw_chest_piece(ctx, 126, 96, 30)


BULB = P['red']


def draw_bulb(ctx, x, y, r, k=1.0, collar=True):
    """The squeeze bulb: a round, bright rubber ball with a shine and a metal
    valve on top where the tube goes in; k < 1 is squeezed."""
    shape(ctx, lambda: p_ellipse(ctx, x, y, r * k, r * 1.05), BULB, hi=0.5)
    fill(ctx, lambda: p_ellipse(ctx, x - r * 0.42 * k, y + r * 0.2, r * 0.14, r * 0.34, -15), WHITE, 0.6)
    for j in (-1, 0, 1):
        line(ctx, [(x + j * r * 0.45 * k, y - r * 0.55), (x + j * r * 0.5 * k, y - r * 0.85)],
             darken(BULB, 0.25), 3, 0.8)
    if collar:
        shape(ctx, lambda: p_rrect_c(ctx, x, y + r * 1.05, r * 0.7, r * 0.32, r * 0.1), METAL, lw=3.5, hi=0)


def draw_gauge(ctx, x, y, r):
    shape(ctx, lambda: p_circle(ctx, x, y, r), WHITE, hi=0)
    for a in (200, 150, 90, 30, -20):
        ra = math.radians(a)
        line(ctx, [(x + math.cos(ra) * r * 0.62, y + math.sin(ra) * r * 0.62),
                   (x + math.cos(ra) * r * 0.82, y + math.sin(ra) * r * 0.82)], OUTLINE, 2.5)
    line(ctx, [(x, y), (x + r * 0.5, y + r * 0.45)], P['red'], 4)
    fill(ctx, lambda: p_circle(ctx, x, y, 4), OUTLINE)


def t_cuff(ctx):
    """A blood pressure cuff as a child sees it: wrapped round an arm, a dial
    with its needle and the red ball you squeeze, tubes joining them."""
    arm = hexc('ffcf9e')
    tube(ctx, [(64, 70), (58, 46), (40, 40)], hexc('3b3b4f'), 6)
    tube(ctx, [(96, 70), (108, 52), (124, 50)], hexc('3b3b4f'), 6)
    shape(ctx, lambda: p_capsule(ctx, 18, 104, 128, 112, 20), arm, hi=0.3)
    for k, a in enumerate((-40, 0, 40)):
        ra = math.radians(a)
        shape(ctx, lambda ra=ra: p_circle(ctx, 148 + math.cos(ra) * 16, 114 + math.sin(ra) * 16, 8), arm, lw=4, hi=0)
    shape(ctx, lambda: p_circle(ctx, 146, 114, 17), arm, lw=4.5, hi=0.3)
    shape(ctx, lambda: p_rrect_c(ctx, 80, 108, 70, 62, 16), P['blue'], hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, 102, 108, 18, 62, 6), darken(P['blue'], 0.2), lw=4, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, 68, 108, 30, 30, 7), WHITE, 0.9)
    shape(ctx, lambda: p_heart(ctx, 68, 108, 10), P['red'], lw=3, hi=0.4)
    draw_gauge(ctx, 138, 44, 27)
    draw_bulb(ctx, 30, 34, 21)


PADDLE = hexc('ff6b4a')


def draw_paddle(ctx, x, y, s, tilt, sy=None):
    """One shock paddle, shaped like a little iron: a wide metal plate at the
    bottom (y), a chunky handle on it with a bolt on its side; tilt in degrees."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(math.radians(tilt))
    ctx.scale(s, sy or s)
    shape(ctx, lambda: p_smooth(ctx, [(-30, 20), (-26, 44), (0, 62), (26, 44), (30, 20)], True, 0.6), PADDLE, hi=0.45)
    shape(ctx, lambda: p_rrect_c(ctx, 0, 62, 44, 16, 8), darken(PADDLE, 0.15), lw=3.5, hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, 0, 12, 80, 22, 9), METAL, hi=0.6)
    bolt = [(4, 50), (-7, 34), (0, 34), (-5, 22), (8, 38), (1, 38), (7, 50)]
    shape(ctx, lambda: p_poly(ctx, bolt), P['yellow'], lw=2.5, hi=0)
    ctx.restore()


def t_paddles(ctx):
    # two paddles leaning apart with a big spark between their plates; each
    # cord curls off its own way, so nothing arches over them like a headband
    tube(ctx, [(34, 86), (18, 104), (12, 128)], hexc('3b3b4f'), 5, lw=3.5)
    tube(ctx, [(136, 86), (152, 104), (158, 128)], hexc('3b3b4f'), 5, lw=3.5)
    draw_paddle(ctx, 44, 26, 1.1, 8)
    draw_paddle(ctx, 126, 26, 1.1, -8)
    pts = [(92, 140), (70, 100), (86, 100), (72, 62), (104, 108), (88, 108), (104, 140)]
    shape(ctx, lambda: p_poly(ctx, pts), P['yellow'], lw=4, hi=0)
    sparkle(ctx, 62, 124, 9, P['yellow'])
    sparkle(ctx, 116, 128, 7, P['yellow'])


def t_drip(ctx):
    line(ctx, [(85, 146), (85, 132)], OUTLINE, 5)
    shape(ctx, lambda: p_rrect_c(ctx, 85, 100, 64, 66, 18), lighten(P['glass'], 0.3), hi=0.6)
    fill(ctx, lambda: p_rrect_c(ctx, 85, 88, 54, 36, 14), P['sky'], 0.9)
    shape(ctx, lambda: p_rrect_c(ctx, 85, 56, 20, 20, 6), lighten(P['glass'], 0.3), lw=4, hi=0)
    fill(ctx, lambda: p_drop(ctx, 85, 52, 4, up=True), P['sky'])
    tube(ctx, [(85, 46), (86, 24), (118, 14), (150, 22)], hexc('e8f4ff'), 6)
    fill(ctx, lambda: p_rrect_c(ctx, 85, 124, 40, 8, 3), WHITE, 0.7)
    shape(ctx, lambda: p_rrect_c(ctx, 85, 108, 24, 24, 4), P['red'], lw=3.5, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, 85, 108, 16, 5, 1), WHITE)
    fill(ctx, lambda: p_rrect_c(ctx, 85, 108, 5, 16, 1), WHITE)


def t_thermometer(ctx):
    def body():
        ctx.save()
        ctx.translate(85, 75)
        ctx.rotate(math.radians(-38))
        shape(ctx, lambda: p_rrect_c(ctx, 0, 10, 28, 118, 14), WHITE, hi=0.5)
        fill(ctx, lambda: p_rrect_c(ctx, 0, -6, 10, 70, 5), P['red'])
        for k in range(6):
            line(ctx, [(7, 6 + k * 12), (14, 6 + k * 12)], OUTLINE, 2.5)
        shape(ctx, lambda: p_circle(ctx, 0, -52, 20), P['red'], hi=0.5)
        ctx.restore()
    body()


TWEEZER_GRIP = P['sky']


def draw_tweezers(ctx, cx, top, bottom, s=1.0, gap=1.0):
    """Tweezers standing on their points: two straight arms joined at a round
    top, opening in a narrow V to two fine tips at `bottom` (gap 1 open, 0
    pinched shut), with a bright grip where the fingers press."""
    length = top - bottom
    tip = 13 * s * gap + 2.5 * s
    for k in (-1, 1):
        def arm(k=k):
            p_poly(ctx, [(cx + k * 2 * s, top), (cx + k * 13 * s, top),
                         (cx + k * (tip + 5 * s), bottom + 14 * s), (cx + k * tip, bottom),
                         (cx + k * (tip - 1.5 * s), bottom + 14 * s), (cx + k * 2 * s, top - 30 * s)])
        shape(ctx, arm, METAL, lw=4, hi=0.4)

        def grip(k=k, a=0.3, b=0.62):
            def at(t, off):
                x_in = cx + k * (2 * s + (tip - 1.5 * s - 2 * s) * t)
                x_out = cx + k * (13 * s + (tip + 5 * s - 13 * s) * t)
                return (x_in + (x_out - x_in) * off, top - length * t)
            p_poly(ctx, [at(a, 0.1), at(a, 0.9), at(b, 0.9), at(b, 0.1)])
        shape(ctx, grip, TWEEZER_GRIP, lw=3, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, cx, top - 2 * s, 30 * s, 14 * s, 7 * s), METAL, lw=4, hi=0.5)


def t_tweezers(ctx):
    draw_tweezers(ctx, 72, 144, 22, 1.6)
    # the splinter they are for, just under their tips
    shape(ctx, lambda: p_poly(ctx, [(100, 12), (104, 22), (146, 30), (154, 26), (148, 18)]), P['wood'], lw=3.5, hi=0)


def t_cotton(ctx):
    def stick():
        shape(ctx, lambda: p_rrect_c(ctx, 0, 0, 124, 10, 5), hexc('b8e6ff'), lw=4, hi=0)
        for x in (-62, 62):
            shape(ctx, lambda x=x: p_ellipse(ctx, x, 0, 18, 13), WHITE, lw=4, hi=0)
    ctx.save()
    ctx.translate(85, 90)
    ctx.rotate(math.radians(28))
    stick()
    ctx.restore()
    shape(ctx, lambda: p_smooth(ctx, [(30, 30), (54, 20), (78, 30), (74, 54), (50, 62), (28, 52)], True, 1.0),
          WHITE, hi=0, lw=4.5)


def t_bandaid(ctx, color=None, pattern=0):
    draw_bandaid(ctx, 85, 75, 150, 64, 28, color or hexc('f5c891'), pattern)


def t_eyedrops(ctx):
    shape(ctx, lambda: p_rrect_c(ctx, 52, 58, 52, 80, 14), P['sky'], hi=0.5)
    shape(ctx, lambda: p_rrect_c(ctx, 52, 104, 30, 16, 4), WHITE, lw=4, hi=0)
    shape(ctx, lambda: p_poly(ctx, [(42, 112), (62, 112), (52, 140)]), WHITE, lw=4, hi=0)
    fill(ctx, lambda: p_heart(ctx, 52, 58, 12), WHITE, 0.9)
    # the laser that follows the drops, pointing up
    ctx.save()
    ctx.translate(120, 80)
    ctx.rotate(math.radians(75))
    draw_laser(ctx, -62, 62, 0, 15)
    ctx.restore()


def t_syringe(ctx):
    ctx.save()
    ctx.translate(85, 75)
    ctx.rotate(math.radians(-45))
    draw_syringe(ctx, 0, 0, 1.0, liquid=P['sky'])
    ctx.restore()


def t_medicine(ctx):
    shape(ctx, lambda: p_rrect_c(ctx, 62, 68, 70, 96, 16), hexc('ff9d5c'), hi=0.5)
    shape(ctx, lambda: p_rrect_c(ctx, 62, 122, 54, 20, 6), WHITE, lw=4.5, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, 62, 62, 54, 44, 8), WHITE, lw=3.5, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, 62, 62, 30, 9, 2), P['red'])
    fill(ctx, lambda: p_rrect_c(ctx, 62, 62, 9, 30, 2), P['red'])
    draw_pill(ctx, 128, 42, 42, 20, -30)
    draw_pill(ctx, 136, 92, 34, 17, 40, hexc('6cc7ff'))


def t_plaster(ctx):
    boot = lambda: p_smooth(ctx, [(58, 140), (96, 140), (98, 60), (132, 46), (136, 18), (56, 16), (52, 60)], True, 0.35)
    shape(ctx, boot, WHITE, hi=0.4)
    for k in range(5):
        y = 124 - k * 22
        line(ctx, [(58, y - 6), (95, y + 4)], hexc('cfd6de'), 3.5)
    fill(ctx, lambda: p_rrect_c(ctx, 77, 140, 42, 10, 4), hexc('e8e8e8'))
    shape(ctx, lambda: p_circle(ctx, 36, 36, 22), WHITE, lw=4.5, hi=0)
    stroke(ctx, lambda: p_circle(ctx, 36, 36, 8), hexc('b8c0cc'), 4)
    shape(ctx, lambda: p_rrect_c(ctx, 112, 96, 40, 40, 10), P['rose'], lw=4, hi=0.4)
    fill(ctx, lambda: p_heart(ctx, 112, 96, 11), WHITE)


TOOLS = {
    'stethoscope': t_stethoscope, 'cuff': t_cuff, 'paddles': t_paddles, 'drip': t_drip,
    'thermometer': t_thermometer, 'tweezers': t_tweezers, 'cotton': t_cotton, 'bandaid': t_bandaid,
    'eyedrops': t_eyedrops, 'syringe': t_syringe, 'medicine': t_medicine, 'plaster': t_plaster,
}


def draw_tool(ctx, tool, cx, cy, w, h):
    s = min(w / 170.0, h / 150.0)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    ctx.translate(-85, -75)
    TOOLS[tool](ctx)
    ctx.restore()


@painter('tool_button')
def paint_tool_button(ctx, w, h, name, tool):
    shadow(ctx, w / 2.0, 16, w * 0.4, 12)
    # a tool that reaches its box's edge is drawn a little smaller, never cut
    draw_fitted(ctx, w, h, lambda c: draw_tool(c, tool, w / 2.0, h / 2.0 + 2, w - 6, h - 6), margin=2)


# ---------------------------------------------------------------- shared parts

def draw_bandaid(ctx, cx, cy, w, h, rot, color, pattern=0, pad=hexc('fff6e6')):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(rot))
    body = lambda: p_rrect_c(ctx, 0, 0, w, h, h / 2.0)

    def deco():
        set_col(ctx, color)
        ctx.paint()
        fill_src(ctx, lambda: p_rrect_c(ctx, 0, 0, w, h, h / 2.0),
                 grad(ctx, 0, h / 2, 0, -h / 2, [(0, WHITE, 0.35), (1, WHITE, 0.0)]))
        if pattern:
            draw_pattern(ctx, pattern, w, h, color)
        for i in range(-3, 4):
            for j in (-1, 1):
                if abs(i) > 1:
                    fill(ctx, lambda i=i, j=j: p_circle(ctx, i * w * 0.12, j * h * 0.22, 2.2), darken(color, 0.25), 0.6)
    with_clip(ctx, body, deco)
    stroke(ctx, body, OUTLINE, LW * 0.9)
    pad_path = lambda: p_rrect_c(ctx, 0, 0, w * 0.34, h * 0.62, 8)
    shape(ctx, pad_path, pad, lw=3.5, hi=0, shade=0.3)
    ctx.restore()


PATTERN_COLS = [P['yellow'], WHITE, P['pink'], P['sky'], P['lime'], P['orange']]


def draw_pattern(ctx, n, w, h, base):
    """Twenty cheerful band-aid designs: dots, stripes, stars, hearts..."""
    kind = (n - 1) % 5
    acc = PATTERN_COLS[(n - 1) // 5 % len(PATTERN_COLS)] if n > 5 else (WHITE if n % 2 else P['yellow'])
    if kind == 0:
        for i in range(-5, 6):
            for j in (-1, 0, 1):
                fill(ctx, lambda i=i, j=j: p_circle(ctx, i * 14 + (j % 2) * 7, j * h * 0.3, 4), acc, 0.85)
    elif kind == 1:
        for i in range(-8, 9):
            ctx.new_path()
            x = i * 16
            p_poly(ctx, [(x, -h), (x + 7, -h), (x + 7 + h, h), (x + h, h)])
            set_col(ctx, acc, 0.7)
            ctx.fill()
    elif kind == 2:
        for i, x in enumerate((-0.38, -0.26, 0.26, 0.38)):
            fill(ctx, lambda x=x, i=i: p_star(ctx, x * w, (0.18 if i % 2 else -0.18) * h, h * 0.22, h * 0.09, 5, 90),
                 acc)
    elif kind == 3:
        for i, x in enumerate((-0.38, -0.26, 0.26, 0.38)):
            fill(ctx, lambda x=x, i=i: p_heart(ctx, x * w, (0.18 if i % 2 else -0.15) * h, h * 0.14), acc)
    else:
        for j in (-0.25, 0.0, 0.25):
            line(ctx, [(-w, j * h), (w, j * h)], acc, 4, 0.8)


def draw_pill(ctx, cx, cy, w, h, rot, color=P['rose']):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(rot))
    body = lambda: p_rrect_c(ctx, 0, 0, w, h, h / 2.0)
    with_clip(ctx, body, lambda: (fill(ctx, lambda: p_rrect(ctx, -w, -h, w, 2 * h, 0), color),
                                  fill(ctx, lambda: p_rrect(ctx, 0, -h, w, 2 * h, 0), WHITE),
                                  fill(ctx, lambda: p_ellipse(ctx, -w * 0.2, h * 0.18, w * 0.2, h * 0.14), WHITE, 0.5)))
    stroke(ctx, body, OUTLINE, 4)
    ctx.restore()


def draw_syringe(ctx, cx, cy, s, liquid=None, dot=False, plunger=True):
    """A syringe standing up, needle at the top, centred on (cx, cy); 160 tall at s=1."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    line(ctx, [(0, 40), (0, 80)], OUTLINE, 7)
    line(ctx, [(0, 40), (0, 78)], METAL, 3)
    shape(ctx, lambda: p_rrect_c(ctx, 0, 46, 16, 12, 3), METAL, lw=3.5, hi=0)
    if plunger:
        shape(ctx, lambda: p_rrect_c(ctx, 0, -60, 10, 40, 3), WHITE, lw=3.5, hi=0)
        shape(ctx, lambda: p_rrect_c(ctx, 0, -78, 34, 8, 3), WHITE, lw=3.5, hi=0)
    barrel = lambda: p_rrect_c(ctx, 0, -2, 34, 86, 7)
    if liquid is not None:
        fill(ctx, lambda: p_rrect_c(ctx, 0, 4, 28, 66, 5), liquid, 0.95)
    fill(ctx, barrel, lighten(P['glass'], 0.4), 0.35)
    stroke(ctx, barrel, OUTLINE, 4.5)
    shape(ctx, lambda: p_rrect_c(ctx, 0, -45, 52, 9, 4), WHITE, lw=3.5, hi=0)
    for k in range(5):
        line(ctx, [(-17, 28 - k * 13), (-8, 28 - k * 13)], OUTLINE, 2.5)
    fill(ctx, lambda: p_rrect_c(ctx, 9, 0, 5, 60, 2), WHITE, 0.6)
    if dot:
        shape(ctx, lambda: p_drop(ctx, 0, 82, 5), P['sky'], lw=3, hi=0.6)
    ctx.restore()


# ---------------------------------------------------------------- props

@painter('stethoscope')
def paint_stethoscope(ctx, w, h, name):
    # anchor (0.85, 0.9): the finger holds the chest piece, which the room pins
    # onto the heartbeat marker; the tube hangs down-left to the ear pieces
    cx, cy = 0.85 * w, 0.9 * h
    tube(ctx, [(cx - 10, cy - 24), (150, 120), (104, 96), (70, 108)], STETH_TUBE, 11)
    draw_headset(ctx, 70, 108, 1.25)
    draw_chest_piece(ctx, cx, cy, 17)


@painter('heart_tv')
def paint_heart_tv(ctx, w, h, name):
    line(ctx, [(w / 2 - 40, 12), (w / 2 - 60, 2)], OUTLINE, 8)
    line(ctx, [(w / 2 + 40, 12), (w / 2 + 60, 2)], OUTLINE, 8)
    shape(ctx, lambda: p_rrect_c(ctx, w / 2, h / 2 + 6, w - 10, h - 22, 22), hexc('c8d2de'), hi=0.3)
    screen = lambda: p_rrect_c(ctx, w / 2, h / 2 + 6, w - 40, h - 50, 14)
    fill(ctx, screen, hexc('10303a'))
    with_clip(ctx, screen, lambda: (
        [line(ctx, [(20, y), (w - 20, y)], hexc('1f5a5a'), 1.5) for y in range(30, h, 18)],
        line(ctx, [(20, 60), (120, 60), (132, 96), (144, 30), (156, 76), (168, 60), (w - 20, 60)],
             hexc('3dff9e'), 3.5, 0.45)))
    stroke(ctx, screen, OUTLINE, 4)
    for k, c in enumerate((P['red'], P['yellow'], P['green'])):
        shape(ctx, lambda k=k, c=c: p_circle(ctx, w - 30 - k * 16, 14 + 6, 5), c, lw=2.5, hi=0)


@painter('heart')
def paint_heart(ctx, w, h, name, beat=1):
    s = min(w, h) * (0.46 if beat == 1 else 0.38)
    shape(ctx, lambda: p_heart(ctx, w / 2.0, h / 2.0, s), P['red'], lw=LW * (0.9 if beat == 1 else 0.8), hi=0.5)


@painter('paddles')
def paint_paddles(ctx, w, h, name):
    # anchor (0.15, 0.9): the finger is on the left handle's top; the plates
    # press on the chest at x 44 and 176, where the sparks fly
    for x, k in ((44, 1), (176, -1)):
        tube(ctx, [(x, 132), (x + k * 14, 154), (x + k * 46, 158)], hexc('3b3b4f'), 6, lw=4)
    draw_paddle(ctx, 44, 26, 0.95, 0, 1.55)
    draw_paddle(ctx, 176, 26, 0.95, 0, 1.55)


@painter('spark')
def paint_spark(ctx, w, h, name, big=0):
    def bolt(x0, y0, x1, y1, n, width, col, rnd):
        pts = [(x0, y0)]
        for i in range(1, n):
            t = i / float(n)
            pts.append((x0 + (x1 - x0) * t + rnd.uniform(-10, 10), y0 + (y1 - y0) * t + rnd.uniform(-10, 10)))
        pts.append((x1, y1))
        line(ctx, pts, col, width + 5, 0.5)
        line(ctx, pts, WHITE, width)
    rnd = seeded(name)
    if big:
        fill_src(ctx, lambda: p_ellipse(ctx, 110, 40, 110, 40),
                 rgrad(110, 40, 0, 110, [(0, P['yellow'], 0.7), (1, P['yellow'], 0.0)]))
        for k in range(4):
            bolt(60, 30 + k * 8, 160, 30 + (3 - k) * 8, 6, 3.5, P['yellow'], rnd)
        for x in (44, 176):
            for a in (-140, -90, -40):
                ra = math.radians(a)
                bolt(x, 26, x + math.cos(ra) * 30, 26 + math.sin(ra) * 26, 3, 2.5, hexc('9ee6ff'), rnd)
    else:
        for x in (44, 176):
            sparkle(ctx, x - 26, 30, 9, P['yellow'], 0.9)
            sparkle(ctx, x + 24, 22, 7, WHITE, 0.9)


@painter('glucose_bottle')
def paint_glucose_bottle(ctx, w, h, name, frame):
    cx = w / 2.0
    line(ctx, [(cx, h - 4), (cx, h - 22)], OUTLINE, 6)
    shape(ctx, lambda: p_circle(ctx, cx, h - 8, 6), METAL, lw=3, hi=0)
    bottle = lambda: p_rrect_c(ctx, cx, h - 74, w - 16, 104, 24)
    fill(ctx, bottle, lighten(P['glass'], 0.5))
    level = 70 - frame * 3
    with_clip(ctx, bottle, lambda: (
        fill(ctx, lambda: p_rrect(ctx, 0, h - 126, w, level, 0), hexc('9fe3ff')),
        fill(ctx, lambda: p_rrect(ctx, 0, h - 126 + level - 6, w, 6, 0), lighten(hexc('9fe3ff'), 0.5)),
        [fill(ctx, lambda k=k: p_circle(ctx, cx - 20 + k * 18, h - 110 + ((k * 23 + frame * 11) % 50), 4),
              WHITE, 0.7) for k in range(3)]))
    stroke(ctx, bottle, OUTLINE, LW)
    fill(ctx, lambda: p_rrect_c(ctx, cx - 18, h - 70, 8, 70, 4), WHITE, 0.5)
    shape(ctx, lambda: p_rrect_c(ctx, cx, h - 62, 40, 26, 6), WHITE, lw=3.5, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, cx, h - 62, 20, 6, 1), P['red'])
    fill(ctx, lambda: p_rrect_c(ctx, cx, h - 62, 6, 20, 1), P['red'])
    shape(ctx, lambda: p_rrect_c(ctx, cx, 40, 28, 44, 8), lighten(P['glass'], 0.4), lw=4, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, cx, 28, 20, 10, 3), hexc('9fe3ff'))
    dy = [46, 40, 34, 28, 22, 40][frame]
    fill(ctx, lambda: p_drop(ctx, cx, dy, 4.5), hexc('3aa8e0'))
    line(ctx, [(cx, 18), (cx, 2)], OUTLINE, 9)
    line(ctx, [(cx, 18), (cx, 2)], hexc('e8f4ff'), 4)


# Patient 4's drip tube, in design points while the drip runs: the room puts
# the picture's centre at (120, 262), the bottle's outlet ends at (65, 467)
# and the needle, at (216, 314), takes the tube at its left end (191, 316).
DRIP_TUBE_4 = dict(at=(120, 262), path=[(65, 468), (64, 400), (80, 346), (124, 318), (164, 313), (192, 316)])


@painter('glucose_pipe')
def paint_glucose_pipe(ctx, w, h, name, p=1):
    if p == 4:
        # high on the body, so the tube runs from the bag straight down and
        # across under the arm to the needle
        centre_on(ctx, w, h, *DRIP_TUBE_4['at'])
        tube(ctx, DRIP_TUBE_4['path'], hexc('eaf6ff'), 8)
        return
    # from the bottle's outlet (upper left) down in a loop and up to the needle
    tube(ctx, [(75, h - 2), (78, 60), (112, 18), (160, 36), (193, 92)], hexc('eaf6ff'), 8)


@painter('needle')
def paint_needle(ctx, w, h, name):
    line(ctx, [(w * 0.5, h / 2), (w - 3, h / 2 - 4)], OUTLINE, 6)
    line(ctx, [(w * 0.5, h / 2), (w - 4, h / 2 - 4)], METAL, 2.5)
    for s in (-1, 1):
        shape(ctx, lambda s=s: p_ellipse(ctx, w * 0.36, h / 2 + s * 10, 12, 8), P['sky'], lw=3.5, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, w * 0.36, h / 2, 22, 12, 5), P['sky'], lw=3.5, hi=0.4)
    line(ctx, [(2, h / 2 + 2), (w * 0.26, h / 2)], OUTLINE, 6)
    line(ctx, [(2, h / 2 + 2), (w * 0.26, h / 2)], WHITE, 3)


@painter('small_bandaid')
def paint_small_bandaid(ctx, w, h, name):
    draw_bandaid(ctx, w / 2.0, h / 2.0, w - 8, h - 12, 0, hexc('f5c891'))


@painter('fever_bag')
def paint_fever_bag(ctx, w, h, name):
    body = lambda: p_smooth(ctx, [(14, 44), (40, 18), (100, 10), (160, 18), (186, 44), (170, 76), (100, 84),
                                  (30, 76)], True, 1.0)
    shape(ctx, body, hexc('7fd3ff'), hi=0.45)
    for x, y in ((70, 48), (104, 40), (134, 52)):
        shape(ctx, lambda x=x, y=y: p_rrect_c(ctx, x, y, 18, 18, 4), WHITE, lw=3, hi=0, alpha=0.8)
    shape(ctx, lambda: p_rrect_c(ctx, 100, 90, 54, 22, 8), P['red'], lw=4.5, hi=0.4)
    for k in range(5):
        line(ctx, [(80 + k * 10, 82), (80 + k * 10, 98)], darken(P['red'], 0.3), 2.5)


@painter('fever_stand')
def paint_fever_stand(ctx, w, h, name):
    shape(ctx, lambda: p_rrect_c(ctx, w / 2, h / 2, w - 12, h - 14, 26), hexc('ffe7b3'), hi=0.2)
    stroke(ctx, lambda: p_rrect_c(ctx, w / 2, h / 2, w - 36, h - 38, 16), darken(hexc('ffe7b3'), 0.2), 4)
    shape(ctx, lambda: p_circle(ctx, w / 2, h - 16, 9), METAL, lw=3.5, hi=0)


# Where the room shows the wall thermometer's parts (design points): the
# picture's centre, the red line's top end (a 240-point bar turned a quarter
# clockwise about (655, 585), so it grows from y 705 downwards) and the
# reading's label.
WALL_THERMOMETER = (655, 595)
RED_LINE_TOP = 705
READING_AT = (700, 725)


def _flame(ctx, x, y, s):
    outer = lambda: p_smooth(ctx, [(x, y + 22 * s), (x + 11 * s, y + 4 * s), (x + 9 * s, y - 10 * s), (x, y - 14 * s),
                                   (x - 9 * s, y - 10 * s), (x - 11 * s, y + 4 * s)], True, 0.6)
    shape(ctx, outer, P['orange'], lw=3.5, hi=0)
    fill(ctx, lambda: p_smooth(ctx, [(x, y + 8 * s), (x + 5 * s, y - 4 * s), (x, y - 10 * s), (x - 5 * s, y - 4 * s)],
                               True, 0.6), P['yellow'])


def _snowflake(ctx, x, y, r):
    for k in range(3):
        a = math.radians(90 + k * 60)
        dx, dy = math.cos(a) * r, math.sin(a) * r
        line(ctx, [(x - dx, y - dy), (x + dx, y + dy)], WHITE, 3)


@painter('wall_thermometer')
def paint_wall_thermometer(ctx, w, h, name):
    """A fever gauge hanging on the stand's nail. The room grows the red line from
    the top down, so the column pours out of a cool blue cap at the top and
    runs down a scale that warms from blue to a hot red end, a flame where a
    fever reading stops; the reading shows on a white tag beside the cap."""
    centre_on(ctx, w, h, *WALL_THERMOMETER)
    cx = WALL_THERMOMETER[0]
    top, bottom = RED_LINE_TOP, RED_LINE_TOP - 240
    # hung by a cord from the stand's nail, which the stand draws at (690, 754)
    for x in (cx - 20, cx + 20):
        line(ctx, [(x, top + 30), (690, 752)], OUTLINE, 3.5)
    card = lambda: p_rrect_c(ctx, cx, (top + 34 + bottom - 14) / 2.0, 58, top + 34 - (bottom - 14), 22)
    shape(ctx, card, WHITE, hi=0.2)
    # the scale's warmth: blue at the cap, red from where a fever reading lands
    band = lambda: p_rrect_c(ctx, cx - 18, (top + bottom) / 2.0, 8, top - bottom - 10, 4)
    fill_src(ctx, band, grad(ctx, 0, top, 0, bottom, [(0, P['sky']), (0.3, P['yellow']), (0.45, P['orange']),
                                                    (0.55, P['red']), (1, P['red'])]))
    for k in range(12):
        y = top - 12 - k * 19
        t = k / 11.0
        col = mix(P['blue'], P['red'], min(1.0, t * 1.8))
        line(ctx, [(cx + 11, y), (cx + 16 + (3 if k % 2 == 0 else 0) + k * 0.6, y)], col, 3.5)
    # the glass the red line runs down, ending in a round red tip
    glass = lambda: p_rrect_c(ctx, cx, (top + bottom) / 2.0 + 2, 20, top - bottom + 4, 10)
    shape(ctx, glass, hexc('eef6ff'), lw=3.5, hi=0.5)
    shape(ctx, lambda: p_circle(ctx, cx, bottom + 4, 11), P['red'], lw=3.5, hi=0.5)
    _flame(ctx, cx + 17, bottom + 100, 0.9)
    # the cool cap the column leaves from: its lower edge lies under the line's top end
    shape(ctx, lambda: p_circle(ctx, cx, top + 16, 15), P['blue'], lw=4, hi=0.45)
    _snowflake(ctx, cx, top + 16, 8)
    # the reading's tag, clear of the cap
    rx, ry = READING_AT
    shape(ctx, lambda: p_rrect_c(ctx, rx + 2, ry, 52, 38, 12), WHITE, lw=4, hi=0)


@painter('redline')
def paint_redline(ctx, w, h, name):
    fill(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w, h, h / 2.0), hexc('ef2f3f'))
    fill(ctx, lambda: p_rrect_c(ctx, w / 2.0, h * 0.7, w - 6, h * 0.25, h * 0.12), WHITE, 0.45)


@painter('hand_thermometer')
def paint_hand_thermometer(ctx, w, h, name):
    # a digital thermometer whose tip (lower left) goes in the mouth
    ctx.save()
    ctx.translate(w / 2.0, h / 2.0)
    ctx.rotate(math.radians(33))
    shape(ctx, lambda: p_rrect_c(ctx, 10, 0, 120, 34, 16), hexc('6cc7ff'), hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, 22, 0, 50, 20, 5), hexc('d9ffe6'), lw=3.5, hi=0)
    for k in range(3):
        line(ctx, [(6 + k * 12, -5), (10 + k * 12, 5)], hexc('1f6f4a'), 3)
    shape(ctx, lambda: p_rrect_c(ctx, -58, 0, 30, 12, 6), METAL, lw=4, hi=0)
    ctx.restore()


@painter('syringe')
def paint_syringe(ctx, w, h, name, dot=0):
    draw_syringe(ctx, w / 2.0, h / 2.0, 1.0, liquid=None, dot=bool(dot), plunger=False)


@painter('syringe_liquid')
def paint_syringe_liquid(ctx, w, h, name):
    """White medicine inside the barrel; the room tints it with the chosen colour."""
    fill(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 + 4, 28, 66, 5), WHITE)
    fill(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 + 36, 28, 6, 3), lighten(P['grey'], 0.5))


@painter('syringe_dot')
def paint_syringe_dot(ctx, w, h, name):
    sparkle(ctx, w / 2.0, h / 2.0 + 84 - 6, 7, P['yellow'])


@painter('plunger')
def paint_plunger(ctx, w, h, name):
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 + 6, 12, h - 24, 4), WHITE, lw=3.5, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, 8, w - 6, 10, 4), WHITE, lw=3.5, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h - 8, 26, 10, 4), lighten(P['grey'], 0.3), lw=3.5, hi=0)


EMOJI = ['smile', 'wink', 'star', 'heart', 'cool', 'laugh', 'kiss', 'sun', 'tongue', 'wow',
         'love', 'sleepy', 'party', 'cat', 'flower', 'grin', 'angel', 'rainbow', 'frog', 'bear']
EMOJI_COLS = [P['yellow'], hexc('ffcf5c'), P['gold'], P['rose'], P['sky'], P['lime'], P['pink'], P['orange'],
              P['mint'], P['purple']]


def draw_emoji(ctx, cx, cy, r, n):
    kind = EMOJI[(n - 1) % len(EMOJI)]
    col = EMOJI_COLS[(n - 1) % len(EMOJI_COLS)]
    if kind == 'star':
        shape(ctx, lambda: p_star(ctx, cx, cy, r * 1.05, r * 0.5, 5, 90, 0.25), P['gold'], lw=r * 0.14)
    elif kind == 'heart':
        shape(ctx, lambda: p_heart(ctx, cx, cy, r * 0.95), P['rose'], lw=r * 0.14)
    elif kind == 'sun':
        for i in range(8):
            a = i * math.pi / 4
            line(ctx, [(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8),
                       (cx + math.cos(a) * r * 1.05, cy + math.sin(a) * r * 1.05)], P['orange'], r * 0.16)
        shape(ctx, lambda: p_circle(ctx, cx, cy, r * 0.7), P['yellow'], lw=r * 0.12)
    elif kind == 'flower':
        for i in range(5):
            a = i * 2 * math.pi / 5 + 0.3
            shape(ctx, lambda a=a: p_circle(ctx, cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.55, r * 0.42),
                  P['pink'], lw=r * 0.1, hi=0)
        shape(ctx, lambda: p_circle(ctx, cx, cy, r * 0.38), P['yellow'], lw=r * 0.1, hi=0)
    elif kind == 'rainbow':
        for k, c in enumerate((P['red'], P['orange'], P['yellow'], P['green'], P['blue'])):
            ctx.new_path()
            ctx.arc(cx, cy - r * 0.4, r * (1.0 - k * 0.14), 0, math.pi)
            set_col(ctx, c)
            ctx.set_line_width(r * 0.15)
            ctx.stroke()
    else:
        shape(ctx, lambda: p_circle(ctx, cx, cy, r), col, lw=r * 0.14)
        if kind in ('cat', 'bear', 'frog'):
            for s in (-1, 1):
                if kind == 'cat':
                    shape(ctx, lambda s=s: p_poly(ctx, [(cx + s * r * 0.3, cy + r * 0.85), (cx + s * r * 0.85, cy + r * 0.5),
                                                        (cx + s * r * 0.75, cy + r * 1.1)]), col, lw=r * 0.1, hi=0)
                elif kind == 'bear':
                    shape(ctx, lambda s=s: p_circle(ctx, cx + s * r * 0.72, cy + r * 0.72, r * 0.3), col, lw=r * 0.1, hi=0)
                else:
                    shape(ctx, lambda s=s: p_circle(ctx, cx + s * r * 0.45, cy + r * 0.8, r * 0.3), WHITE, lw=r * 0.1, hi=0)
        ey = cy + r * 0.2
        for s in (-1, 1):
            ex = cx + s * r * 0.36
            if kind in ('wink',) and s > 0 or kind in ('sleepy', 'laugh', 'love'):
                if kind == 'love':
                    fill(ctx, lambda ex=ex: p_heart(ctx, ex, ey, r * 0.2), P['red'])
                else:
                    line(ctx, [(ex - r * 0.16, ey), (ex, ey + (r * 0.1 if kind != 'sleepy' else -r * 0.06)),
                               (ex + r * 0.16, ey)], OUTLINE, r * 0.1, smooth=True)
            elif kind == 'cool':
                fill(ctx, lambda ex=ex: p_rrect_c(ctx, ex, ey, r * 0.42, r * 0.26, r * 0.08), OUTLINE)
            else:
                fill(ctx, lambda ex=ex: p_ellipse(ctx, ex, ey, r * 0.1, r * 0.14), OUTLINE)
        my = cy - r * 0.3
        if kind in ('laugh', 'grin', 'party', 'wow'):
            if kind == 'wow':
                fill(ctx, lambda: p_ellipse(ctx, cx, my, r * 0.16, r * 0.2), OUTLINE)
            else:
                fill(ctx, lambda: p_smooth(ctx, [(cx - r * 0.4, my + r * 0.08), (cx + r * 0.4, my + r * 0.08),
                                                 (cx, my - r * 0.36)], True, 0.9), OUTLINE)
        elif kind == 'kiss':
            fill(ctx, lambda: p_heart(ctx, cx, my, r * 0.14), P['red'])
        elif kind == 'tongue':
            line(ctx, [(cx - r * 0.36, my + r * 0.05), (cx, my - r * 0.15), (cx + r * 0.36, my + r * 0.05)],
                 OUTLINE, r * 0.1, smooth=True)
            fill(ctx, lambda: p_ellipse(ctx, cx + r * 0.1, my - r * 0.22, r * 0.13, r * 0.15), P['rose'])
        else:
            line(ctx, [(cx - r * 0.38, my + r * 0.08), (cx, my - r * 0.2), (cx + r * 0.38, my + r * 0.08)],
                 OUTLINE, r * 0.1, smooth=True)
        if kind == 'party':
            shape(ctx, lambda: p_poly(ctx, [(cx - r * 0.3, cy + r * 0.8), (cx + r * 0.3, cy + r * 0.8),
                                            (cx + r * 0.05, cy + r * 1.35)]), P['purple'], lw=r * 0.1, hi=0)
        if kind == 'angel':
            stroke(ctx, lambda: p_ellipse(ctx, cx, cy + r * 1.05, r * 0.5, r * 0.14), P['gold'], r * 0.14)


@painter('emoji')
def paint_emoji(ctx, w, h, name, n):
    r = min(w, h) / 2.0 - 4
    draw_emoji(ctx, w / 2.0, h / 2.0 - (r * 0.12 if EMOJI[(n - 1) % 20] in ('party', 'angel', 'cat', 'bear', 'frog')
                                         else 0), r * (0.82 if EMOJI[(n - 1) % 20] in ('party', 'angel', 'cat', 'bear', 'frog')
                                                       else 1.0), n)


@painter('medicine')
def paint_medicine(ctx, w, h, name, n):
    if n == 1:
        ctx.save()
        ctx.translate(w / 2, h / 2)
        ctx.rotate(math.radians(-15))
        shape(ctx, lambda: p_rrect_c(ctx, 24, 0, 62, 12, 6), METAL, lw=4, hi=0)
        shape(ctx, lambda: p_ellipse(ctx, -22, 0, 26, 18), METAL, hi=0.3)
        fill(ctx, lambda: p_ellipse(ctx, -22, 2, 18, 11), P['rose'])
        highlight(ctx, -28, 6, 6, 3)
        ctx.restore()
    elif n == 2:
        draw_pill(ctx, w / 2, h / 2, w - 24, 34, 25, hexc('8a6cf0'))
    else:
        cup = lambda: p_poly(ctx, [(w / 2 - 30, h - 14), (w / 2 + 30, h - 14), (w / 2 + 22, 8), (w / 2 - 22, 8)])
        with_clip(ctx, cup, lambda: (fill(ctx, lambda: p_rrect(ctx, 0, 0, w, h - 30, 0), hexc('7be37b')),
                                     fill(ctx, lambda: p_rrect(ctx, 0, h - 24, w, h, 0), WHITE, 0.8)))
        stroke(ctx, cup, OUTLINE, 4.5)
        for k in range(3):
            line(ctx, [(w / 2 + 14, 24 + k * 14), (w / 2 + 22, 24 + k * 14)], OUTLINE, 2.5)


@painter('tweezers')
def paint_tweezers(ctx, w, h, name, holding=0):
    # anchor (0.5, 1): they hang from the finger; the tips are 200 below it
    cx = w / 2.0
    draw_tweezers(ctx, cx, h - 14, 10, 1.4, 0.15 if holding else 1.0)
    if holding:
        ctx.save()
        ctx.translate(cx, 20)
        ctx.rotate(math.radians(60))
        shape(ctx, lambda: p_rrect_c(ctx, 0, 0, 26, 8, 3), P['wood'], lw=3, hi=0)
        ctx.restore()


@painter('cotton')
def paint_cotton(ctx, w, h, name, bloody=0):
    rnd = seeded('cotton')
    pts = []
    for i in range(14):
        a = i * 2 * math.pi / 14
        r = (w / 2 - 8) * (0.85 + 0.15 * rnd.random())
        pts.append((w / 2 + math.cos(a) * r, h / 2 + math.sin(a) * r))
    ball = lambda: p_smooth(ctx, pts, True, 1.0)
    shape(ctx, ball, WHITE, hi=0, shade=0.5)
    if bloody:
        with_clip(ctx, ball, lambda: [fill(ctx, lambda x=x, y=y, r=r: p_ellipse(ctx, x, y, r, r * 0.8), P['blood'], 0.85)
                                      for x, y, r in ((w * 0.45, h * 0.45, 18), (w * 0.62, h * 0.6, 12),
                                                      (w * 0.32, h * 0.62, 9))])
        stroke(ctx, ball, OUTLINE, LW)
    for x, y in ((w * 0.35, h * 0.35), (w * 0.6, h * 0.7), (w * 0.7, h * 0.4)):
        line(ctx, [(x - 6, y), (x, y + 4), (x + 6, y)], hexc('c8d4e0'), 2.5, smooth=True)


@painter('eye_dropper')
def paint_eye_dropper(ctx, w, h, name, frame):
    # anchor (1, 1): the bulb is at the finger (top right); the tip, where the
    # room tests for the eye, is near the lower left corner
    ctx.save()
    tipx, tipy = 15, 22
    ang = math.atan2(h - 24 - tipy, w - 24 - tipx)
    ctx.translate(tipx, tipy)
    ctx.rotate(ang)
    L = math.hypot(w - 24 - tipx, h - 24 - tipy)
    shape(ctx, lambda: p_poly(ctx, [(0, -3), (0, 3), (38, 9), (38, -9)]), lighten(P['glass'], 0.3), lw=4, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, 70, 0, 70, 22, 8), lighten(P['glass'], 0.3), lw=4.5, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, 62, 0, 50, 12, 5), hexc('6cc7ff'), 0.9)
    squeeze = 0.75 if frame == 2 else 1.0
    shape(ctx, lambda: p_ellipse(ctx, L - 16, 0, 30, 22 * squeeze), P['red'], hi=0.45)
    shape(ctx, lambda: p_rrect_c(ctx, 108, 0, 12, 30, 4), darken(P['red'], 0.15), lw=4, hi=0)
    ctx.restore()
    if frame >= 3:
        dy = 0 if frame == 3 else -10
        shape(ctx, lambda: p_drop(ctx, 12, 8 + dy + (6 if frame == 3 else 0), 5), P['sky'], lw=3, hi=0.6)


LASER_BODY = hexc('8a6cf0')


def draw_laser(ctx, x0, x1, y, r):
    """A chunky laser pen from x0 to its nozzle at x1: a purple body with a big
    red button, a silver cone and a red light shining from the point."""
    body = lambda: p_rrect_c(ctx, (x0 + x1) / 2.0 - r, y, x1 - x0 - 2 * r, 2 * r, r)
    shape(ctx, body, LASER_BODY, hi=0.5)
    for k in (0.18, 0.3):
        fill(ctx, lambda k=k: p_rrect_c(ctx, x0 + (x1 - x0) * k, y, r * 0.5, 2 * r - 4, 2), WHITE, 0.55)
    shape(ctx, lambda: p_circle(ctx, x0 + (x1 - x0) * 0.55, y + r * 0.15, r * 0.62), P['red'], lw=3.5, hi=0.6)
    shape(ctx, lambda: p_poly(ctx, [(x1 - 2.2 * r, y - r * 0.95), (x1 - 2.2 * r, y + r * 0.95), (x1 - r * 0.35, y + r * 0.35),
                                    (x1 - r * 0.35, y - r * 0.35)]), METAL, lw=4, hi=0)
    fill_src(ctx, lambda: p_circle(ctx, x1 - r * 0.35, y, r * 0.5),
             rgrad(x1 - r * 0.35, y, 0, r * 0.5, [(0, WHITE), (0.45, P['red']), (1, P['red'], 0)]))


@painter('laser')
def paint_laser(ctx, w, h, name):
    # held by its middle; the room starts the beam 120 points right of the
    # finger, so the glowing point is at the right end
    draw_fitted(ctx, w, h, lambda c: draw_laser(c, 10, w - 3, h / 2.0, 18), margin=1)


@painter('plaster_roll')
def paint_plaster_roll(ctx, w, h, name):
    draw_tool(ctx, 'plaster', w / 2.0, h / 2.0, w, h)


@painter('xray_viewer')
def paint_xray_viewer(ctx, w, h, name):
    """The X-ray magnifier's handle. The room hangs the lens (its own inverting
    sprite) 105 points above the handle's foot, so the handle stays short and
    leaves the plate beside it free to touch."""
    # anchor (0.4, 0): the foot of the handle
    x = 0.4 * w
    shape(ctx, lambda: p_rrect_c(ctx, x, h * 0.42, w * 0.55, h * 0.8, w * 0.25), hexc('5a6480'), hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, x - 4, h - 9, w * 0.85, 16, 6), hexc('ffd43b'), hi=0.4)
    for k in range(3):
        stroke(ctx, lambda k=k: (ctx.move_to(x - w * 0.16, 10 + k * 9), ctx.line_to(x + w * 0.16, 10 + k * 9)),
               darken(hexc('5a6480'), 0.35), 2.5)


@painter('xray_lens')
def paint_xray_lens(ctx, w, h, name):
    """The lens, drawn with the inverting blend: its opaque texels invert what
    they cover and its clear ones leave it be. A light round window shows the
    body inverted; the dark rim stays dark under the blend and frames it; the
    corners are clear, so the lens is round on screen."""
    r = min(w, h) / 2.0
    ctx.arc(w / 2.0, h / 2.0, r - 1, 0, 2 * math.pi)
    ctx.set_source_rgb(*OUTLINE)
    ctx.fill()
    ctx.arc(w / 2.0, h / 2.0, r - 7, 0, 2 * math.pi)
    ctx.set_source_rgb(0.86, 0.95, 1.0)
    ctx.fill()


@painter('plate')
def paint_plate(ctx, w, h, name):
    # a kidney dish; the room flips it, so it is drawn facing right
    dish = lambda: p_smooth(ctx, [(14, h * 0.55), (40, h - 16), (w * 0.5, h - 24), (w - 40, h - 12), (w - 10, h * 0.55),
                                  (w - 36, 14), (w * 0.5, 24), (36, 12)], True, 1.0)
    shape(ctx, dish, METAL, hi=0.3)
    inner = lambda: p_smooth(ctx, [(30, h * 0.55), (48, h - 30), (w * 0.5, h - 36), (w - 48, h - 28), (w - 26, h * 0.55),
                                   (w - 46, 28), (w * 0.5, 36), (44, 26)], True, 1.0)
    fill(ctx, inner, lighten(METAL, 0.45))
    stroke(ctx, inner, darken(METAL, 0.25), 3)


@painter('light_lamp')
def paint_light(ctx, w, h, name):
    fill_src(ctx, lambda: p_circle(ctx, w / 2, h / 2, w / 2), rgrad(w / 2, h / 2, 0, w / 2, [(0, hexc('fff7c2'), 0.9),
                                                                                       (1, hexc('fff7c2'), 0)]))
    shape(ctx, lambda: p_circle(ctx, w / 2, h / 2, w * 0.2), hexc('fff2a8'), hi=0.6)


# ---------------------------------------------------------------- ailments

@painter('wound')
def paint_wound(ctx, w, h, name, n):
    """A grazed, bleeding scrape: a sore pink patch, a few red scratches and a drop."""
    rnd = seeded(name)
    cx, cy = w / 2.0, h / 2.0
    pts = []
    for i in range(12):
        a = i * 2 * math.pi / 12
        r = (0.85 + 0.25 * rnd.random())
        pts.append((cx + math.cos(a) * (w / 2 - 5) * r * 0.92, cy + 2 + math.sin(a) * (h / 2 - 6) * r * 0.82))
    sore = lambda: p_smooth(ctx, pts, True, 1.0)
    fill_src(ctx, sore, rgrad(cx, cy + 2, 2, w / 2, [(0, hexc('ff6b7a'), 0.95), (1, hexc('ffb0b0'), 0.85)]))
    stroke(ctx, sore, hexc('e0485a'), 2.5, 0.8)
    for k in range(n + 1):
        y = cy + 8 - k * 8
        x0 = cx - w * 0.26 + rnd.uniform(-3, 3)
        line(ctx, [(x0, y), (x0 + w * 0.2, y + rnd.uniform(-3, 3)), (x0 + w * 0.48, y + rnd.uniform(-3, 3))],
             P['blood'], 3.5, smooth=True)
    shape(ctx, lambda: p_drop(ctx, cx + 8, cy - h * 0.26, 5, up=True), P['blood'], lw=2.5, hi=0.6)


@painter('splinter')
def paint_splinter(ctx, w, h, name, n):
    angle = [35, -30, 70, -60][(n - 1) % 4]
    ctx.save()
    ctx.translate(w / 2.0, h / 2.0)
    ctx.rotate(math.radians(angle))
    fill(ctx, lambda: p_ellipse(ctx, -10, 0, 12, 9), hexc('ff7a7a'), 0.7)
    shape(ctx, lambda: p_poly(ctx, [(-16, -5), (-16, 5), (17, 4), (21, 0), (17, -4)]), P['wood'], lw=3.5, hi=0)
    line(ctx, [(-12, 0), (12, 0)], darken(P['wood'], 0.3), 1.5)
    ctx.restore()


@painter('fracture')
def paint_fracture(ctx, w, h, name):
    """A broken bone: a white cartoon bone snapped in the middle, with pain
    lines around the break."""
    cy = h / 2.0 + 2
    for k in (-1, 1):
        def half(k=k):
            end = w / 2.0 + k * 25
            ctx.new_sub_path()
            ctx.arc(end, cy + 7, 8, 0, 2 * math.pi)
            ctx.new_sub_path()
            ctx.arc(end, cy - 7, 8, 0, 2 * math.pi)
            mid = w / 2.0 + k * 4
            p_poly(ctx, [(end, cy - 7), (end, cy + 7), (mid, cy + 7), (mid - k * 4, cy + 2), (mid + k * 2, cy - 2),
                         (mid - k * 2, cy - 7)])
        ctx.save()
        ctx.translate(w / 2.0, cy)
        ctx.rotate(math.radians(k * 10))
        ctx.translate(-w / 2.0, -cy)
        union_shape(ctx, half, WHITE, lw=3.5, shade=0.4)
        ctx.restore()
    for a in (60, 90, 120, 240, 270, 300):
        ra = math.radians(a)
        line(ctx, [(w / 2 + math.cos(ra) * 14, cy + math.sin(ra) * 14),
                   (w / 2 + math.cos(ra) * 24, cy + math.sin(ra) * 22)], P['red'], 3.5)


@painter('eye_spot')
def paint_eye_spot(ctx, w, h, name, n):
    r = w / 2.0 - 1
    fill_src(ctx, lambda: p_circle(ctx, w / 2, h / 2, r),
             rgrad(w / 2, h / 2, 0, r, [(0, hexc('d81e34'), 1.0), (0.55, hexc('ff3a4e'), 0.8), (1, hexc('ff4a5a'), 0)]))
    rnd = seeded(name)
    for k in range(3 if n == 1 else 4):
        a = rnd.uniform(0, 2 * math.pi)
        line(ctx, [(w / 2, h / 2), (w / 2 + math.cos(a) * r * 0.7, h / 2 + math.sin(a) * r * 0.7)], hexc('b0102a'), 1.8)
    fill(ctx, lambda: p_circle(ctx, w / 2, h / 2, 3.5), hexc('7a0a1e'))


@painter('target')
def paint_target(ctx, w, h, name):
    cx, cy = w / 2.0, h / 2.0
    for k, (r, c) in enumerate(((w / 2 - 3, P['red']), (w / 2 - 13, WHITE), (w / 2 - 23, P['red']))):
        shape(ctx, lambda r=r: p_circle(ctx, cx, cy, r), c, lw=3.5 if k == 0 else 0, hi=0, shade=0.3)
    sparkle(ctx, cx, cy, 10, P['yellow'])


# ---------------------------------------------------------------- pickers

PLASTER_COLS = {1: (245, 168, 51), 2: (62, 224, 38), 3: (222, 41, 37), 4: (245, 235, 51), 5: (222, 37, 146),
                6: (170, 221, 36), 7: (254, 126, 41), 8: (40, 187, 228), 9: (38, 223, 207), 10: (181, 39, 217),
                11: (213, 205, 29), 12: (146, 146, 146), 13: (233, 149, 43), 14: (43, 132, 253), 15: (75, 220, 159),
                16: (227, 147, 40), 17: (242, 42, 122), 18: (227, 46, 42), 19: (230, 229, 58), 20: (225, 54, 136)}
INJECTION_COLS = {1: (240, 85, 55), 2: (240, 220, 55), 3: (121, 55, 240), 4: (55, 240, 116), 5: (240, 153, 55),
                  6: (40, 220, 255), 7: (240, 55, 176), 8: (255, 40, 59), 9: (255, 128, 40), 10: (78, 217, 142),
                  11: (111, 70, 69), 12: (252, 93, 0), 13: (184, 45, 0), 14: (255, 194, 38), 15: (61, 199, 55)}
BANDAID_COLS = [hexc('f5c891'), hexc('ff8cc6'), hexc('6cc7ff'), hexc('a6e22e'), hexc('ffd43b'), hexc('b38cff'),
                hexc('ff9f2e'), hexc('5cd6c0'), hexc('ff6b6b'), hexc('7b9cff')]


def bandaid_style(n):
    """Band-aid n (1..20): a base colour and a pattern number."""
    return BANDAID_COLS[(n - 1) % 10 if n > 0 else 0] if n > 0 else BANDAID_COLS[0], (n if n > 0 else 0)


@painter('bandaid')
def paint_bandaid(ctx, w, h, name, n):
    if n == 0:
        draw_bandaid(ctx, w / 2.0, h / 2.0, w - 8, h - 8, 0, hexc('f5c891'))
    else:
        col, pat = bandaid_style(n)
        draw_bandaid(ctx, w / 2.0, h / 2.0, w - 8, h - 8, 0, col, pat)


def tile(ctx, w, h, color=hexc('fffaf0')):
    t = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 10, h - 10, 26)
    shape(ctx, t, color, hi=0, shade=0.4)
    return t


@painter('bandaid_thumb')
def paint_bandaid_thumb(ctx, w, h, name, n):
    tile(ctx, w, h)
    col, pat = bandaid_style(n)
    draw_bandaid(ctx, w / 2.0, h / 2.0, w * 0.86, h * 0.36, 35, col, pat)


@painter('plaster_thumb')
def paint_plaster_thumb(ctx, w, h, name, n):
    tile(ctx, w, h)
    col = rgb255(*PLASTER_COLS[n])
    cast = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w * 0.5, h * 0.66, w * 0.22)
    shape(ctx, cast, col, hi=0.45)
    for k in range(4):
        y = h * 0.28 + k * h * 0.14
        line(ctx, [(w * 0.27, y - 6), (w * 0.73, y + 6)], darken(col, 0.2), 4)
    draw_emoji(ctx, w / 2.0, h / 2.0, w * 0.14, n)


@painter('injection_thumb')
def paint_injection_thumb(ctx, w, h, name, n):
    tile(ctx, w, h)
    col = rgb255(*INJECTION_COLS[n])
    draw_syringe(ctx, w / 2.0, h / 2.0 + 10, (h - 40) / 180.0, liquid=col)
    draw_emoji(ctx, w / 2.0, 34, 18, n)


@painter('picker_bg')
def paint_picker_bg(ctx, w, h, name):
    ctx.set_source_rgba(0.12, 0.06, 0.2, 0.55)
    ctx.paint()
    board = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 - 10, w - 12, h - 62, 40)
    shape(ctx, board, hexc('ffe6f2'), hi=0, shade=0.5)
    stroke(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 - 10, w - 40, h - 90, 30), hexc('ffb3d9'), 6)
    for x, y in ((60, h - 70), (w - 60, h - 70), (60, 40), (w - 60, 40)):
        sparkle(ctx, x, y, 14, P['yellow'])


# ---------------------------------------------------------------- note

NOTE_ROWS = (755, 625, 485, 380, 255, 130)
NOTE_LEFT = ('stethoscope', 'cuff', 'thermometer', 'paddles', 'tweezers', 'drip')
NOTE_RIGHT = ('bandaid', 'syringe', 'cotton', 'eyedrops', 'plaster', 'medicine')


@painter('note_button')
def paint_note_button(ctx, w, h, name):
    board = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 - 6, w - 14, h - 24, 14)
    shape(ctx, board, P['wood'], hi=0.2)
    fill(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 - 10, w - 34, h - 44, 6), WHITE)
    stroke(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 - 10, w - 34, h - 44, 6), OUTLINE, 3)
    for k in range(4):
        y = h / 2.0 + 12 - k * 18
        shape(ctx, lambda y=y: p_rrect_c(ctx, w * 0.32, y, 12, 12, 3), WHITE, lw=2.5, hi=0)
        line(ctx, [(w * 0.44, y), (w * 0.74, y)], hexc('a8b4c4'), 4)
    line(ctx, [(w * 0.27, h / 2.0 + 14), (w * 0.32, h / 2.0 + 8), (w * 0.4, h / 2.0 + 20)], P['green'], 4)
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h - 16, 46, 20, 8), METAL, lw=4, hi=0.4)


NOTE_COLUMNS = (325, 580)  # where the room puts the marks; each row's tool sits to its left
NOTE_CLOSE = (720, 512)    # the close button, on the sheet's right edge
NOTE_BOX = 78              # printed box round each 60-point mark
NOTE_PAPER = (628, 868)    # the paper; the picture is wider, for the close button's ear
NOTE_EAR = 46


def note_row_lines(top, bottom):
    """The printed lines between the rows: halfway from one row to the next,
    so every row has its own band however far apart the rows are."""
    rows = list(NOTE_ROWS)
    ys = [top] + [(a + b) / 2.0 for a, b in zip(rows, rows[1:])] + [bottom]
    return ys


@painter('note_sheet')
def paint_note_sheet(ctx, w, h, name):
    # Placed at the window centre; drawn in design points, so the rows, boxes
    # and the close button's seat line up with where the room puts them.
    ox, oy = 384 - w / 2.0, 512 - h / 2.0
    ctx.translate(-ox, -oy)
    pw, ph = NOTE_PAPER
    left, right = 384 - pw / 2.0, 384 + pw / 2.0
    paper = lambda: p_rrect_c(ctx, 384, 512, pw, ph, 34)
    # the close button sits on a round ear of the paper, so it belongs to the
    # sheet instead of hanging off its edge
    cx, cy = NOTE_CLOSE
    ear = lambda: p_circle(ctx, cx, cy, NOTE_EAR)
    sheet = lambda: (paper(), ear())
    stroke(ctx, paper, OUTLINE, 2 * LW)
    stroke(ctx, ear, OUTLINE, 2 * LW)
    ctx.new_path()
    paper()
    ctx.set_source(shade_source(ctx, hexc('fffdf4'), 0.25))
    ctx.new_path()
    sheet()
    ctx.fill()
    lines = note_row_lines(NOTE_ROWS[0] + 68, NOTE_ROWS[-1] - 50)
    for y in lines[1:-1]:
        line(ctx, [(left + 30, y), (right - 30, y)], hexc('cfe3ff'), 3)
    line(ctx, [(left + 30, lines[0]), (right - 30, lines[0])], hexc('cfe3ff'), 3)
    mid = (NOTE_COLUMNS[0] + NOTE_COLUMNS[1]) / 2.0 - 55
    line(ctx, [(mid, lines[-1] + 10), (mid, lines[0] - 10)], hexc('ffd0d8'), 4)
    fill(ctx, lambda: p_circle(ctx, cx, cy, NOTE_EAR - 5), hexc('ffd0d8'), 0.9)
    shape(ctx, lambda: p_rrect_c(ctx, 384, 512 + ph / 2.0 - 20, 170, 40, 12), METAL, lw=4, hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, 384, 880, 64, 52, 10), P['red'], lw=4, hi=0.4)
    fill(ctx, lambda: p_rrect_c(ctx, 384, 880, 40, 12, 2), WHITE)
    fill(ctx, lambda: p_rrect_c(ctx, 384, 880, 12, 40, 2), WHITE)
    for k, y in enumerate(NOTE_ROWS):
        # each row's band decides how tall its tool may be drawn
        band = min(lines[k] - y, y - lines[k + 1]) * 2 - 14
        for tool, x in ((NOTE_LEFT[k], NOTE_COLUMNS[0]), (NOTE_RIGHT[k], NOTE_COLUMNS[1])):
            draw_tool(ctx, tool, x - 112, y, 130, min(100, band))
            box = lambda x=x, y=y: p_rrect_c(ctx, x, y - 3, NOTE_BOX, NOTE_BOX, 16)  # the mark's box sits 3 low
            fill(ctx, box, hexc('eef6ff'))
            stroke(ctx, box, hexc('9fc3ea'), 3.5)


# ---------------------------------------------------------------- help cards

HELP = {
    'blank': None,
    'bandaid': ('bandaid', 'wound'), 'cotton': ('cotton', 'wound'), 'crack': ('tweezers', 'splinter'),
    'eyedrop': ('eyedrops', 'eye'), 'laser': ('laser', 'spots'),
}


def _mini_target(ctx, kind, cx, cy, s):
    if kind == 'wound':
        fill(ctx, lambda: p_ellipse(ctx, cx, cy, 26 * s, 18 * s), hexc('ff9a9a'))
        for k in range(3):
            line(ctx, [(cx - 16 * s, cy - 6 * s + k * 6 * s), (cx + 16 * s, cy - 4 * s + k * 6 * s)], P['blood'], 4 * s)
    elif kind == 'splinter':
        shape(ctx, lambda: p_poly(ctx, [(cx - 22 * s, cy - 6 * s), (cx - 20 * s, cy + 2 * s), (cx + 24 * s, cy + 6 * s),
                                        (cx + 22 * s, cy - 2 * s)]), P['wood'], lw=3.5, hi=0)
    elif kind in ('eye', 'spots'):
        draw_eyeball_simple(ctx, cx, cy, 24 * s)
        if kind == 'spots':
            for a in (30, 150, 270):
                ra = math.radians(a)
                fill(ctx, lambda ra=ra: p_circle(ctx, cx + math.cos(ra) * 30 * s, cy + math.sin(ra) * 30 * s, 8 * s),
                     P['red'], 0.8)


def draw_eyeball_simple(ctx, cx, cy, r):
    shape(ctx, lambda: p_circle(ctx, cx, cy, r), WHITE, lw=4, hi=0, shade=0.3)
    fill(ctx, lambda: p_circle(ctx, cx, cy, r * 0.5), hexc('5a3fc0'))
    fill(ctx, lambda: p_circle(ctx, cx, cy, r * 0.25), hexc('1d1230'))
    fill(ctx, lambda: p_circle(ctx, cx - r * 0.15, cy + r * 0.18, r * 0.12), WHITE)


@painter('help_card')
def paint_help_card(ctx, w, h, name, kind):
    card = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 12, h - 12, 24)
    shape(ctx, card, hexc('fff4c2'), hi=0, shade=0.3)
    stroke(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 30, h - 30, 16), hexc('ffc94a'), 4)
    pair = HELP[kind]
    if pair is None:
        return
    tool, target = pair
    _mini_target(ctx, target, w / 2.0, 48, 1.0)
    if tool == 'laser':
        paint_laser_mini(ctx, w / 2.0, h - 54)
    else:
        draw_tool(ctx, tool, w / 2.0, h - 56, 110, 88)
    pts = [(w / 2.0, h - 104), (w / 2.0, 88)]
    line(ctx, pts, OUTLINE, 12)
    line(ctx, pts, P['orange'], 6)
    shape(ctx, lambda: p_poly(ctx, [(w / 2.0 - 16, 96), (w / 2.0 + 16, 96), (w / 2.0, 78)]), P['orange'], lw=3.5, hi=0)


def paint_laser_mini(ctx, cx, cy):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-60))
    draw_laser(ctx, -40, 40, 0, 10)
    ctx.restore()


# ---------------------------------------------------------------- blood pressure check

@painter('bp_pad')
def paint_bp_pad(ctx, w, h, name):
    cuff = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 12, h - 12, 30)
    shape(ctx, cuff, P['blue'], hi=0.35)
    shape(ctx, lambda: p_rrect_c(ctx, w * 0.62, h / 2.0, w * 0.3, h - 12, 14), darken(P['blue'], 0.18), lw=4, hi=0)
    for k in range(5):
        y = 26 + k * (h - 52) / 4.0
        line(ctx, [(w * 0.5, y), (w * 0.74, y)], lighten(P['blue'], 0.3), 3, 0.7)
    fill(ctx, lambda: p_rrect_c(ctx, w * 0.25, h / 2.0, 44, 44, 8), WHITE, 0.85)
    shape(ctx, lambda: p_heart(ctx, w * 0.25, h / 2.0, 15), P['red'], lw=3.5, hi=0.4)


DIAL_START = 218.0  # where the needle points at rotation 0 (degrees, counter-clockwise from +x)


@painter('bp_meter')
def paint_bp_meter(ctx, w, h, name):
    # The needle's pivot is at (190, 400), 110 points above this picture's
    # centre, so the dial is centred there; the reading window sits below it.
    # The gauge stands on a pole whose foot takes the pump's hose, which comes
    # in at (188, 116) (the tube picture's left end).
    cx, cy = w / 2.0, h / 2.0 + 110
    R = 134
    foot = 116 - (290 - h / 2.0)
    shape(ctx, lambda: p_rrect_c(ctx, cx, (foot + cy) / 2.0, 26, cy - foot, 10), hexc('8fa0bd'), hi=0.3)
    shape(ctx, lambda: p_rrect_c(ctx, cx, foot - 6, 110, 34, 14), hexc('5a6480'), hi=0.35)
    for s_ in (-1, 1):
        shape(ctx, lambda s_=s_: p_circle(ctx, cx + s_ * 40, foot - 26, 12), P['dark'], lw=4, hi=0.4)
    shape(ctx, lambda: p_circle(ctx, cx, cy, R + 10), hexc('5a6480'), hi=0.35)
    shape(ctx, lambda: p_circle(ctx, cx, cy, R - 4), WHITE, lw=4, hi=0, shade=0.2)
    zones = ((0, 120, P['green']), (120, 240, P['yellow']), (240, 360, P['red']))
    for a0, a1, c in zones:
        ctx.new_path()
        ctx.arc_negative(cx, cy, R - 20, math.radians(DIAL_START - a0), math.radians(DIAL_START - a1))
        set_col(ctx, c, 0.8)
        ctx.set_line_width(14)
        ctx.stroke()
    for v in range(0, 360, 15):
        a = math.radians(DIAL_START - v)
        r0 = R - 34 if v % 45 == 0 else R - 28
        line(ctx, [(cx + math.cos(a) * r0, cy + math.sin(a) * r0),
                   (cx + math.cos(a) * (R - 14), cy + math.sin(a) * (R - 14))], OUTLINE, 4 if v % 45 == 0 else 2.5)
    for v in range(0, 360, 45):
        a = math.radians(DIAL_START - v)
        text(ctx, str(v), cx + math.cos(a) * (R - 54), cy + math.sin(a) * (R - 54), 20, OUTLINE, outline=None)
    # The reading window, centred on the live label (190, 320): room for the
    # widest reading, "409.9" (about 125 x 51 points in the read-out font at 70).
    shape(ctx, lambda: p_rrect_c(ctx, cx, cy - 80, 184, 86, 20), P['dark'], lw=4, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, cx, cy - 80, 166, 70, 13), hexc('e9fff0'), lw=3, hi=0)
    fill(ctx, lambda: p_circle(ctx, cx, cy, 12), OUTLINE)


@painter('bp_needle')
def paint_bp_needle(ctx, w, h, name):
    px, py = 0.83 * w, 0.73 * h
    tip = (6, 6)
    a = math.atan2(tip[1] - py, tip[0] - px)
    nx, ny = -math.sin(a), math.cos(a)
    pts = [(tip[0], tip[1]), (px + nx * 7, py + ny * 7), (px - nx * 7, py - ny * 7)]
    shape(ctx, lambda: p_poly(ctx, pts), P['red'], lw=3.5, hi=0)
    shape(ctx, lambda: p_circle(ctx, px, py, 12), P['dark'], lw=3.5, hi=0.5)


@painter('bp_tube')
def paint_bp_tube(ctx, w, h, name):
    # from the gauge's foot (left) along the floor to the pump (x 423 here)
    tube(ctx, [(-4, 60), (60, 30), (200, 22), (330, 30), (400, 60), (423, h + 4)], hexc('3b3b4f'), 16)


@painter('bp_pump')
def paint_bp_pump(ctx, w, h, name, pressed=0):
    # the tube comes in at the top centre; squeezed, the bulb is narrower
    cx = w / 2.0
    k = 0.82 if pressed else 1.0
    line(ctx, [(cx, h - 4), (cx, h - 40)], OUTLINE, 18)
    line(ctx, [(cx, h - 4), (cx, h - 40)], hexc('3b3b4f'), 11)
    draw_bulb(ctx, cx, 106, 78, k, collar=False)
    shape(ctx, lambda: p_rrect_c(ctx, cx, h - 44, 40, 22, 6), METAL, lw=4, hi=0)
    if pressed:
        for s in (-1, 1):
            line(ctx, [(cx + s * 78 * k + s * 6, 126), (cx + s * 78 * k + s * 18, 134)], OUTLINE, 4)
            line(ctx, [(cx + s * 78 * k + s * 6, 102), (cx + s * 78 * k + s * 18, 96)], OUTLINE, 4)
    shape(ctx, lambda: p_rrect_c(ctx, cx, 18, 30, 14, 5), METAL, lw=3.5, hi=0)
