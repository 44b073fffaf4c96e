"""The dentist's chair: the patients' close-up faces, the mouth (teeth,
gums, tongue, water), stains and germs, the ten dental tools, the tray,
the X-ray arm, the replacement-tooth chooser and the hint cards."""
import math

from .core import (OUTLINE, LW, P, WHITE, hexc, lighten, darken, mix, shape, fill, stroke, line, tube,
                   p_circle, p_ellipse, p_rrect, p_rrect_c, p_poly, p_smooth, p_star, p_heart, p_drop, p_capsule,
                   set_col, with_clip, sparkle, shadow, highlight, rgrad, grad, fill_src, text, centre_on, seeded)
from .registry import painter
from . import patients
from .monsters import MON, draw_eyeball, draw_crest
from . import exam
from .bleed import extent, phase

# Tooth layout of the mouth (design points) and the picture size of each tooth.
UPPER = [(273, 484), (291, 493), (316, 500), (348, 506), (385, 505), (421, 505), (454, 501), (478, 491), (497, 482)]
LOWER = [(273, 436), (291, 425), (316, 419), (348, 411), (385, 410), (421, 412), (454, 418), (478, 427), (497, 436)]
TOOTH_SIZE = {1: (26, 34), 2: (28, 38), 3: (34, 44), 4: (40, 52), 5: (42, 54), 6: (40, 52), 7: (34, 44), 8: (28, 38),
              9: (26, 34)}
MOUTH = (383, 458)
OPENING = (140, 80)  # radii of the mouth opening inside the lips

# Close-up eye layout per patient (design points): where the chair puts the
# eyes is the patient table's; the eye's radius is the art's.
EYE_RADIUS = {1: 62, 2: 58, 3: 62, 4: 58}
DENT = {}
for _p, _r in EYE_RADIUS.items():
    _d = patients.dentist(_p)
    DENT[_p] = dict(eyes=(patients.pt(_d['eyeballLeftAt']), patients.pt(_d['eyeballRightAt'])),
                    open_pt=patients.pt(_d['openEyeAt']), red=(patients.pt(_d['redPatchLeftAt']),
                                                               patients.pt(_d['redPatchRightAt'])),
                    blink_pt=patients.pt(_d['blinkAt']), r=_r)

# ---------------------------------------------------------------- heads

HEAD = {1: (384, 590, 330, 300), 2: (384, 590, 300, 305), 3: (384, 585, 330, 295), 4: (384, 590, 352, 290)}


def draw_closeup(ctx, p):
    m = MON[p]
    skin = m['skin']
    cx, cy, rx, ry = HEAD[p]
    if p == 1:
        for s in (-1, 1):
            bx = cx + s * 150
            pts = [(bx - s * 60, cy + ry - 50), (bx + s * 50, cy + ry - 40), (bx + s * 70, cy + ry + 90)]
            shape(ctx, lambda pts=pts: p_smooth(ctx, pts, True, 0.55), m['accent'], hi=0.4)
    if p == 2:
        for s in (-1, 1):
            ex, ey = cx + s * 150, cy + ry + 80
            shape(ctx, lambda ex=ex, ey=ey: p_ellipse(ctx, ex, ey, 70, 170, -s * 14), skin, hi=0.25)
            fill(ctx, lambda ex=ex, ey=ey: p_ellipse(ctx, ex + s * 4, ey + 10, 36, 125, -s * 14), m['accent'])
    if p == 4:
        line(ctx, [(cx, cy + ry - 10), (cx + 20, cy + ry + 60), (cx + 50, cy + ry + 100)], OUTLINE, 22, smooth=True)
        line(ctx, [(cx, cy + ry - 10), (cx + 20, cy + ry + 60), (cx + 50, cy + ry + 100)], darken(skin, 0.1), 12,
             smooth=True)
        shape(ctx, lambda: p_circle(ctx, cx + 54, cy + ry + 104, 30), m['accent'], hi=0.5)
    # side ears / cheeks bumps
    for s in (-1, 1):
        shape(ctx, lambda s=s: p_ellipse(ctx, cx + s * (rx - 10), cy - 20, 60, 80), darken(skin, 0.04), hi=0)
    shape(ctx, lambda: p_ellipse(ctx, cx, cy, rx, ry), skin, hi=0.25)
    if p == 4:
        for fx, fy, fr in ((-0.7, 0.45, 26), (0.72, 0.5, 20), (-0.35, 0.8, 16), (0.5, -0.55, 22), (-0.75, -0.3, 14)):
            fill(ctx, lambda fx=fx, fy=fy, fr=fr: p_circle(ctx, cx + rx * fx, cy + ry * fy, fr), darken(skin, 0.14), 0.85)
    if p == 3:
        for fx, fy in ((-0.62, -0.12), (-0.55, -0.2), (-0.68, -0.24), (0.62, -0.12), (0.55, -0.2), (0.68, -0.24)):
            fill(ctx, lambda fx=fx, fy=fy: p_circle(ctx, cx + rx * fx, cy + ry * fy, 8), darken(skin, 0.25), 0.8)
    for s in (-1, 1):
        fill(ctx, lambda s=s: p_ellipse(ctx, MOUTH[0] + s * 215, 520, 50, 30), P['blush'], 0.55)
    # brows
    d = DENT[p]
    for side in (0, 1):
        ex, ey = d['eyes'][side]
        s = -1 if side == 0 else 1
        line(ctx, [(ex - s * 50, ey + d['r'] + 28), (ex, ey + d['r'] + 44), (ex + s * 50, ey + d['r'] + 30)],
             OUTLINE, 12, smooth=True)
    # nose
    shape(ctx, lambda: p_ellipse(ctx, 384, 572, 30, 20), darken(skin, 0.18), hi=0.5)
    # the open mouth: dark inside, the lips and gums come with the teeth frame
    mx, my = MOUTH
    fill_src(ctx, lambda: p_ellipse(ctx, mx, my, OPENING[0] + 6, OPENING[1] + 6),
             rgrad(mx, my + 10, 10, OPENING[0], [(0, hexc('3a0a1e')), (1, hexc('8a2044'))]))


@painter('closeup')
def paint_closeup(ctx, w, h, name, p):
    draw_closeup(ctx, p)


@painter('closeup_hair')
def paint_closeup_hair(ctx, w, h, name, p=3):
    # placed at (384, 485) and 768 x 970 big, so design points land as they
    # are; the crest is the one patient 3 wears everywhere, scaled to the
    # close-up's head and kept short enough to end inside the picture
    cx, cy, rx, ry = HEAD[p]
    s = rx / float(MON[p]['head'][2])
    top = cy + ry
    tallest = max(80 * math.sin(math.radians(90 - rot)) for rot in (22, 8, -6, -20))
    sh = min(s, (h - 12 - (top - 24 * s)) / tallest)
    draw_crest(ctx, cx, top, ry, s, MON[p]['accent'], sh)


def _eye_local(p, side, w, h):
    d = DENT[p]
    ox, oy = d['open_pt']
    ex, ey = d['eyes'][side]
    return w / 2.0 + ex - ox, h / 2.0 + ey - oy


@painter('dent_open_eyes')
def paint_dent_open_eyes(ctx, w, h, name, p):
    r = DENT[p]['r']
    for side in (0, 1):
        x, y = _eye_local(p, side, w, h)
        shape(ctx, lambda x=x, y=y: p_ellipse(ctx, x, y, r, r * 1.08), WHITE, shade=0.3, hi=0)


@painter('dent_eyeball')
def paint_dent_eyeball(ctx, w, h, name, p):
    m = MON[p]
    cx, cy, r = w / 2.0, h / 2.0, w / 2.0 - 2
    fill_src(ctx, lambda: p_circle(ctx, cx, cy, r), rgrad(cx, cy + r * 0.3, 0, r, [(0, lighten(m['iris'], 0.4)),
                                                                                (1, m['iris'])]))
    stroke(ctx, lambda: p_circle(ctx, cx, cy, r - 1), darken(m['iris'], 0.4), 3)
    fill(ctx, lambda: p_circle(ctx, cx, cy, r * 0.5), hexc('1d1230'))
    fill(ctx, lambda: p_circle(ctx, cx - r * 0.3, cy + r * 0.32, r * 0.22), WHITE)
    fill(ctx, lambda: p_circle(ctx, cx + r * 0.28, cy - r * 0.26, r * 0.1), WHITE)


@painter('dent_red')
def paint_dent_red(ctx, w, h, name):
    fill_src(ctx, lambda: p_ellipse(ctx, w / 2, h / 2, w / 2 - 1, h / 2 - 1),
             rgrad(w / 2, h / 2, 0, w / 2, [(0, hexc('ff3048'), 0.7), (0.7, hexc('ff5060'), 0.45), (1, hexc('ff5060'), 0)]))
    rnd = seeded(name)
    for k in range(6):
        a = k * math.pi / 3 + rnd.uniform(-0.3, 0.3)
        pts = [(w / 2, h / 2), (w / 2 + math.cos(a) * w * 0.2, h / 2 + math.sin(a) * h * 0.2 + rnd.uniform(-3, 3)),
               (w / 2 + math.cos(a) * w * 0.42, h / 2 + math.sin(a) * h * 0.4)]
        line(ctx, pts, hexc('c8102e'), 2, 0.9, smooth=True)


@painter('dent_lids')
def paint_dent_lids(ctx, w, h, name, p, frame):
    """Lashes (0), half shut (1), shut (2) and crying (10, 11) over the open eyes."""
    m = MON[p]
    r = DENT[p]['r']
    lid = darken(m['skin'], 0.06)
    bx, by = DENT[p]['blink_pt']
    ox, oy = DENT[p]['open_pt']
    for side in (0, 1):
        x, y = _eye_local(p, side, w, h)
        x += ox - bx
        y += oy - by
        s = -1 if side == 0 else 1
        rr = r + 3
        if frame == 0:
            ctx.new_path()
            ctx.save()
            ctx.translate(x, y)
            ctx.scale(1, 1.08)
            ctx.arc(0, 0, rr, math.radians(20), math.radians(160))
            ctx.restore()
            set_col(ctx, OUTLINE)
            ctx.set_line_width(7)
            ctx.stroke()
            for a in ((120, 95, 70) if p not in (3,) else (135, 112, 90, 68, 45)):
                aa = math.radians(a + s * 8)
                line(ctx, [(x + math.cos(aa) * rr, y + math.sin(aa) * rr * 1.08),
                           (x + math.cos(aa) * (rr + 16), y + math.sin(aa) * (rr + 16) * 1.08)], OUTLINE, 5)
            if p == 3:
                # eye shade: a soft lilac lid colour
                ctx.save()
                ctx.translate(x, y)
                ctx.scale(1, 1.08)
                ctx.new_path()
                ctx.arc(0, 0, rr + 10, math.radians(25), math.radians(155))
                ctx.arc_negative(0, 0, rr + 2, math.radians(155), math.radians(25))
                ctx.close_path()
                ctx.restore()
                set_col(ctx, hexc('c58cff'), 0.65)
                ctx.fill()
            continue
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(1, 1.08)
        if frame == 1:
            path = lambda: (ctx.new_sub_path(), ctx.arc(0, 0, rr, 0, math.pi),
                            ctx.curve_to(-rr, -rr * 0.1, rr, -rr * 0.1, rr, 0), ctx.close_path())
        else:
            path = lambda: p_circle(ctx, 0, 0, rr)
        shape(ctx, path, lid, lw=6, hi=0)
        if frame == 1:
            line(ctx, [(-rr, 0), (0, -rr * 0.1), (rr, 0)], OUTLINE, 6, smooth=True)
        elif frame == 2:
            line(ctx, [(-rr * 0.85, 0), (0, -rr * 0.35), (rr * 0.85, 0)], OUTLINE, 7, smooth=True)
            for a in (-120, -90, -60):
                aa = math.radians(a)
                line(ctx, [(math.cos(aa) * rr * 0.5, math.sin(aa) * rr * 0.35 - 2),
                           (math.cos(aa) * rr * 0.7, math.sin(aa) * rr * 0.35 - 14)], OUTLINE, 4.5)
        else:
            # crying: eyes squeezed shut, tears running down
            line(ctx, [(-rr * 0.8, -rr * 0.15), (-rr * 0.3, rr * 0.2), (rr * 0.3, rr * 0.2), (rr * 0.8, -rr * 0.15)],
                 OUTLINE, 8, smooth=True)
            for a in (-120, -90, -60):
                aa = math.radians(a)
                line(ctx, [(math.cos(aa) * rr * 0.45, rr * 0.1 + math.sin(aa) * rr * 0.2),
                           (math.cos(aa) * rr * 0.62, math.sin(aa) * rr * 0.45)], OUTLINE, 4.5)
        ctx.restore()
        if frame >= 10:
            k = frame - 10
            for j, dx in enumerate((-r * 0.5, r * 0.45)):
                ty = y - r - 10 - ((k * 30 + j * 18) % 60)
                tube(ctx, [(x + dx, y - r * 0.6), (x + dx + s * 4, ty + 10)], hexc('8fd8ff'), 10, lw=3)
                shape(ctx, lambda x=x, dx=dx, ty=ty: p_drop(ctx, x + dx + s * 4, ty, 10), hexc('8fd8ff'), lw=3, hi=0.6)


# ---------------------------------------------------------------- mouth

def _opening():
    return lambda ctx: p_ellipse(ctx, MOUTH[0], MOUTH[1], OPENING[0], OPENING[1])


@painter('teeth_frame')
def paint_teeth_frame(ctx, w, h, name):
    centre_on(ctx, w, h, *MOUTH)
    mx, my = MOUTH
    ox, oy = OPENING
    lips = lambda: (p_ellipse(ctx, mx, my, ox + 30, oy + 26), p_ellipse(ctx, mx, my, ox, oy))
    ctx.new_path()
    lips()
    ctx.set_fill_rule(1)
    ctx.set_source(grad(ctx, 0, my + oy + 26, 0, my - oy - 26, [(0, hexc('ff7d9c')), (1, hexc('d94872'))]))
    ctx.fill()
    ctx.set_fill_rule(0)
    stroke(ctx, lambda: p_ellipse(ctx, mx, my, ox + 30, oy + 26), OUTLINE, LW)
    stroke(ctx, lambda: p_ellipse(ctx, mx, my, ox, oy), OUTLINE, 4)
    highlight(ctx, mx - 60, my + oy + 14, 40, 6, 0, 0.45)

    def gums():
        up = [(x, y + TOOTH_SIZE[i + 1][1] * 0.22) for i, (x, y) in enumerate(UPPER)]
        lo = [(x, y - TOOTH_SIZE[i + 1][1] * 0.22) for i, (x, y) in enumerate(LOWER)]
        col = hexc('ff9fb8')
        ctx.new_path()
        ctx.move_to(mx - ox - 10, up[0][1])
        for x, y in up:
            ctx.line_to(x, y)
        ctx.line_to(mx + ox + 10, up[-1][1])
        ctx.line_to(mx + ox + 10, my + oy + 10)
        ctx.line_to(mx - ox - 10, my + oy + 10)
        ctx.close_path()
        set_col(ctx, col)
        ctx.fill()
        ctx.new_path()
        ctx.move_to(mx - ox - 10, lo[0][1])
        for x, y in lo:
            ctx.line_to(x, y)
        ctx.line_to(mx + ox + 10, lo[-1][1])
        ctx.line_to(mx + ox + 10, my - oy - 10)
        ctx.line_to(mx - ox - 10, my - oy - 10)
        ctx.close_path()
        ctx.fill()
        line(ctx, [(mx - ox, up[0][1]), ] + up + [(mx + ox, up[-1][1])], darken(col, 0.2), 3)
        line(ctx, [(mx - ox, lo[0][1]), ] + lo + [(mx + ox, lo[-1][1])], darken(col, 0.2), 3)
    with_clip(ctx, lambda: p_ellipse(ctx, mx, my, ox, oy), gums)


@painter('tongue')
def paint_tongue(ctx, w, h, name):
    body = lambda: p_smooth(ctx, [(10, 18), (w * 0.25, h - 8), (w * 0.5, h - 14), (w * 0.75, h - 8), (w - 10, 18),
                                  (w * 0.5, 6)], True, 1.0)
    shape(ctx, body, hexc('ff7d9c'), hi=0.35)
    line(ctx, [(w * 0.5, h - 22), (w * 0.5, 22)], darken(hexc('ff7d9c'), 0.2), 4)


@painter('uvula')
def paint_uvula(ctx, w, h, name, frame):
    a = 14 * math.sin(2 * math.pi * (frame - 1) / 9.0)
    ctx.save()
    ctx.translate(w / 2.0, h - 4)
    ctx.rotate(math.radians(a))
    shape(ctx, lambda: p_smooth(ctx, [(-10, 0), (10, 0), (9, -40), (0, -h + 14), (-9, -40)], True, 0.8),
          hexc('ff6f91'), lw=4, hi=0.4)
    ctx.restore()


@painter('water')
def paint_water(ctx, w, h, name, level):
    centre_on(ctx, w, h, 382, 424)
    mx, my = MOUTH
    ox, oy = OPENING
    bottom = my - oy
    # the gums and the lower row hide the bottom of the mouth, so the level
    # climbs through the gap between the rows
    top = 418 + (level - 1) * (68.0 / 25.0) if level > 1 else bottom + 10
    mouth = lambda: p_ellipse(ctx, mx, my, ox, oy)

    def water():
        fill_src(ctx, lambda: p_rrect(ctx, mx - ox, bottom - 4, 2 * ox, top - bottom + 4, 0),
                 grad(ctx, 0, top, 0, bottom, [(0, hexc('bff0ff'), 0.75), (1, hexc('5cc4ff'), 0.85)]))
        line(ctx, [(mx - ox, top), (mx - ox / 2, top + 3), (mx, top), (mx + ox / 2, top + 3), (mx + ox, top)],
             WHITE, 3, 0.9, smooth=True)
        for k in range(min(level // 4, 6)):
            bx = mx - 80 + (k * 37) % 160
            by = bottom + 6 + (k * 23 + level * 5) % max(6, int(top - bottom - 8))
            stroke(ctx, lambda bx=bx, by=by: p_circle(ctx, bx, by, 4), WHITE, 2, 0.8)
    with_clip(ctx, mouth, water)


def tooth_path(ctx, i, w, h, broken=False):
    """An upper tooth: root side up, biting edge down (the lower row flips it)."""
    front = i in (4, 5, 6)
    x0, x1, y0, y1 = 4, w - 4, 4, h - 3

    def path():
        if front:
            pts = [(x0 + 2, y1), (x1 - 2, y1), (x1, y0 + 12), (x1 - 6, y0), (x0 + 6, y0), (x0, y0 + 12)]
        elif i in (3, 7):
            pts = [(x0 + 2, y1), (x1 - 2, y1), (x1, y0 + 14), ((x0 + x1) / 2.0, y0), (x0, y0 + 14)]
        else:
            pts = [(x0 + 2, y1), (x1 - 2, y1), (x1, y0 + 10), (x1 - 6, y0 + 2), ((x0 + x1) / 2.0, y0 + 8),
                   (x0 + 6, y0 + 2), (x0, y0 + 10)]
        if broken:
            # the lower right corner of the biting edge is chipped off
            mid = (x0 + x1) / 2.0
            keep_top = [p for p in pts if p[1] >= y1 - 0.01]
            keep_left = [p for p in pts if p[1] < y1 - 0.01 and p[0] < mid - 1]
            chip = [(x1, y0 + h * 0.5), (mid + w * 0.16, y0 + h * 0.36), (mid + w * 0.08, y0 + h * 0.22),
                    (mid + w * 0.02, y0 + h * 0.08), (mid - w * 0.04, y0)]
            pts = keep_top + chip + keep_left
        p_smooth(ctx, pts, True, 0.55)
    return path


TOOTH_COL = {'brown': hexc('e0c27a'), 'white': hexc('ffffff'), 'gray': hexc('d8d8d8')}


@painter('tooth')
def paint_tooth(ctx, w, h, name, i, kind, broken=0):
    path = tooth_path(ctx, i, w, h, bool(broken))
    col = TOOTH_COL[kind]
    shape(ctx, path, col, lw=3.5, hi=0.55 if kind == 'white' else 0.3, shade=0.8)
    rnd = seeded(name)
    if kind == 'brown':
        with_clip(ctx, path, lambda: [fill(ctx, lambda x=x, y=y, r=r: p_ellipse(ctx, x, y, r, r * 0.7), hexc('a87436'), 0.55)
                                      for x, y, r in ((w * rnd.uniform(0.3, 0.7), h * rnd.uniform(0.2, 0.5), w * 0.2),
                                                      (w * rnd.uniform(0.2, 0.8), h * 0.7, w * 0.12))])
    elif kind == 'gray':
        with_clip(ctx, path, lambda: (
            fill(ctx, lambda: p_ellipse(ctx, w * 0.5, h * 0.42, w * 0.24, h * 0.17), hexc('606060')),
            fill(ctx, lambda: p_ellipse(ctx, w * 0.62, h * 0.7, w * 0.12, h * 0.08), hexc('8a8a8a'))))
        stroke(ctx, path, OUTLINE, 3.5)
    else:
        sparkle(ctx, w * 0.7, h * 0.62, max(4, w * 0.16))


def draw_tooth_icon(ctx, cx, cy, w, h, col=WHITE, shine=True):
    """The classic tooth symbol: a rounded crown with two roots, crown up."""
    x0, y0 = cx - w / 2.0, cy - h / 2.0
    pts = [(x0 + w * 0.5, y0 + h * 0.86), (x0 + w * 0.78, y0 + h * 0.98), (x0 + w * 0.98, y0 + h * 0.78),
           (x0 + w * 0.9, y0 + h * 0.45), (x0 + w * 0.78, y0 + h * 0.04), (x0 + w * 0.64, y0 + h * 0.02),
           (x0 + w * 0.55, y0 + h * 0.36), (x0 + w * 0.45, y0 + h * 0.36), (x0 + w * 0.36, y0 + h * 0.02),
           (x0 + w * 0.22, y0 + h * 0.04), (x0 + w * 0.1, y0 + h * 0.45), (x0 + w * 0.02, y0 + h * 0.78),
           (x0 + w * 0.22, y0 + h * 0.98)]
    shape(ctx, lambda: p_smooth(ctx, pts, True, 0.8), col, hi=0.5)
    if shine:
        sparkle(ctx, x0 + w * 0.72, y0 + h * 0.72, w * 0.12, P['yellow'])


EXTRA = [('gold', hexc('ffc531')), ('silver', hexc('dfe6ee')), ('diamond', hexc('9ee8ff')), ('heart', hexc('ff9ccc')),
         ('rainbow', WHITE), ('star', hexc('fff1a8')), ('dots', hexc('a6e22e')), ('sparkle', hexc('c9a0ff'))]


def draw_extra_tooth(ctx, cx, cy, w, h, k):
    kind, col = EXTRA[k - 1]
    ctx.save()
    ctx.translate(cx - w / 2.0, cy - h / 2.0)
    path = tooth_path(ctx, 5, w, h)

    def deco():
        if kind == 'rainbow':
            for j, c in enumerate((P['red'], P['orange'], P['yellow'], P['green'], P['blue'], P['purple'])):
                fill(ctx, lambda j=j, c=c: p_rrect(ctx, 0, h - (j + 1) * h / 6.0, w, h / 6.0 + 1, 0), c)
        elif kind == 'heart':
            fill(ctx, lambda: p_heart(ctx, w / 2, h / 2, w * 0.26), P['rose'])
        elif kind == 'star':
            fill(ctx, lambda: p_star(ctx, w / 2, h / 2, w * 0.3, w * 0.13, 5, 90), P['orange'])
        elif kind == 'dots':
            for x, y in ((0.3, 0.3), (0.7, 0.4), (0.45, 0.7), (0.75, 0.78), (0.25, 0.75)):
                fill(ctx, lambda x=x, y=y: p_circle(ctx, w * x, h * y, w * 0.08), WHITE)
        elif kind == 'diamond':
            p = [(w * 0.5, h * 0.78), (w * 0.75, h * 0.55), (w * 0.5, h * 0.22), (w * 0.25, h * 0.55)]
            fill(ctx, lambda: p_poly(ctx, p), WHITE, 0.7)
        elif kind == 'sparkle':
            sparkle(ctx, w * 0.4, h * 0.45, w * 0.2)
            sparkle(ctx, w * 0.7, h * 0.72, w * 0.12)
    ctx.new_path()
    path()
    ctx.set_source(grad(ctx, 0, h, 0, 0, [(0, lighten(col, 0.5)), (1, col)]))
    ctx.fill()
    with_clip(ctx, path, deco)
    shape(ctx, path, None, lw=4)
    highlight(ctx, w * 0.3, h * 0.7, w * 0.12, h * 0.07, 20, 0.7)
    ctx.restore()


@painter('extra_tooth')
def paint_extra_tooth(ctx, w, h, name, k):
    draw_extra_tooth(ctx, w / 2.0, h / 2.0, w, h, k)


@painter('extra_display')
def paint_extra_display(ctx, w, h, name, k):
    exam.tile(ctx, w, h, hexc('f2fbff'))
    draw_extra_tooth(ctx, w / 2.0, h / 2.0, 62, 70, k)


@painter('extra_display_bg')
def paint_extra_display_bg(ctx, w, h, name):
    ctx.set_source_rgba(0.12, 0.06, 0.2, 0.5)
    ctx.paint()
    board = lambda: p_rrect_c(ctx, 374, 520, 420, 520, 40)
    shape(ctx, board, hexc('e3f6ff'), hi=0, shade=0.4)
    stroke(ctx, lambda: p_rrect_c(ctx, 374, 520, 392, 492, 30), hexc('9ad8ff'), 5)
    for x, y in ((190, 790), (558, 790), (190, 250), (558, 250)):
        sparkle(ctx, x, y, 16, P['yellow'])


# ---------------------------------------------------------------- stains and germs

@painter('green_mark')
def paint_green_mark(ctx, w, h, name):
    rnd = seeded(name)
    pts = []
    for k in range(10):
        a = k * 2 * math.pi / 10
        r = 0.75 + 0.25 * rnd.random()
        pts.append((w / 2 + math.cos(a) * (w / 2 - 5) * r, h / 2 + math.sin(a) * (h / 2 - 5) * r))
    shape(ctx, lambda: p_smooth(ctx, pts, True, 1.0), hexc('7ccf3a'), lw=3.5, hi=0.35)
    for k in range(4):
        fill(ctx, lambda k=k: p_circle(ctx, w * (0.3 + 0.13 * k), h * (0.35 + 0.1 * (k % 2)), w * 0.06),
             hexc('4f9e1e'), 0.8)


@painter('yellow_mark')
def paint_yellow_mark(ctx, w, h, name):
    rnd = seeded(name)
    pts = []
    for k in range(9):
        a = k * 2 * math.pi / 9
        r = 0.7 + 0.3 * rnd.random()
        pts.append((w / 2 + math.cos(a) * (w / 2 - 4) * r, h / 2 + math.sin(a) * (h / 2 - 4) * r))
    shape(ctx, lambda: p_smooth(ctx, pts, True, 0.9), hexc('f2c230'), lw=3, hi=0.3)
    for k in range(3):
        fill(ctx, lambda k=k: p_circle(ctx, w * (0.32 + 0.18 * k), h * (0.4 + 0.15 * (k % 2)), w * 0.07),
             hexc('c9921a'), 0.85)


@painter('black_mark')
def paint_black_mark(ctx, w, h, name):
    shape(ctx, lambda: p_ellipse(ctx, w / 2, h / 2, w / 2 - 2, h / 2 - 3), hexc('2a1a1a'), lw=2.5, hi=0, shade=0.4)
    fill(ctx, lambda: p_ellipse(ctx, w / 2 - 2, h / 2 + 2, w / 4, h / 5), hexc('5a3a2a'), 0.8)


GERM_COLS = {'green': hexc('6cd94a'), 'blue': hexc('4aa8ff'), 'pink': hexc('ff6fb5'), 'purple': hexc('a36cf0'),
             'orange': hexc('ff9f2e'), 'yellow': hexc('ffd43b')}


def draw_germ(ctx, w, h, col, phase):
    """A cheeky germ; phase (0..1) animates its wiggle and blink."""
    cx, cy = w / 2.0, h / 2.0
    r = w * 0.32
    sq = 1.0 + 0.08 * math.sin(phase * 2 * math.pi)
    for k in range(8):
        a = k * math.pi / 4 + 0.25 * math.sin(phase * 2 * math.pi + k)
        x1, y1 = cx + math.cos(a) * r * 1.45, cy + math.sin(a) * r * 1.45 / sq
        line(ctx, [(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8), (x1, y1)], OUTLINE, 5)
        line(ctx, [(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8), (x1, y1)], col, 2.5)
        fill(ctx, lambda x1=x1, y1=y1: p_circle(ctx, x1, y1, 2.8), lighten(col, 0.3))
    shape(ctx, lambda: p_ellipse(ctx, cx, cy, r * sq, r / sq), col, lw=3, hi=0.4)
    blink = 0.2 < phase < 0.27
    for s in (-1, 1):
        ex = cx + s * r * 0.38
        ey = cy + r * 0.18
        if blink:
            line(ctx, [(ex - 3, ey), (ex + 3, ey)], OUTLINE, 2.5)
        else:
            fill(ctx, lambda ex=ex, ey=ey: p_circle(ctx, ex, ey, 3.6), WHITE)
            fill(ctx, lambda ex=ex, ey=ey: p_circle(ctx, ex + 0.8 * math.cos(phase * 6.28), ey, 2), OUTLINE)
    line(ctx, [(cx - r * 0.35, cy - r * 0.28), (cx, cy - r * (0.5 + 0.1 * math.sin(phase * 6.28))),
               (cx + r * 0.35, cy - r * 0.28)], OUTLINE, 2.5, smooth=True)


@painter('germ')
def paint_germ(ctx, w, h, name, color, frame=0):
    phase = 0.0 if frame == 0 else (frame - 2) / 19.0
    draw_germ(ctx, w, h, GERM_COLS[color], phase)


# ---------------------------------------------------------------- dental tools

def _handle(ctx, x, y0, y1, wd, col):
    shape(ctx, lambda: p_rrect_c(ctx, x, (y0 + y1) / 2.0, wd, y1 - y0, wd / 2.0), col, hi=0.4)


@painter('toothbrush')
def paint_toothbrush(ctx, w, h, name, dragged=0):
    # dragged: anchor (0, 0), the bristles 200 above and 30 right of the finger
    if dragged:
        hx, top = 30, h - 8
        ctx.save()
        ctx.translate(14, 8)
        ctx.rotate(math.atan2(hx - 14, top - 8) * -1)
        length = math.hypot(hx - 14, top - 8)
        _handle(ctx, 0, 0, length - 50, 18, P['sky'])
        shape(ctx, lambda: p_rrect_c(ctx, 0, length - 28, 20, 56, 8), P['sky'], hi=0.4)
        shape(ctx, lambda: p_rrect_c(ctx, 17, length - 26, 16, 48, 4), WHITE, lw=3.5, hi=0)
        for k in range(5):
            line(ctx, [(10, length - 46 + k * 10), (26, length - 46 + k * 10)], hexc('9ee0ff'), 2.5)
        ctx.restore()
    else:
        cx = w / 2.0 - 6
        _handle(ctx, cx, 8, h - 50, 18, P['sky'])
        shape(ctx, lambda: p_rrect_c(ctx, cx, h - 30, 22, 50, 8), P['sky'], hi=0.4)
        shape(ctx, lambda: p_rrect_c(ctx, cx + 18, h - 30, 16, 44, 4), WHITE, lw=3.5, hi=0)
        for k in range(5):
            line(ctx, [(cx + 10, h - 48 + k * 9), (cx + 26, h - 48 + k * 9)], hexc('9ee0ff'), 2.5)


def draw_germ_face(ctx, x, y, r, col=hexc('7ccf3a')):
    """A little germ: a bumpy blob with a cross face, as the mouth's germs."""
    bumps = [(x + math.cos(a) * r, y + math.sin(a) * r) for a in [k * math.pi / 4 for k in range(8)]]
    for bx, by in bumps:
        shape(ctx, lambda bx=bx, by=by: p_circle(ctx, bx, by, r * 0.32), col, lw=2.5, hi=0)
    shape(ctx, lambda: p_circle(ctx, x, y, r), col, lw=3, hi=0.3)
    for s in (-1, 1):
        fill(ctx, lambda s=s: p_circle(ctx, x + s * r * 0.38, y + r * 0.15, r * 0.16), OUTLINE)
    line(ctx, [(x - r * 0.35, y - r * 0.35), (x, y - r * 0.2), (x + r * 0.35, y - r * 0.35)], OUTLINE, 2.5, smooth=True)


def draw_no_sign(ctx, x, y, r):
    stroke(ctx, lambda: p_circle(ctx, x, y, r), P['red'], 5)
    line(ctx, [(x - r * 0.7, y + r * 0.7), (x + r * 0.7, y - r * 0.7)], P['red'], 5)


@painter('germ_remover')
def paint_germ_remover(ctx, w, h, name):
    """A germ spray: a trigger bottle whose label shows a germ struck out. The
    room's tip is at the nozzle, top left; the hand holds the bottle."""
    cx = w / 2.0 + 3
    body = lambda: p_rrect_c(ctx, cx, 78, w - 14, 146, 18)
    shape(ctx, body, P['sky'], hi=0.45)
    shape(ctx, lambda: p_rrect_c(ctx, cx, 84, w - 26, 52, 10), WHITE, lw=3.5, hi=0)
    draw_germ_face(ctx, cx, 84, 11)
    draw_no_sign(ctx, cx, 84, 20)
    # neck, trigger head and nozzle
    shape(ctx, lambda: p_rrect_c(ctx, cx, 158, 22, 14, 4), WHITE, lw=4, hi=0)
    head = lambda: p_smooth(ctx, [(cx + 16, 166), (cx + 14, 190), (cx - 8, 194), (22, 194), (14, 186), (20, 176),
                                  (cx - 6, 168)], True, 0.5)
    shape(ctx, head, P['rose'], lw=4.5, hi=0.4)
    shape(ctx, lambda: p_smooth(ctx, [(cx - 4, 170), (cx - 14, 150), (cx - 20, 146), (cx - 14, 166)], True, 0.6),
          P['rose'], lw=3.5, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, 12, 191, 12, 10, 3), WHITE, lw=3, hi=0)
    for k, (dx, dy) in enumerate(((-2, 8), (6, 12), (12, 6))):
        fill(ctx, lambda dx=dx, dy=dy: p_circle(ctx, 6 + dx, 196 + dy * 0.6, 2.2), P['sky'], 0.9)


METAL_SHADE = hexc('d3dce6')


def draw_bottle_brush(ctx, x, y0, y1, r, col):
    """A round scrubbing brush: a fuzzy column of bristles on a wire, its
    edge a row of bristle tips, thinner towards its end at y1."""
    n = 16
    pts_l, pts_r = [], []
    for k in range(n + 1):
        t = k / float(n)
        y = y0 + (y1 - y0) * t
        rr = r * (1.0 - 0.2 * t) * (1.0 if k % 2 == 0 else 0.8)
        pts_l.append((x - rr, y))
        pts_r.append((x + rr, y))
    outline = pts_l + [(x, y1 + 4)] + list(reversed(pts_r))
    shape(ctx, lambda: p_poly(ctx, outline), col, lw=3.5, hi=0.35)
    for k in range(2, n, 2):
        y = y0 + (y1 - y0) * k / float(n)
        rr = r * (1.0 - 0.2 * k / float(n))
        for sd in (-1, 1):
            line(ctx, [(x + sd * rr * 0.2, y - 1), (x + sd * rr * 0.85, y + 1.5)], darken(col, 0.3), 1.8)
    line(ctx, [(x, y0 - 6), (x, y1)], METAL_SHADE, 2.5)


@painter('green_brush')
def paint_green_brush(ctx, w, h, name, dragged=0):
    """The green marks' scrubbing brush: a bristly round brush on a handle.
    Dragged, the room's tip is 15 right of the finger and 180 above it, so
    the brush's end is there."""
    cx = 15 if dragged else w / 2.0
    hx = cx + (12 if dragged else 0)
    _handle(ctx, hx, 6, h - 74, 16, P['lime'])
    line(ctx, [(hx, h - 76), (cx, h - 62)], OUTLINE, 7)
    line(ctx, [(hx, h - 76), (cx, h - 62)], METAL_SHADE, 3)
    draw_bottle_brush(ctx, cx, h - 62, h - 14, 13 if dragged else 15, hexc('7ccf3a'))


@painter('cutter')
def paint_cutter(ctx, w, h, name, closed=0):
    # anchor (0.5, 0): handles at the finger, jaws 130 above
    cx = w / 2.0
    gap = 4 if closed else 18
    for s in (-1, 1):
        pts = [(cx + s * 14, 6), (cx + s * 30, 60), (cx + s * 8, 100), (cx + s * gap, h - 8),
               (cx + s * (gap + 12), h - 14), (cx + s * 20, 104), (cx + s * 42, 60), (cx + s * 26, 4)]
        shape(ctx, lambda pts=pts: p_smooth(ctx, pts, True, 0.5), METAL_SHADE, lw=4, hi=0.3)
    for s in (-1, 1):
        shape(ctx, lambda s=s: p_rrect_c(ctx, cx + s * 30, 40, 18, 64, 9), P['red'], lw=4, hi=0.4)
    shape(ctx, lambda: p_circle(ctx, cx, 100, 8), P['dark'], lw=3, hi=0.5)


@painter('scaler')
def paint_scaler(ctx, w, h, name):
    """The yellow marks' scraper: a little metal shovel on a handle, a crumb
    of yellow on its blade. Turned 45 degrees in the hand, the room's tip is
    near the blade's top left (10, 190)."""
    cx = w / 2.0
    _handle(ctx, cx, 6, h - 80, 20, P['orange'])
    for k in range(4):
        line(ctx, [(cx - 8, 30 + k * 16), (cx + 8, 34 + k * 16)], darken(P['orange'], 0.25), 2.5)
    line(ctx, [(cx, h - 82), (cx - 6, h - 50)], OUTLINE, 9)
    line(ctx, [(cx, h - 82), (cx - 6, h - 50)], METAL_SHADE, 4)
    # a flat shovel blade with a straight front edge, up and to the left
    blade = lambda: p_poly(ctx, [(cx - 2, h - 50), (cx + 10, h - 30), (18, h - 4), (4, h - 22), (cx - 16, h - 56)])
    shape(ctx, blade, METAL_SHADE, lw=4, hi=0.5)
    line(ctx, [(cx - 10, h - 50), (12, h - 16)], darken(METAL_SHADE, 0.25), 2.5)
    shape(ctx, lambda: p_smooth(ctx, [(10, h - 12), (18, h - 8), (22, h - 16), (16, h - 22), (9, h - 19)], True, 0.8),
          P['yellow'], lw=3, hi=0.3)


@painter('drill')
def paint_drill(ctx, w, h, name):
    cx = w / 2.0
    tube(ctx, [(cx, 4), (cx, 30)], hexc('8fa0bd'), 14)
    shape(ctx, lambda: p_rrect_c(ctx, cx, h * 0.45, 30, h * 0.62, 15), WHITE, hi=0.4)
    for k in range(3):
        line(ctx, [(cx - 14, 50 + k * 12), (cx + 14, 50 + k * 12)], P['blue'], 3)
    shape(ctx, lambda: p_rrect_c(ctx, cx - 4, h - 40, 36, 26, 10), P['blue'], hi=0.4)
    line(ctx, [(cx - 14, h - 40), (cx - 14, h - 8)], OUTLINE, 8)
    line(ctx, [(cx - 14, h - 40), (cx - 14, h - 10)], METAL_SHADE, 4)
    shape(ctx, lambda: p_circle(ctx, cx - 14, h - 8, 5), P['gold'], lw=2.5, hi=0)


@painter('joiner')
def paint_joiner(ctx, w, h, name):
    """The tooth joiner as a tube of tooth glue: a squeeze tube with a tooth on
    its label and a white drop at the nozzle, where the room's tip is (top
    centre); the hand holds the crimped end."""
    cx = w / 2.0
    tube_body = lambda: p_smooth(ctx, [(cx - 20, 14), (cx - 24, 110), (cx - 22, h - 58), (cx - 10, h - 44),
                                       (cx + 10, h - 44), (cx + 22, h - 58), (cx + 24, 110), (cx + 20, 14)],
                                 True, 0.5)
    shape(ctx, tube_body, WHITE, hi=0.45)
    shape(ctx, lambda: p_rrect_c(ctx, cx, 12, 46, 16, 4), P['teal'], lw=4, hi=0.3)
    for k in range(4):
        line(ctx, [(cx - 18 + k * 12, 6), (cx - 18 + k * 12, 18)], darken(P['teal'], 0.3), 2)
    shape(ctx, lambda: p_rrect_c(ctx, cx, 104, 42, 66, 10), P['teal'], lw=3.5, hi=0.3)
    draw_tooth_icon(ctx, cx, 104, 26, 34)
    shape(ctx, lambda: p_poly(ctx, [(cx - 9, h - 46), (cx + 9, h - 46), (cx + 3, h - 20), (cx - 3, h - 20)]),
          P['teal'], lw=3.5, hi=0)
    shape(ctx, lambda: p_drop(ctx, cx, h - 16, 5), WHITE, lw=3, hi=0.6)


@painter('drop_bottle')
def paint_drop_bottle(ctx, w, h, name, open=0):
    """Eye drops: a little blue bottle with an eye and a drop on its label and
    its dropper (the one the hand takes, red bulb up) standing in its neck;
    open, the dropper is out."""
    cx = w / 2.0
    shape(ctx, lambda: p_rrect_c(ctx, cx, 40, w - 12, 70, 18), P['sky'], hi=0.45)
    shape(ctx, lambda: p_rrect_c(ctx, cx, 40, w - 24, 44, 10), WHITE, lw=3.5, hi=0)
    eye = lambda: p_smooth(ctx, [(cx - 17, 44), (cx, 54), (cx + 17, 44), (cx, 34)], True, 0.8)
    shape(ctx, eye, WHITE, lw=3, hi=0)
    fill(ctx, lambda: p_circle(ctx, cx, 44, 6.5), P['blue'])
    fill(ctx, lambda: p_circle(ctx, cx, 44, 3), OUTLINE)
    shape(ctx, lambda: p_drop(ctx, cx + 14, 26, 4), P['blue'], lw=2.5, hi=0.5)
    shape(ctx, lambda: p_rrect_c(ctx, cx, 80, 26, 12, 4), WHITE, lw=4, hi=0)
    if not open:
        shape(ctx, lambda: p_rrect_c(ctx, cx, 92, 9, 20, 3), lighten(P['glass'], 0.3), lw=3.5, hi=0)
        shape(ctx, lambda: p_ellipse(ctx, cx, h - 12, 13, 10), P['red'], lw=4, hi=0.45)


@painter('pipette')
def paint_pipette(ctx, w, h, name):
    # anchor (1, 1): bulb at the finger, tip at (20, 20) where the drop falls
    ctx.save()
    ctx.translate(20, 20)
    ctx.rotate(math.radians(45))
    L = math.hypot(w - 34, h - 34)
    shape(ctx, lambda: p_poly(ctx, [(0, -2.5), (0, 2.5), (28, 7), (28, -7)]), lighten(P['glass'], 0.3), lw=3.5, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, 52, 0, 52, 18, 7), lighten(P['glass'], 0.3), lw=4, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, 46, 0, 36, 9, 4), hexc('6cc7ff'))
    shape(ctx, lambda: p_ellipse(ctx, L - 10, 0, 22, 16), P['red'], hi=0.45)
    ctx.restore()


@painter('shower')
def paint_shower(ctx, w, h, name):
    # anchor (0.3, 0.85) is the head, where the finger holds it; the hose hangs
    # down, so in the tray (turned 25 degrees, centred off the left edge) the
    # head peeks out above the tray by the invisible grip area
    hx, hy = 0.3 * w, 0.85 * h
    tube(ctx, [(hx + 6, hy - 70), (hx + 30, hy - 220), (w * 0.6, h * 0.4), (w * 0.35, h * 0.18), (w * 0.5, 6)],
         hexc('c8d2de'), 18)
    for k in range(10):
        t = k / 10.0
        y = hy - 90 - t * (hy - 110)
    shape(ctx, lambda: p_rrect_c(ctx, hx, hy - 40, 32, 100, 14), P['sky'], hi=0.4)
    ctx.save()
    ctx.translate(hx + 10, hy + 14)
    ctx.rotate(math.radians(35))
    shape(ctx, lambda: p_rrect_c(ctx, 16, 0, 86, 62, 26), P['sky'], hi=0.45)
    shape(ctx, lambda: p_ellipse(ctx, 54, 0, 14, 28), METAL_SHADE, lw=4, hi=0)
    for k in range(3):
        fill(ctx, lambda k=k: p_circle(ctx, 54, -14 + k * 14, 3), P['navy'])
    ctx.restore()


@painter('saver')
def paint_saver(ctx, w, h, name):
    # anchor (0.3, 0.95): the suction tip is at the finger
    tx, ty = 0.3 * w, 0.95 * h
    tube(ctx, [(tx + 10, ty - 60), (tx + 40, ty - 200), (w * 0.75, h * 0.45), (w * 0.55, h * 0.2), (w * 0.7, 6)],
         hexc('9ad8ff'), 18)
    shape(ctx, lambda: p_rrect_c(ctx, tx + 6, ty - 40, 26, 70, 10), WHITE, hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, tx, ty - 6, 18, 22, 6), P['teal'], lw=4, hi=0.4)


@painter('grip_bottle')
def paint_grip_bottle(ctx, w, h, name):
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 - 10, w - 20, h - 40, 24), P['purple'], hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h - 20, 40, 26, 8), WHITE, lw=4, hi=0)


@painter('eye_drop_drop')
def paint_eye_drop_drop(ctx, w, h, name):
    shape(ctx, lambda: p_drop(ctx, w / 2.0, h * 0.36, w * 0.36), P['sky'], lw=3, hi=0.6)


@painter('xray_arm')
def paint_xray_arm(ctx, w, h, name, lens=96):
    # anchor (0.6, 0.157) is the lens centre; the lens is drawn first, the
    # round window here hides its square corners
    cx, cy = 0.6 * w, 0.157 * h
    wr = lens * 0.42
    tube(ctx, [(cx - 30, h + 10), (cx - 40, h * 0.7), (cx - 10, h * 0.45), (cx, cy + wr + 30)], hexc('8fa0bd'), 30)
    shape(ctx, lambda: p_rrect_c(ctx, cx - 38, h * 0.7, 60, 70, 16), hexc('5a6480'), hi=0.4)
    shape(ctx, lambda: p_circle(ctx, cx - 38, h * 0.7, 14), P['yellow'], lw=3.5, hi=0.5)
    outer = lens * 0.5 * 1.42 + 4  # just past the square lens's corners
    ring = lambda: (p_circle(ctx, cx, cy, outer), p_circle(ctx, cx, cy, wr))
    ctx.new_path()
    ring()
    ctx.set_fill_rule(1)
    ctx.set_source(grad(ctx, 0, cy + lens * 0.72, 0, cy - lens * 0.72, [(0, hexc('ffe066')), (1, hexc('f2a900'))]))
    ctx.fill()
    ctx.set_fill_rule(0)
    stroke(ctx, lambda: p_circle(ctx, cx, cy, outer), OUTLINE, LW)
    stroke(ctx, lambda: p_circle(ctx, cx, cy, wr), OUTLINE, 4)
    for a in range(0, 360, 60):
        ra = math.radians(a + 30)
        fill(ctx, lambda ra=ra: p_circle(ctx, cx + math.cos(ra) * (outer + wr) / 2, cy + math.sin(ra) * (outer + wr) / 2, 4),
             darken(hexc('f2a900'), 0.3))


@painter('tool_panel')
def paint_tool_panel(ctx, w, h, name):
    # full screen overlay: the tray along the bottom plus the two wall holders
    tray = lambda: p_smooth(ctx, [(-20, -20), (-20, 210), (200, 250), (384, 258), (568, 250), (788, 210), (788, -20)],
                            True, 0.6)
    shape(ctx, tray, hexc('e9f5ff'), hi=0, shade=0.4)
    stroke(ctx, lambda: p_smooth(ctx, [(20, 196), (200, 232), (384, 240), (568, 232), (748, 196)], False, 0.6),
           hexc('b9d9f2'), 5)
    for x in (89, 162, 222, 319, 401, 497, 584, 672):
        fill(ctx, lambda x=x: p_ellipse(ctx, x, 52, 34, 10), hexc('b9d9f2'), 0.9)
    for x, y in ((44, 359), (722, 352)):
        shape(ctx, lambda x=x, y=y: p_rrect_c(ctx, x, y - 6, 70, 26, 12), hexc('8fa0bd'), hi=0.3)


@painter('paint_button')
def paint_paint_button(ctx, w, h, name):
    from .ui import button_base
    button_base(ctx, w / 2.0, h / 2.0, w / 2.0 - 4, h / 2.0 - 4, P['yellow'])
    pal = lambda: p_smooth(ctx, [(w * 0.2, h * 0.5), (w * 0.45, h * 0.78), (w * 0.8, h * 0.68), (w * 0.78, h * 0.36),
                                 (w * 0.55, h * 0.24), (w * 0.3, h * 0.28)], True, 1.0)
    shape(ctx, pal, hexc('f7d9a8'), hi=0)
    for k, c in enumerate((P['red'], P['blue'], P['green'], P['purple'])):
        a = math.radians(140 - k * 45)
        shape(ctx, lambda a=a, c=c: p_circle(ctx, w * 0.52 + math.cos(a) * w * 0.17, h * 0.5 + math.sin(a) * h * 0.14,
                                             w * 0.06), c, lw=3, hi=0)
    line(ctx, [(w * 0.3, h * 0.2), (w * 0.62, h * 0.52)], OUTLINE, 12)
    line(ctx, [(w * 0.3, h * 0.2), (w * 0.62, h * 0.52)], P['wood'], 6)


HINTS = {'brush': ('toothbrush', 'white'), 'germs': ('germ_remover', 'germ'), 'green': ('green_brush', 'green'),
         'cutter': ('cutter', 'gap'), 'yellow': ('scaler', 'yellow'), 'drill': ('drill', 'black'),
         'joiner': ('joiner', 'broken'), 'drops': ('pipette', 'redeye')}


@painter('dent_hint')
def paint_dent_hint(ctx, w, h, name, kind):
    card = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 12, h - 12, 24)
    shape(ctx, card, hexc('e3f6ff'), hi=0, shade=0.3)
    stroke(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 30, h - 30, 16), hexc('9ad8ff'), 4)
    tool, result = HINTS[kind]
    # the tool, small, on top ...
    tw, th = {'toothbrush': (50, 110), 'germ_remover': (40, 120), 'green_brush': (40, 110), 'cutter': (56, 92),
              'scaler': (36, 120), 'drill': (40, 120), 'joiner': (36, 120), 'pipette': (80, 80)}[tool]
    ctx.save()
    ctx.translate(w / 2.0 - tw / 2.0 + 30, h - 20 - th)
    ctx.rotate(math.radians(-30) if tool != 'pipette' else 0)
    from .registry import PAINTERS
    ctx.save()
    PAINTERS[tool](ctx, tw, th, name=name)
    ctx.restore()
    ctx.restore()
    # ... over what it does, in the tooth below
    tx, ty = w / 2.0 - 10, 56
    if result == 'redeye':
        fill(ctx, lambda: p_ellipse(ctx, tx, ty, 40, 30), WHITE)
        fill(ctx, lambda: p_circle(ctx, tx, ty, 14), hexc('5a3fc0'))
        fill(ctx, lambda: p_ellipse(ctx, tx - 22, ty - 6, 12, 9), P['red'], 0.6)
        stroke(ctx, lambda: p_ellipse(ctx, tx, ty, 40, 30), OUTLINE, 4)
        shape(ctx, lambda: p_drop(ctx, tx + 34, ty + 34, 7), P['sky'], lw=3, hi=0.6)
        return
    if result == 'broken':
        ctx.save()
        ctx.translate(tx - 30, ty - 36)
        paint_tooth(ctx, 60, 72, name + '_tooth', 5, 'white', broken=1)
        ctx.restore()
    else:
        draw_tooth_icon(ctx, tx, ty, 70, 74, shine=(result == 'white'))
    if result == 'white':
        sparkle(ctx, tx + 30, ty + 34, 12, P['yellow'])
        sparkle(ctx, tx - 30, ty - 30, 8, P['yellow'])
    elif result == 'germ':
        ctx.save()
        ctx.translate(tx - 4, ty - 10)
        draw_germ(ctx, 40, 40, GERM_COLS['green'], 0.5)
        ctx.restore()
    elif result == 'green':
        fill(ctx, lambda: p_ellipse(ctx, tx + 6, ty - 2, 16, 12), hexc('7ccf3a'))
    elif result == 'yellow':
        fill(ctx, lambda: p_ellipse(ctx, tx + 6, ty - 2, 15, 12), hexc('f2c230'))
    elif result == 'black':
        fill(ctx, lambda: p_ellipse(ctx, tx + 2, ty - 4, 10, 9), hexc('2a1a1a'))
    elif result == 'gap':
        line(ctx, [(tx + 34, ty), (tx + 58, ty + 24)], OUTLINE, 8)
        line(ctx, [(tx + 34, ty), (tx + 58, ty + 24)], P['orange'], 4)
    if result == 'broken':
        for k in range(3):
            fill(ctx, lambda k=k: p_circle(ctx, tx + 2 + k * 8, ty + 4 + k * 4, 3.5), P['red'])


@painter('waterdrop')
def paint_waterdrop(ctx, w, h, name):
    fill_src(ctx, lambda: p_circle(ctx, w / 2.0, h / 2.0, w / 2.0 - 1),
             rgrad(w / 2.0, h / 2.0, 0, w / 2.0, [(0, WHITE, 1.0), (0.45, hexc('9fe3ff'), 0.9), (1, hexc('5cc4ff'), 0)]))


@painter('dent_background')
def paint_dent_background(ctx, w, h, name, bounds=None):
    # a long clinic wall that pans with the tilt of the device
    x0, y0, x1, y1 = extent(bounds, w, h)
    ctx.set_source(grad(ctx, 0, h, 0, 0, [(0, hexc('d8f1ff')), (1, hexc('bfe6ff'))]))
    ctx.paint()
    for x in range(phase(x0, 96), int(x1), 96):
        line(ctx, [(x, y0), (x, y1)], hexc('cdeaff'), 3)
    fill(ctx, lambda: p_rrect(ctx, x0, y0, x1 - x0, 300 - y0, 0), hexc('9fd6a5'))
    line(ctx, [(x0, 300), (x1, 300)], OUTLINE, 5)
    for k in range(5):
        x = 150 + k * 380
        shape(ctx, lambda x=x: p_rrect_c(ctx, x, 760, 200, 250, 20), hexc('ffffff'), hi=0, shade=0.3)
        if k % 2 == 0:
            fill(ctx, lambda x=x: p_rrect_c(ctx, x, 760, 170, 220, 12), hexc('8fd3ff'))
            fill(ctx, lambda x=x: p_circle(ctx, x + 40, 820, 30), hexc('fff59d'))
            fill(ctx, lambda x=x: p_cloud_simple(ctx, x - 30, 740), WHITE, 0.9)
            line(ctx, [(x, 650), (x, 870)], WHITE, 8)
            line(ctx, [(x - 85, 760), (x + 85, 760)], WHITE, 8)
        else:
            ctx.save()
            ctx.translate(x - 40, 680)
            paint_tooth(ctx, 80, 110, 'poster_tooth%d' % k, 5, 'white')
            ctx.restore()
            for s in (-1, 1):
                sparkle(ctx, x + s * 60, 820, 14, P['yellow'])
    for k in range(4):
        x = 340 + k * 400
        shape(ctx, lambda x=x: p_rrect_c(ctx, x, 470, 150, 20, 6), P['wood'], hi=0)
        for j, c in enumerate((P['rose'], P['sky'], P['lime'])):
            shape(ctx, lambda x=x, j=j, c=c: p_rrect_c(ctx, x - 44 + j * 44, 510, 30, 60, 8), c, lw=4, hi=0.4)


def p_cloud_simple(ctx, x, y):
    for dx, dy, r in ((0, 0, 26), (30, 10, 30), (60, 0, 24)):
        p_circle(ctx, x + dx, y + dy, r)
