"""The four monster patients: bodies, faces with their expressions, eyes,
blink lids, fever masks, casts and the whole-body portraits.

Everything is drawn in exam-room design points (768 x 1024, y up); a
picture's painter moves its centre onto the point where the room places it,
so faces sit over bodies and eyes sit in faces by construction.
"""
import math

import cairo

from .core import (OUTLINE, LW, P, WHITE, hexc, lighten, darken, mix, centre_on, shape, fill,
                   stroke, line, p_circle, p_ellipse, p_capsule, p_smooth, p_poly, p_rrect_c,
                   p_drop, p_star, p_heart, set_col, shadow, highlight, sparkle, with_clip, fill_src,
                   rgrad, grad)
from .registry import painter
from . import patients

# Per-patient art.  Where the game puts the body, the face and the eyes (and
# whose body shape a patient has) is the patient table's, merged in below; the
# eye centre follows from the eye sprite's size and anchor (centre = pivot +
# (0.5 - a) * s). While a finger moves the room puts each eye's pivot on its
# `follow` point and turns it, so the eyeball's centre circles that point.
MON = {
    1: dict(skin=hexc('7ed957'), belly=hexc('d6f5b0'), iris=hexc('5a3fc0'), accent=hexc('fff1b8'),
            face_size=(420, 380), head=(384, 752, 192, 158), eye=70, mouth=(384, 632), mw=92),
    2: dict(skin=hexc('b07ef0'), belly=hexc('ead9ff'), iris=hexc('2f9e6e'), accent=hexc('ffb3d9'),
            face_size=(420, 480), head=(384, 726, 168, 166), eye=56, mouth=(384, 634), mw=80),
    3: dict(skin=hexc('ffa040'), belly=hexc('ffe1b8'), iris=hexc('1f7fd6'), accent=hexc('e8432e'),
            face_size=(420, 380), head=(384, 740, 186, 158), eye=56, mouth=(384, 640), mw=84),
    4: dict(skin=hexc('5aa9f5'), belly=hexc('cfe8ff'), iris=hexc('e0602a'), accent=hexc('ffe45c'),
            face_size=(460, 400), head=(384, 762, 212, 146), eye=50, mouth=(384, 660), mw=96),
}
for _p, _m in MON.items():
    _x = patients.exam(_p)
    _m.update(body=_x['bodyNumber'], body_pt=patients.pt(_x['body']), face_pt=patients.pt(_x['face']),
              eyes=(patients.pt(_x['leftEye']), patients.pt(_x['rightEye'])), anchor=_x['eyeAnchor'][0],
              follow=tuple(patients.pt(f) for f in _x['eyeFollow']))

BODY_SIZE = {1: (620, 500), 2: (620, 540), 3: (620, 500), 4: (620, 500)}


def eye_centre(p, side):
    m = MON[p]
    px, py = m['eyes'][side]
    k = (0.5 - m['anchor']) * m['eye']
    return px + k, py + k


def eye_radius(p):
    return MON[p]['eye'] * 0.42


def eye_outline(p):
    return max(3.5, eye_radius(p) * 0.16)


def lid_reach(p, side):
    """(x, y, radius) of the disc the turning eyeball can cover: any turn about
    the follow point, the eye at rest, its outline and a point to spare."""
    m = MON[p]
    fx, fy = m['follow'][side]
    swing = math.hypot(1, 1) * (0.5 - m['anchor']) * m['eye']
    return fx, fy, swing + eye_radius(p) + eye_outline(p) / 2.0 + 1.5


def clear_of_lids(p, pts, margin, step):
    """How far to move the points by `step` (a y offset per try) so that none
    lies within `margin` of a closed lid's cover: the lids hide what is under
    them while the patient blinks."""
    def hit(dy):
        for side in (0, 1):
            fx, fy, r = lid_reach(p, side)
            if any(math.hypot(x - fx, y + dy - fy) < r + margin for x, y in pts):
                return True
        return False
    dy = 0.0
    while hit(dy):
        dy += step
    return dy


# ---------------------------------------------------------------- bodies

def _hand(ctx, x, y, r, skin, facing):
    """A mitten hand with three chubby fingers; facing -1 left, +1 right."""
    for i, a in enumerate((-40, 0, 40)):
        ang = math.radians(a + (180 if facing < 0 else 0))
        fx, fy = x + math.cos(ang) * r * 0.95, y + math.sin(ang) * r * 0.95
        shape(ctx, lambda fx=fx, fy=fy: p_circle(ctx, fx, fy, r * 0.42), skin, hi=0)
    shape(ctx, lambda: p_circle(ctx, x, y, r), skin, hi=0.3)


def _foot(ctx, x, y, skin):
    shape(ctx, lambda: p_ellipse(ctx, x, y, 62, 30), darken(skin, 0.05), hi=0.25)
    for dx in (-34, -8, 18):
        fill(ctx, lambda dx=dx: p_ellipse(ctx, x + dx + 8, y - 4, 9, 12), lighten(skin, 0.45), 0.9)


BODY_GEOM = {
    # torso (cx, cy, rx, ry); arms (shoulder, hand) pairs; legs (hip, foot)
    1: dict(torso=(384, 408, 180, 182), arm_r=42, hand_r=46,
            arms=(((275, 536), (128, 530)), ((494, 536), (642, 538))),
            legs=(((305, 280), (300, 168)), ((470, 280), (472, 168))), leg_r=46, belly=(384, 380, 112, 124)),
    2: dict(torso=(384, 408, 150, 205), arm_r=40, hand_r=44,
            arms=(((262, 532), (132, 514)), ((506, 532), (636, 520))),
            legs=(((306, 262), (302, 168)), ((470, 262), (474, 168))), leg_r=44, belly=(384, 385, 92, 150)),
    4: dict(torso=(392, 440, 206, 160), arm_r=40, hand_r=44,
            arms=(((230, 444), (150, 408)), ((556, 448), (640, 420))),
            legs=(((322, 300), (318, 172)), ((452, 300), (452, 172))), leg_r=48, belly=(392, 420, 130, 100)),
}


def draw_body(ctx, variant, skin, belly, p=None):
    g = BODY_GEOM[variant]
    shadow(ctx, 386, 130, 230, 26)
    for hip, foot in g['legs']:
        shape(ctx, lambda hip=hip, foot=foot: p_capsule(ctx, hip[0], hip[1], foot[0], foot[1], g['leg_r']),
              skin, hi=0.2)
    for hip, foot in g['legs']:
        _foot(ctx, foot[0] + (-6 if foot[0] < 384 else 6), foot[1] - 20, skin)
    tx, ty, rx, ry = g['torso']
    if variant == 2:
        # a soft tuft of a tail peeking out on the side
        shape(ctx, lambda: p_circle(ctx, tx + rx * 0.85, ty - ry * 0.55, 34), lighten(skin, 0.5), hi=0)
    shape(ctx, lambda: p_ellipse(ctx, tx, ty, rx, ry), skin, hi=0.25)
    bx, by, brx, bry = g['belly']
    fill(ctx, lambda: p_ellipse(ctx, bx, by, brx, bry), belly, 0.95)
    if variant == 2:
        for k in (-0.5, 0.0, 0.5):
            line(ctx, [(bx - brx * 0.6, by + k * bry), (bx, by + k * bry - 10), (bx + brx * 0.6, by + k * bry)],
                 lighten(skin, 0.2), 6, 0.8, smooth=True)
    elif variant == 4:
        for (sx, sy, sr) in ((260, 500, 18), (520, 520, 14), (300, 350, 12), (495, 345, 16), (560, 400, 10)):
            fill(ctx, lambda sx=sx, sy=sy, sr=sr: p_circle(ctx, sx, sy, sr), darken(skin, 0.15), 0.8)
    else:
        fill(ctx, lambda: p_ellipse(ctx, bx, by - bry * 0.15, 9, 6), darken(belly, 0.25), 0.8)  # belly button
    if p == 3:
        # the freckles of its cheeks, scattered on the shoulders and flanks
        for (sx, sy) in ((262, 500), (276, 486), (250, 482), (506, 500), (492, 486), (518, 482),
                         (236, 380), (532, 380), (246, 362), (522, 362)):
            fill(ctx, lambda sx=sx, sy=sy: p_circle(ctx, sx, sy, 5.5), darken(skin, 0.25), 0.8)
    for i, (sh, hd) in enumerate(g['arms']):
        shape(ctx, lambda sh=sh, hd=hd: p_capsule(ctx, sh[0], sh[1], hd[0], hd[1], g['arm_r']), skin, hi=0.2)
        _hand(ctx, hd[0], hd[1], g['hand_r'], skin, -1 if i == 0 else 1)


@painter('body')
def paint_body(ctx, w, h, name, p):
    m = MON[p]
    centre_on(ctx, w, h, *m['body_pt'])
    draw_body(ctx, m['body'], m['skin'], m['belly'], p)


# ---------------------------------------------------------------- faces

def head_path(ctx, p):
    cx, cy, rx, ry = MON[p]['head']

    def path():
        if p == 2:
            # a little taller at the top, fuller cheeks
            pts = [(cx + rx * math.cos(a) * (1.0 + 0.05 * math.cos(2 * a)),
                    cy + ry * math.sin(a) * (1.04 if math.sin(a) > 0 else 0.98))
                   for a in [i * math.pi / 12 for i in range(24)]]
            p_smooth(ctx, pts)
        else:
            p_ellipse(ctx, cx, cy, rx, ry)
    return path


def _horns(ctx, p):
    cx, cy, rx, ry = MON[p]['head']
    for s in (-1, 1):
        bx = cx + s * rx * 0.42
        by = cy + ry * 0.86
        pts = [(bx - s * 34, by - 14), (bx + s * 30, by - 8), (bx + s * 34, by + 62)]
        shape(ctx, lambda pts=pts: p_smooth(ctx, pts, True, 0.55), MON[p]['accent'], hi=0.4)
        line(ctx, [(bx - s * 8, by + 14), (bx + s * 14, by + 18)], darken(MON[p]['accent'], 0.25), 3)


def _ears(ctx, p):
    cx, cy, rx, ry = MON[p]['head']
    m = MON[p]
    for s in (-1, 1):
        ex, ey = cx + s * 72, cy + ry + 50
        shape(ctx, lambda ex=ex, ey=ey: p_ellipse(ctx, ex, ey, 36, 84, -s * 12), m['skin'], hi=0.25)
        fill(ctx, lambda ex=ex, ey=ey: p_ellipse(ctx, ex + s * 2, ey + 6, 18, 60, -s * 12), m['accent'], 0.95)


def draw_crest(ctx, cx, top, ry, s, col, sh=None):
    """Patient 3's crest of spiky tufts on a head whose top is at (cx, top);
    s scales it across, sh (default s) the tufts' height. The examination
    room's head is s = 1; the dentist's close-up draws the same crest larger."""
    sh = s if sh is None else sh
    tufts = [(-70, 0.92, 26, 62, 22), (-30, 0.98, 30, 74, 8), (14, 1.0, 30, 80, -6), (56, 0.94, 26, 64, -20)]
    for dx, k, r, hgt, rot in tufts:
        x0, y0 = cx + dx * s, top - ry * (1 - k) - 24 * s

        def path(x0=x0, y0=y0, r=r * s, hgt=hgt * sh, rot=rot):
            a = math.radians(90 - rot)
            tip = (x0 + math.cos(a) * hgt, y0 + math.sin(a) * hgt)
            p_smooth(ctx, [(x0 - r, y0), tip, (x0 + r, y0), (x0, y0 - r * 0.6)], True, 0.7)
        shape(ctx, path, col, hi=0.3)


def _hair(ctx, p):
    cx, cy, rx, ry = MON[p]['head']
    draw_crest(ctx, cx, cy + ry, ry, 1.0, MON[p]['accent'])


def _antenna(ctx, p):
    cx, cy, rx, ry = MON[p]['head']
    line(ctx, [(cx, cy + ry - 8), (cx + 6, cy + ry + 26), (cx + 16, cy + ry + 40)], OUTLINE, 13, smooth=True)
    line(ctx, [(cx, cy + ry - 8), (cx + 6, cy + ry + 26), (cx + 16, cy + ry + 40)], darken(MON[p]['skin'], 0.1), 6,
         smooth=True)
    shape(ctx, lambda: p_circle(ctx, cx + 18, cy + ry + 40, 15), MON[p]['accent'], hi=0.5)


NECK_HALF = 62  # half the neck's width where it meets the head


def _torso_clip_outside(ctx, p, inset):
    """Clips to everything outside the patient's torso shrunk by `inset`."""
    tx, ty, trx, try_ = BODY_GEOM[MON[p]['body']]['torso']
    ctx.rectangle(-2000, -2000, 5000, 5000)
    p_ellipse(ctx, tx, ty, trx - inset, try_ - inset)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.clip()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def _neck(ctx, p):
    """A short neck from under the chin down into the torso, so the head sits
    on the body at the room's face and body points instead of floating on it.
    Its foot covers the torso's outline and stops just inside it, where the
    torso's own skin takes over."""
    m = MON[p]
    cx, cy, rx, ry = m['head']
    tx, ty, trx, try_ = BODY_GEOM[m['body']]['torso']
    foot = ty + try_ - 60  # well inside the torso: the clip below decides where the neck ends
    top = cy - ry * 0.5
    hw = NECK_HALF

    def path():
        ctx.move_to(cx - hw, top)
        ctx.curve_to(cx - hw, top - 40, cx - hw - 6, foot + 30, cx - hw - 14, foot)
        ctx.line_to(cx + hw + 14, foot)
        ctx.curve_to(cx + hw + 6, foot + 30, cx + hw, top - 40, cx + hw, top)
        ctx.close_path()
    ctx.save()
    _torso_clip_outside(ctx, p, 4)
    # shaded under the chin, as light as the torso's lit top where it joins it
    fill_src(ctx, path, grad(ctx, cx, top, cx, ty + try_ - 4,
                             [(0, darken(m['skin'], 0.08)), (1, lighten(m['skin'], 0.26))]))
    ctx.restore()
    ctx.save()
    _torso_clip_outside(ctx, p, 0)
    for s in (-1, 1):
        line(ctx, [(cx + s * hw, top), (cx + s * hw, top - 40), (cx + s * (hw + 6), foot + 30),
                   (cx + s * (hw + 14), foot)], OUTLINE, LW, smooth=True)
    ctx.restore()
    # the chin's shadow on the neck
    fill(ctx, lambda: p_ellipse(ctx, cx, cy - ry + 4, hw * 0.9, 12), darken(m['skin'], 0.22), 0.55)


def head_meets_body(p):
    """Whether the drawn head would otherwise float above the torso."""
    return p != 2


def draw_head(ctx, p):
    m = MON[p]
    cx, cy, rx, ry = m['head']
    if head_meets_body(p):
        _neck(ctx, p)
    if p == 2:
        _ears(ctx, p)
    if p == 4:
        _antenna(ctx, p)
    if p == 1:
        _horns(ctx, p)
    shape(ctx, head_path(ctx, p), m['skin'], hi=0.3)
    if p == 3:
        _hair(ctx, p)
        for fx, fy in ((-0.55, -0.28), (-0.48, -0.36), (-0.62, -0.38), (0.55, -0.28), (0.48, -0.36), (0.62, -0.38)):
            fill(ctx, lambda fx=fx, fy=fy: p_circle(ctx, cx + rx * fx, cy + ry * fy, 4.5), darken(m['skin'], 0.25), 0.8)
    if p == 4:
        for fx, fy, fr in ((-0.75, 0.2, 13), (0.78, 0.35, 10), (-0.45, 0.62, 9), (0.6, -0.4, 11)):
            fill(ctx, lambda fx=fx, fy=fy, fr=fr: p_circle(ctx, cx + rx * fx, cy + ry * fy, fr),
                 darken(m['skin'], 0.14), 0.85)


def _cheeks(ctx, p, a=0.55, big=False):
    m = MON[p]
    mx, my = m['mouth']
    for s in (-1, 1):
        x = mx + s * (m['mw'] / 2.0 + 46)
        fill(ctx, lambda x=x: p_ellipse(ctx, x, my + 34, 30 if big else 24, 16 if big else 13), P['blush'], a)


def _nose(ctx, p):
    m = MON[p]
    mx, my = m['mouth']
    ey = (eye_centre(p, 0)[1] + eye_centre(p, 1)[1]) / 2.0
    ny = my + (ey - my) * 0.42
    shape(ctx, lambda: p_ellipse(ctx, mx + 2, ny, 15, 10), darken(m['skin'], 0.18), lw=4, hi=0.5)


def _along(pts, n=6):
    """Points along the polyline, for clearance tests of a smooth stroke."""
    out = []
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        out += [(x0 + (x1 - x0) * k / float(n), y0 + (y1 - y0) * k / float(n)) for k in range(n + 1)]
    return out


def _brows(ctx, p, kind):
    r = eye_radius(p)
    for side in (0, 1):
        ex, ey = eye_centre(p, side)
        s = -1 if side == 0 else 1  # -1 left brow
        y = ey + r + 16
        half = r * 0.85
        inner = (ex - s * half, y)
        outer = (ex + s * half, y)
        mid = (ex, y + 6)
        if kind == 'sad':
            inner, mid, outer = (ex - s * half, y + 12), (ex, y + 6), (ex + s * half, y - 4)
        elif kind == 'happy':
            inner, mid, outer = (ex - s * half, y + 4), (ex, y + 14), (ex + s * half, y + 4)
        elif kind == 'worried':
            inner, mid, outer = (ex - s * half, y - 2), (ex, y + 2), (ex + s * half, y + 8)
        elif kind == 'up':
            inner, mid, outer = (ex - s * half, y + 10), (ex, y + 18), (ex + s * half, y + 10)
        elif kind == 'ouch':
            if side == 0:
                inner, mid, outer = (ex - s * half, y + 14), (ex, y + 8), (ex + s * half, y - 2)
            else:
                inner, mid, outer = (ex - s * half, y - 4), (ex, y + 0), (ex + s * half, y + 10)
        pts = [inner, mid, outer]
        dy = clear_of_lids(p, _along(pts), 4.5, 1.0)
        line(ctx, [(x, y + dy) for x, y in pts], OUTLINE, 7.5, smooth=True)


def _mouth_open(ctx, x, y, w, h, top_curve=6, tongue=True, teeth=True):
    def path():
        ctx.move_to(x - w / 2, y + h * 0.3)
        ctx.curve_to(x - w / 4, y + h * 0.3 + top_curve, x + w / 4, y + h * 0.3 + top_curve, x + w / 2, y + h * 0.3)
        ctx.curve_to(x + w / 2, y - h * 0.9, x - w / 2, y - h * 0.9, x - w / 2, y + h * 0.3)
        ctx.close_path()

    def inside():
        fill(ctx, path, hexc('7a1f3d'))
        if tongue:
            fill(ctx, lambda: p_ellipse(ctx, x, y - h * 0.55, w * 0.3, h * 0.3), hexc('ff6f91'))
        if teeth:
            fill(ctx, lambda: p_rrect_c(ctx, x, y + h * 0.28, w * 0.6, h * 0.22, 4), WHITE)
    with_clip(ctx, path, inside)
    stroke(ctx, path, OUTLINE, 6)


def _tear(ctx, p, x, y, s=1.0):
    # a drop's point reaches about 2.2 radii above its centre
    r = 8 * s
    y += clear_of_lids(p, [(x + dx, y + dy) for dx in (-r, 0, r) for dy in (-r, 0, r * 2.2)], 2.5, -1.0)
    shape(ctx, lambda: p_drop(ctx, x, y, r), P['sky'], lw=3.5, hi=0.6)


def _sweat(ctx, x, y):
    shape(ctx, lambda: p_drop(ctx, x, y, 9), lighten(P['sky'], 0.2), lw=3.5, hi=0.6)


def draw_expression(ctx, p, expr):
    m = MON[p]
    mx, my = m['mouth']
    mw = m['mw']
    _nose(ctx, p)
    lx, ly = eye_centre(p, 0)
    rx_, ry_ = eye_centre(p, 1)
    r = eye_radius(p)
    if expr == 'normal':
        _cheeks(ctx, p, 0.45)
        _brows(ctx, p, 'flat')
        line(ctx, [(mx - mw / 2, my + 10), (mx, my - 14), (mx + mw / 2, my + 10)], OUTLINE, 7, smooth=True)
        line(ctx, [(mx - mw / 2 - 6, my + 16), (mx - mw / 2 + 4, my + 6)], OUTLINE, 5)
        line(ctx, [(mx + mw / 2 + 6, my + 16), (mx + mw / 2 - 4, my + 6)], OUTLINE, 5)
    elif expr == 'sad':
        _brows(ctx, p, 'sad')
        line(ctx, [(mx - mw / 2, my - 12), (mx - mw / 4, my + 4), (mx, my + 8), (mx + mw / 4, my + 4),
                   (mx + mw / 2, my - 12)], OUTLINE, 7, smooth=True)
        _tear(ctx, p, lx - r * 0.3, ly - r - 22)
        _tear(ctx, p, rx_ + r * 0.4, ry_ - r - 30, 0.8)
    elif expr == 'happy':
        _cheeks(ctx, p, 0.65, big=True)
        _brows(ctx, p, 'happy')
        _mouth_open(ctx, mx, my + 6, mw * 1.15, 56, top_curve=-4)
        sparkle(ctx, mx - mw - 40, my + 120, 12, P['yellow'])
        sparkle(ctx, mx + mw + 46, my + 140, 9, P['yellow'])
    elif expr == 'drop_medicine':
        _cheeks(ctx, p, 0.4)
        _brows(ctx, p, 'up')
        path = lambda: p_ellipse(ctx, mx, my, 26, 30)
        with_clip(ctx, path, lambda: (fill(ctx, path, hexc('7a1f3d')),
                                      fill(ctx, lambda: p_ellipse(ctx, mx, my - 20, 18, 14), hexc('ff6f91'))))
        stroke(ctx, path, OUTLINE, 6)
    elif expr == 'injection':
        _brows(ctx, p, 'worried')
        path = lambda: p_rrect_c(ctx, mx, my, mw * 0.95, 34, 15)
        fill(ctx, path, WHITE)
        for k in (-0.3, 0.0, 0.3):
            line(ctx, [(mx + k * mw * 0.95, my - 15), (mx + k * mw * 0.95, my + 15)], OUTLINE, 3.5)
        line(ctx, [(mx - mw * 0.47, my), (mx + mw * 0.47, my)], OUTLINE, 3.5)
        stroke(ctx, path, OUTLINE, 6)
        _sweat(ctx, m['head'][0] + m['head'][2] * 0.72, m['head'][1] + m['head'][3] * 0.3)
    elif expr == 'remove_splinters':
        _brows(ctx, p, 'ouch')
        pts = [(mx - mw * 0.42, my + 8), (mx - mw * 0.2, my + 14), (mx, my + 8), (mx + mw * 0.2, my + 14),
               (mx + mw * 0.42, my + 8), (mx + mw * 0.3, my - 18), (mx - mw * 0.3, my - 18)]
        path = lambda: p_smooth(ctx, pts, True, 0.6)
        with_clip(ctx, path, lambda: (fill(ctx, path, hexc('7a1f3d')),
                                      fill(ctx, lambda: p_ellipse(ctx, mx, my - 18, mw * 0.22, 10), hexc('ff6f91'))))
        stroke(ctx, path, OUTLINE, 6)
        hx, hy, hrx, hry = m['head']
        for k, (sx, sy) in enumerate(((hx - hrx * 0.95, hy + hry * 0.55), (hx + hrx * 0.9, hy + hry * 0.65))):
            fill(ctx, lambda sx=sx, sy=sy: p_star(ctx, sx, sy, 16, 7, 5, 90), P['yellow'])
            stroke(ctx, lambda sx=sx, sy=sy: p_star(ctx, sx, sy, 16, 7, 5, 90), OUTLINE, 3)
        _sweat(ctx, hx - hrx * 0.7, hy + hry * 0.35)
    else:
        raise ValueError('unknown expression ' + expr)


def draw_face(ctx, p, expr):
    draw_head(ctx, p)
    draw_expression(ctx, p, expr)


@painter('face')
def paint_face(ctx, w, h, name, p, expr):
    centre_on(ctx, w, h, *MON[p]['face_pt'])
    draw_face(ctx, p, expr)


# ---------------------------------------------------------------- eyes

def draw_eyeball(ctx, p, x, y, r, look_deg=70.0, look=0.32):
    m = MON[p]
    shape(ctx, lambda: p_circle(ctx, x, y, r), WHITE, lw=max(3.5, r * 0.16), shade=0.4, hi=0)
    a = math.radians(look_deg)
    ix, iy = x + math.cos(a) * r * look, y + math.sin(a) * r * look
    with_clip(ctx, lambda: p_circle(ctx, x, y, r - 1), lambda: (
        fill_src(ctx, lambda: p_circle(ctx, ix, iy, r * 0.56),
                 rgrad(ix, iy + r * 0.2, 0, r * 0.6, [(0, lighten(m['iris'], 0.35)), (1, m['iris'])])),
        fill(ctx, lambda: p_circle(ctx, ix, iy, r * 0.3), hexc('1d1230')),
        fill(ctx, lambda: p_circle(ctx, ix - r * 0.18, iy + r * 0.2, r * 0.14), WHITE),
        fill(ctx, lambda: p_circle(ctx, ix + r * 0.15, iy - r * 0.16, r * 0.06), WHITE)))


@painter('eye')
def paint_eye(ctx, w, h, name, p, side):
    # The eye turns about its anchor while the finger moves; the pupil is drawn
    # looking 70 degrees up so that the room's rotation (70 - angle) points it
    # at the finger.
    draw_eyeball(ctx, p, w / 2.0, h / 2.0, eye_radius(p) * (w / float(MON[p]['eye'])))


def draw_lids(ctx, p, frame):
    """Blink overlay frames: 0 lashes only (eyes open), 1 nearly shut, 2 shut,
    3 squeezed shut (patient 3's long blink).

    A blink can come while a finger moves and the eyeballs have turned away
    from their rest place, so a shut frame first lays the head's own skin,
    drawn exactly as the face draws it, over the whole disc each eyeball can
    reach; the closed lid is drawn on that at the eye's rest place."""
    m = MON[p]
    lid = darken(m['skin'], 0.06)
    r = eye_radius(p) + 1.5
    if frame:
        covers = lambda: [p_circle(ctx, *lid_reach(p, side)) for side in (0, 1)]
        with_clip(ctx, covers, lambda: draw_head(ctx, p))
    for side in (0, 1):
        x, y = eye_centre(p, side)
        s = -1 if side == 0 else 1
        if frame == 0:
            for k, a in enumerate((110, 90, 70) if p != 3 else (120, 100, 80, 60)):
                aa = math.radians(a + s * 6)
                line(ctx, [(x + math.cos(aa) * r, y + math.sin(aa) * r),
                           (x + math.cos(aa) * (r + 9), y + math.sin(aa) * (r + 9))], OUTLINE, 4)
            continue
        shape(ctx, lambda x=x, y=y: p_circle(ctx, x, y, r), lid, lw=4.5, hi=0)
        if frame == 1:
            # the lid not quite down: a crease above a gently curved lash line
            line(ctx, [(x - r * 0.7, y + r * 0.45), (x, y + r * 0.58), (x + r * 0.7, y + r * 0.45)],
                 darken(lid, 0.18), 3.5, smooth=True)
            line(ctx, [(x - r * 0.9, y - r * 0.05), (x, y - r * 0.25), (x + r * 0.9, y - r * 0.05)], OUTLINE, 5,
                 smooth=True)
        elif frame == 2:
            line(ctx, [(x - r * 0.85, y), (x, y - r * 0.4), (x + r * 0.85, y)], OUTLINE, 5, smooth=True)
        else:
            line(ctx, [(x - r * 0.8, y + r * 0.25), (x - r * 0.1, y - r * 0.1), (x + r * 0.8, y + r * 0.3)],
                 OUTLINE, 5, smooth=True)
            line(ctx, [(x - r * 0.8, y - r * 0.35), (x - r * 0.1, y - r * 0.1), (x + r * 0.8, y - r * 0.4)],
                 OUTLINE, 5, smooth=True)
        low = -0.3 if frame == 1 else -0.45
        for a in (-110, -90, -70):
            aa = math.radians(a)
            line(ctx, [(x + math.cos(aa) * r * 0.6, y + r * low + math.sin(aa) * r * 0.1 - 2),
                       (x + math.cos(aa) * r * 0.8, y + r * low + math.sin(aa) * r * 0.1 - 8)], OUTLINE, 3.5)


@painter('lids')
def paint_lids(ctx, w, h, name, p, frame):
    centre_on(ctx, w, h, *MON[p]['face_pt'])
    draw_lids(ctx, p, frame)


@painter('fever_mask')
def paint_fever_mask(ctx, w, h, name, p):
    """A hot, feverish face that keeps its own colour: glowing red cheeks,
    heat waves rising on the forehead and drops of sweat. A tint
    over the whole face would turn green and blue skin brown."""
    centre_on(ctx, w, h, *MON[p]['face_pt'])
    m = MON[p]
    cx, cy, rx, ry = m['head']
    mx, my = m['mouth']

    def inside():
        for s in (-1, 1):
            x = mx + s * (m['mw'] / 2 + 46)
            fill_src(ctx, lambda x=x: p_ellipse(ctx, x, my + 34, 40, 26),
                     rgrad(x, my + 34, 0, 40, [(0, hexc('ff2f55'), 0.9), (0.6, hexc('ff4d6d'), 0.7),
                                                (1, hexc('ff4d6d'), 0.0)]))
            fill(ctx, lambda x=x: p_ellipse(ctx, x - 8, my + 42, 8, 5), WHITE, 0.6)
    with_clip(ctx, head_path(ctx, p), inside)
    # heat waves rising on the forehead
    for k in (-1, 0, 1):
        x0 = cx - 4 + k * 40
        pts = [(x0, cy + ry * 0.58), (x0 + 8, cy + ry * 0.68), (x0, cy + ry * 0.78), (x0 + 8, cy + ry * 0.88)]
        dy = clear_of_lids(p, pts, 4, 1.0)
        line(ctx, [(x, y + dy) for x, y in pts], hexc('ff3b3b'), 6, 0.9, smooth=True)
    _sweat(ctx, cx - rx * 0.78, cy + ry * 0.3)
    _sweat(ctx, cx + rx * 0.8, cy + ry * 0.1)


# ---------------------------------------------------------------- casts

# Where each cast lies in its picture (the picture's own points, drawn for the
# right arm and leg; the room flips them for the left). The room centres the
# pictures on its cast slots, so these ranges put a cast on the limb between
# the hand or foot and the join with the torso, and a leg cast above the tray
# (its top edge is at y 190). Arm: x from, x to, centre y, turn in degrees,
# thickness; leg: y from, y to, width.
CAST_FIT = {
    1: dict(arm=(45, 124, 48, 0, 84), leg=(44, 96, 92)),
    2: dict(arm=(36, 124, 48, -3, 80), leg=(24, 70, 88)),
    4: dict(arm=(34, 106, 48, -12, 72), leg=(8, 90, 92)),
}


@painter('cast')
def paint_cast(ctx, w, h, name, p, part):
    """White plaster casts (the room tints them with the chosen colour); the
    outline and wraps stay dark under any tint."""
    base = hexc('f7f7f7')
    wrap = hexc('cfd6de')
    if part == 'arm':
        x0, x1, cy, turn, th = CAST_FIT[p]['arm']
        ln = x1 - x0
        ctx.save()
        ctx.translate((x0 + x1) / 2.0, cy)
        ctx.rotate(math.radians(turn))
        shape(ctx, lambda: p_rrect_c(ctx, 0, 0, ln, th, th / 2.6), base, hi=0.5)
        for k in range(3):
            x = -ln / 2.0 + ln * (k + 1) / 4.0
            line(ctx, [(x - 8, -th / 2 + 8), (x + 8, th / 2 - 8)], wrap, 4)
        # the soft cuff at the hand's end
        shape(ctx, lambda: p_rrect_c(ctx, ln / 2.0 - 8, 0, 16, th + 2, 8), hexc('e8e8e8'), lw=4, hi=0)
        ctx.restore()
    else:
        y0, y1, tw = CAST_FIT[p]['leg']
        ht = y1 - y0
        cy = (y0 + y1) / 2.0
        shape(ctx, lambda: p_rrect_c(ctx, w / 2, cy, tw, ht, min(tw, ht) / 2.6), base, hi=0.5)
        for k in range(max(1, int(ht / 26))):
            y = y0 + ht * (k + 1) / (int(ht / 26) + 1.0)
            line(ctx, [(w / 2 - tw / 2 + 8, y - 8), (w / 2 + tw / 2 - 8, y + 8)], wrap, 4)
        # the soft cuff at the foot's end
        shape(ctx, lambda: p_rrect_c(ctx, w / 2, y0 + 7, tw, 14, 7), hexc('e8e8e8'), lw=4, hi=0)


# ---------------------------------------------------------------- portraits

def draw_patient(ctx, p, expr='normal', lids=0):
    """The whole patient as it stands in the exam room, in design points."""
    m = MON[p]
    variant = m['body']
    skin = m['skin'] if p != 3 else MON[3]['skin']
    belly = m['belly']
    draw_body(ctx, variant, skin, belly, p)
    draw_face(ctx, p, expr)
    for side in (0, 1):
        x, y = eye_centre(p, side)
        draw_eyeball(ctx, p, x, y, eye_radius(p), look_deg=-90, look=0.15)
    draw_lids(ctx, p, lids)


PATIENT_BOUNDS = (60, 100, 650, 900)  # x, y, w, h in design points around every patient


def draw_patient_in_box(ctx, p, x, y, w, h, expr='normal'):
    bx, by, bw, bh = PATIENT_BOUNDS
    s = min(w / float(bw), h / float(bh))
    ctx.save()
    ctx.translate(x + w / 2.0, y + h / 2.0)
    ctx.scale(s, s)
    ctx.translate(-(bx + bw / 2.0), -(by + bh / 2.0))
    draw_patient(ctx, p, expr)
    ctx.restore()


@painter('patient_full')
def paint_patient_full(ctx, w, h, name, p, expr='normal', wave=0):
    draw_patient_in_box(ctx, p, 4, 4, w - 8, h - 8, expr)
    if wave:
        sparkle(ctx, 40, h - 60, 18, P['yellow'])
        sparkle(ctx, w - 40, h - 90, 14, P['yellow'])
        sparkle(ctx, w - 70, 80, 10, WHITE)


@painter('patient_card')
def paint_patient_card(ctx, w, h, name, p):
    cols = {1: hexc('c9f7b0'), 2: hexc('e6d4ff'), 3: hexc('ffd9b0'), 4: hexc('c8e4ff')}
    card = lambda: p_rrect_c(ctx, w / 2, h / 2, w - 12, h - 12, 30)
    shape(ctx, card, cols[p], hi=0)
    with_clip(ctx, card, lambda: (
        fill_src(ctx, lambda: p_circle(ctx, w / 2, h * 0.55, w * 0.5),
                 rgrad(w / 2, h * 0.55, 0, w * 0.5, [(0, WHITE, 0.8), (1, WHITE, 0.0)])),
        draw_patient_in_box(ctx, p, 14, 30, w - 28, h - 44, 'normal')))
    stroke(ctx, card, OUTLINE, LW)
    # the patient's number as dots, so a child can tell the cards apart by count too
    for i in range(p):
        x = w / 2 + (i - (p - 1) / 2.0) * 24
        shape(ctx, lambda x=x: p_circle(ctx, x, 26, 8), P['yellow'], lw=3, hi=0)
