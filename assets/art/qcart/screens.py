"""Backgrounds and full-screen pictures: splash, home front, waiting room,
room choice, examination room, blood pressure check, good-job panel and the
stomach check. Flat colour areas with a few gradients keep the files small."""
import math

import cairo

from .core import (OUTLINE, LW, P, WHITE, hexc, lighten, darken, mix, shape, fill, stroke, line, tube, p_circle,
                   p_ellipse, p_rrect, p_rrect_c, p_poly, p_smooth, p_star, p_heart, p_drop, p_capsule, p_cloud,
                   set_col, with_clip, sparkle, shadow, highlight, rgrad, grad, fill_src, text, seeded, union_shape, draw_fitted)
from .registry import painter
from .monsters import MON, draw_patient_in_box
from . import exam
from .ui import button_base, icon_arrow
from .bleed import extent, phase


def sky(ctx, w, h, top=hexc('7fd0ff'), bottom=hexc('d6f2ff')):
    ctx.set_source(grad(ctx, 0, h, 0, 0, [(0, top), (1, bottom)]))
    ctx.paint()


def clouds(ctx, pts):
    for x, y, s in pts:
        fill(ctx, lambda x=x, y=y, s=s: p_cloud(ctx, x, y, 160 * s, 60 * s), WHITE, 0.95)


def red_cross(ctx, cx, cy, s, col=P['red']):
    shape(ctx, lambda: p_rrect_c(ctx, cx, cy, s, s * 0.34, s * 0.08), col, lw=LW * 0.8, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, cx, cy, s * 0.34, s, s * 0.08), col, lw=LW * 0.8, hi=0)
    fill(ctx, lambda: p_rrect_c(ctx, cx, cy, s * 0.3, s * 0.3, 2), col)


# ---------------------------------------------------------------- splash

@painter('splash')
def paint_splash(ctx, w, h, name, layout, bounds=None):
    sky(ctx, w, h, hexc('ffb3d9'), hexc('fff0c2'))
    cx = w / 2.0
    # the rays reach the farthest corner of what is drawn
    reach = max(w, h) if bounds is None else max(w, h) + math.hypot(*bounds[2:])
    for k in range(12):
        a = k * math.pi / 6
        ctx.new_path()
        ctx.move_to(cx, h * 0.62)
        ctx.arc(cx, h * 0.62, reach, a, a + math.pi / 12)
        ctx.close_path()
        set_col(ctx, WHITE, 0.22)
        ctx.fill()
    # the publisher's mark: a friendly round badge with a star, kept clear of
    # the play picture (portrait (398, 236), landscape (538, 203))
    if layout == 'landscape':
        bx, by, tx, ty = 300, 470, 690, 500
    else:
        bx, by, tx, ty = cx, 700, cx, 470
    shape(ctx, lambda: p_circle(ctx, bx, by, 140), P['purple'], hi=0.3)
    shape(ctx, lambda: p_star(ctx, bx, by, 94, 43, 5, 90, 0.2), P['yellow'], hi=0.4)
    for k, (dx, dy) in enumerate(((-180, 110), (190, 80), (-150, -130), (170, -120))):
        sparkle(ctx, bx + dx, by + dy, 22 - k * 3, WHITE)
    text(ctx, 'Quibbleton', tx, ty + 40, 70, P['yellow'])
    text(ctx, 'Clinic', tx, ty - 40, 58, WHITE)


@painter('play_button')
def paint_play_button(ctx, w, h, name):
    button_base(ctx, w / 2.0, h / 2.0, w / 2.0 - 6, h / 2.0 - 6, P['green'])
    shape(ctx, lambda: p_smooth(ctx, [(w * 0.38, h * 0.28), (w * 0.38, h * 0.72), (w * 0.74, h * 0.5)], True, 0.25),
          WHITE, hi=0)


# ---------------------------------------------------------------- home

DOORWAY = (107, 100, 648, 620)


@painter('home_bg')
def paint_home_bg(ctx, w, h, name, frame, bounds=None):
    x0, y0, x1, y1 = extent(bounds, w, h)
    sky(ctx, w, h)
    clouds(ctx, [(120, 930, 1.0), (600, 960, 0.8), (420, 880, 0.6)] if frame == 1 else
           [(140, 930, 1.0), (580, 960, 0.8), (440, 880, 0.6)])
    if bounds is not None:
        # more sky above the clinic: clouds drifting with the frames like the others
        d = 0 if frame == 1 else 20
        clouds(ctx, [(-40 + d, 1250, 0.9), (330 - d, 1330, 0.7), (700 + d, 1180, 1.0), (860 - d, 1360, 0.6),
                     (180 + d, 1120, 0.5)])
    fill(ctx, lambda: p_rrect(ctx, x0, y0, x1 - x0, 130 - y0, 0), hexc('8ad06a'))
    fill(ctx, lambda: p_rrect(ctx, x0, y0, x1 - x0, 60 - y0, 0), hexc('77bf58'))
    if bounds is not None:
        # the lawn in front of the clinic: tufts of grass and a few flowers,
        # the same on both frames
        for gx, gy in ((-60, -70), (140, -160), (330, -60), (520, -210), (700, -90), (850, -250), (40, -300),
                       (420, -330), (620, -300), (250, -250)):
            for a in (-25, 0, 25):
                ra = math.radians(90 + a)
                line(ctx, [(gx, gy), (gx + math.cos(ra) * 26, gy + math.sin(ra) * 26)], hexc('5cae45'), 6)
        for fx, fy, c in ((60, -120, P['rose']), (260, -110, P['yellow']), (470, -140, P['pink']), (780, -160, P['yellow']),
                          (-90, -220, P['pink']), (340, -290, P['rose']), (560, -250, P['yellow']), (890, -330, P['rose'])):
            for k in range(5):
                ra = math.radians(90 + k * 72)
                shape(ctx, lambda fx=fx, fy=fy, ra=ra, c=c: p_circle(ctx, fx + math.cos(ra) * 11, fy + math.sin(ra) * 11,
                                                                      8), c, lw=3, hi=0)
            shape(ctx, lambda fx=fx, fy=fy: p_circle(ctx, fx, fy, 7), WHITE, lw=3, hi=0)
    # the clinic
    shape(ctx, lambda: p_rrect(ctx, 40, 90, w - 80, 730, 20), hexc('fff4e0'), hi=0, shade=0.2)
    shape(ctx, lambda: p_poly(ctx, [(20, 810), (384, 960), (748, 810)]), hexc('ff7a6b'), hi=0.2)
    # a sign with a cross that lights up on the second frame
    shape(ctx, lambda: p_rrect_c(ctx, 384, 860, 130, 110, 22), WHITE, hi=0, shade=0.3)
    red_cross(ctx, 384, 860, 80, P['red'] if frame == 1 else hexc('ff3b3b'))
    if frame == 2:
        for a in range(0, 360, 45):
            ra = math.radians(a)
            line(ctx, [(384 + math.cos(ra) * 70, 860 + math.sin(ra) * 62), (384 + math.cos(ra) * 92, 860 + math.sin(ra) * 80)],
                 P['yellow'], 6)
    for x in (80, 688):
        for y in (700,):
            shape(ctx, lambda x=x, y=y: p_rrect_c(ctx, x, y, 70, 90, 12), hexc('bfe9ff'), hi=0.4)
            line(ctx, [(x, y - 45), (x, y + 45)], OUTLINE, 4)
    x0, y0, x1, y1 = DOORWAY
    shape(ctx, lambda: p_rrect(ctx, x0 - 20, y0 - 4, x1 - x0 + 40, y1 - y0 + 30, 26), hexc('c98a4b'), hi=0)
    fill_src(ctx, lambda: p_rrect(ctx, x0, y0, x1 - x0, y1 - y0, 12),
             grad(ctx, 0, y1, 0, y0, [(0, hexc('ffe9a8')), (1, hexc('ffd2e6'))]))
    stroke(ctx, lambda: p_rrect(ctx, x0, y0, x1 - x0, y1 - y0, 12), OUTLINE, 4)
    fill(ctx, lambda: p_rrect(ctx, x0, y0, x1 - x0, 40, 0), hexc('ffc1d8'))
    shape(ctx, lambda: p_rrect(ctx, 60, 80, w - 120, 26, 10), hexc('d9d9e6'), hi=0)
    for x, s in ((20, 1.0), (730, 0.9)):
        shape(ctx, lambda x=x, s=s: p_circle(ctx, x, 150, 70 * s), hexc('5cc85c'), hi=0.3)
        for fx, fy, c in ((-20, 20, P['rose']), (25, 35, P['yellow']), (10, -20, P['pink'])):
            shape(ctx, lambda x=x, fx=fx, fy=fy, c=c: p_circle(ctx, x + fx, 150 + fy, 9), c, lw=3, hi=0)


@painter('door')
def paint_door(ctx, w, h, name, side):
    col = hexc('6cc7ff')
    shape(ctx, lambda: p_rrect(ctx, 3, 3, w - 6, h - 6, 10), col, hi=0.2)
    win = lambda: p_rrect(ctx, 30, h * 0.5, w - 60, h * 0.42, 14)
    shape(ctx, win, hexc('dff6ff'), lw=4.5, hi=0.6)
    shape(ctx, lambda: p_rrect(ctx, 30, 40, w - 60, h * 0.36, 12), darken(col, 0.12), lw=4, hi=0)
    hx = w - 24 if side == 'L' else 24
    shape(ctx, lambda: p_rrect_c(ctx, hx, h * 0.45, 14, 70, 7), hexc('ffd43b'), lw=4, hi=0.5)


@painter('middle_door')
def paint_middle_door(ctx, w, h, name):
    shape(ctx, lambda: p_rrect(ctx, 3, 3, w - 6, h - 6, 16), hexc('ffffff'), hi=0, shade=0.3)
    shape(ctx, lambda: p_rrect(ctx, 22, 22, w - 44, h - 44, 12), hexc('e9f7ff'), lw=4, hi=0.5)
    red_cross(ctx, w / 2.0, h * 0.62, 90)
    for k in range(3):
        line(ctx, [(40, 70 + k * 26), (w - 40, 70 + k * 26)], hexc('bfe3ff'), 4)


@painter('home_play')
def paint_home_play(ctx, w, h, name):
    # hangs from its top edge (anchor 0.5, 1)
    for x in (w * 0.3, w * 0.7):
        line(ctx, [(w / 2.0, h - 4), (x, h - 56)], OUTLINE, 5)
    shape(ctx, lambda: p_circle(ctx, w / 2.0, h - 8, 7), hexc('c98a4b'), lw=3.5, hi=0)
    board = lambda: p_rrect(ctx, 10, 8, w - 20, h - 68, 30)
    shape(ctx, board, P['orange'], hi=0.35)
    stroke(ctx, lambda: p_rrect(ctx, 24, 22, w - 48, h - 96, 20), lighten(P['orange'], 0.4), 4)
    cx, cy = w / 2.0, 8 + (h - 68) / 2.0
    shape(ctx, lambda: p_smooth(ctx, [(cx - 30, cy - 38), (cx - 30, cy + 38), (cx + 42, cy)], True, 0.25), WHITE, hi=0)


@painter('home_more')
def paint_home_more(ctx, w, h, name):
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 10, h - 10, 30), P['purple'], hi=0.35)
    for dx in (-1, 1):
        for dy in (-1, 1):
            c = {(-1, -1): P['yellow'], (1, -1): P['lime'], (-1, 1): P['sky'], (1, 1): P['rose']}[(dx, dy)]
            shape(ctx, lambda dx=dx, dy=dy, c=c: p_rrect_c(ctx, w / 2.0 - 18 + dx * 20, h / 2.0 + dy * 20, 32, 32, 8), c,
                  lw=3.5, hi=0.3)
    shape(ctx, lambda: p_circle(ctx, w - 36, h / 2.0, 20), WHITE, lw=4, hi=0)
    line(ctx, [(w - 46, h / 2.0), (w - 26, h / 2.0)], P['purple'], 6)
    line(ctx, [(w - 36, h / 2.0 - 10), (w - 36, h / 2.0 + 10)], P['purple'], 6)


@painter('dustbin')
def paint_dustbin(ctx, w, h, name):
    body = lambda: p_poly(ctx, [(24, h - 46), (w - 24, h - 46), (w - 36, 8), (36, 8)])
    shape(ctx, body, P['green'], hi=0.3)
    for k in range(3):
        x = 50 + k * (w - 100) / 2.0
        line(ctx, [(x, h - 62), (x + (k - 1) * 6, 24)], darken(P['green'], 0.2), 6)
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h - 36, w - 26, 22, 10), darken(P['green'], 0.1), hi=0.3)
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h - 16, 46, 18, 8), darken(P['green'], 0.1), lw=4, hi=0)
    # a recycling smile
    line(ctx, [(w / 2.0 - 22, 74), (w / 2.0, 60), (w / 2.0 + 22, 74)], WHITE, 6, smooth=True)
    for s in (-1, 1):
        fill(ctx, lambda s=s: p_circle(ctx, w / 2.0 + s * 16, 100, 6), WHITE)


@painter('dust')
def paint_dust(ctx, w, h, name, n, edge=0):
    """A dust bunny: a soft clump of grey fluff with a many-bumped edge, curly
    hairs and a stray thread sticking out, little curls of fibre on it and a
    crumb or two. (A smooth outline with a swirl read as a stone.) `edge` is
    how far above the picture's bottom the screen ends, for a piece whose home
    point lies near the bottom edge: a smaller clump lies above it."""
    k = (h - edge - 4) / float(h)

    def draw(c):
        c.translate(w * (1 - k) / 2.0, edge)
        c.scale(k, k)
        draw_dust_bunny(c, w, h, name, n)
    draw_fitted(ctx, w, h, draw, margin=2)


def draw_dust_bunny(ctx, w, h, name, n):
    rnd = seeded(name)
    base = [hexc('aca6b8'), hexc('b4ac9f'), hexc('a7a2b3'), hexc('b2a9a2')][n - 1]
    dark = darken(base, 0.42)
    cx, cy = w / 2.0, h / 2.0 + 1
    rx, ry = w / 2.0 - 13, h / 2.0 - 12

    def rim(a, k=1.0):
        # a lumpy ellipse, so that each clump has its own silhouette
        bump = 1.0 + 0.06 * math.sin(3 * a + n) + 0.04 * math.sin(5 * a + 2 * n)
        return cx + math.cos(a) * rx * k * bump, cy + math.sin(a) * ry * k * bump

    shadow(ctx, cx, 8, rx * 1.0, 5, 0.3)
    # curly hairs and a longer thread behind the clump, so they grow out of it
    for k in range(22):
        a = 2 * math.pi * (k + rnd.uniform(0.1, 0.9)) / 22
        x0, y0 = rim(a, 0.85)
        ux, uy = math.cos(a), math.sin(a) * 0.8
        px, py = -uy, ux
        side = rnd.choice((-1, 1))
        ln = rnd.uniform(10, 15)
        pts = [(x0, y0), (x0 + ux * ln * 0.6 + px * side * 3, y0 + uy * ln * 0.6 + py * side * 3),
               (x0 + ux * ln - px * side * 2, y0 + uy * ln - py * side * 2)]
        if k % 3 == 0:  # every third one curls at its tip
            pts.append((x0 + ux * ln * 0.8 - px * side * 6, y0 + uy * ln * 0.8 - py * side * 6))
        line(ctx, pts, OUTLINE, 2.2, smooth=True)
    a = (0.35 if n % 2 else math.pi - 0.35) + rnd.uniform(-0.2, 0.2)
    x0, y0 = rim(a, 0.9)
    dx = 1 if math.cos(a) > 0 else -1
    line(ctx, [(x0, y0), (x0 + dx * 7, y0 + 6), (x0 + dx * 3, y0 + 11), (x0 + dx * 9, y0 + 15)], OUTLINE, 2.2,
         smooth=True)
    # the fluff: a many-bumped cloud, outlined round the whole only
    bumps = []
    for k in range(30):
        a = 2 * math.pi * (k + rnd.uniform(-0.3, 0.3)) / 30
        bx, by = rim(a, rnd.uniform(0.86, 0.96))
        bumps.append((bx, by, rnd.uniform(0.09, 0.15) * (rx + ry)))

    def cloud():
        p_ellipse(ctx, cx, cy, rx * 0.9, ry * 0.85)
        for bx, by, br in bumps:
            p_ellipse(ctx, bx, by, br * 0.75, br * 0.62)
    union_shape(ctx, cloud, base, lw=3.0, shade=0.8)
    # light on the upper fluff, fibre curls all over
    with_clip(ctx, cloud, lambda: highlight(ctx, cx - rx * 0.25, cy + ry * 0.45, rx * 0.45, ry * 0.3, 10, 0.35))
    for k in range(5):
        fx, fy = rim(rnd.uniform(0, 2 * math.pi), rnd.uniform(0.15, 0.65))
        r = rnd.uniform(3.0, 5.0)
        a0 = rnd.uniform(0, 2 * math.pi)
        ctx.new_path()
        ctx.arc(fx, fy, r, a0, a0 + 3.2)
        set_col(ctx, dark if k % 2 else lighten(base, 0.5), 0.55)
        ctx.set_line_width(1.6)
        ctx.stroke()
    for k in range(3):
        bx, by = rim(rnd.uniform(0, 2 * math.pi), rnd.uniform(0.2, 0.6))
        fill(ctx, lambda bx=bx, by=by: p_circle(ctx, bx, by, rnd.uniform(1.8, 2.6)), darken(P['brown'], 0.1))


# ---------------------------------------------------------------- selection screens

def wall_room(ctx, w, h, wall=hexc('fff0f6'), floor=hexc('ffd9a8'), floor_y=330, bounds=None):
    x0, y0, x1, y1 = extent(bounds, w, h)
    ctx.set_source(grad(ctx, 0, h, 0, floor_y, [(0, wall), (1, lighten(wall, 0.4))]))
    ctx.paint()
    for x in range(phase(x0, 64), int(x1) + 1, 64):
        line(ctx, [(x, floor_y), (x, y1)], darken(wall, 0.04), 10)
    fill(ctx, lambda: p_rrect(ctx, x0, y0, x1 - x0, floor_y - y0, 0), floor)
    # the floor's boards run on below along their own slant
    dx = 60.0 * y0 / floor_y
    for k in range(phase(x0 - 60, 96), int(x1 - min(0.0, dx)) + 1, 96):
        line(ctx, [(k + dx, y0), (k + 60, floor_y)], darken(floor, 0.06), 4)
    line(ctx, [(x0, floor_y), (x1, floor_y)], OUTLINE, 5)


@painter('patient_bg')
def paint_patient_bg(ctx, w, h, name, frame, bounds=None):
    wall_room(ctx, w, h, hexc('e8f6ff'), hexc('c9e7c3'), 150, bounds)
    # a clock whose hand moves between the two frames, and the waiting bench
    shape(ctx, lambda: p_circle(ctx, 384, 900, 60), WHITE, hi=0, shade=0.3)
    for k in range(12):
        a = k * math.pi / 6
        fill(ctx, lambda a=a: p_circle(ctx, 384 + math.cos(a) * 46, 900 + math.sin(a) * 46, 4), OUTLINE)
    a = math.radians(90 - (frame - 1) * 30)
    line(ctx, [(384, 900), (384 + math.cos(a) * 40, 900 + math.sin(a) * 40)], P['red'], 6)
    line(ctx, [(384, 900), (384 + 26, 900)], OUTLINE, 6)
    # the wall cards stand clear of the back button, which drops in to (70, 850)
    for x in (200, 568):
        shape(ctx, lambda x=x: p_rrect_c(ctx, x, 900, 130, 100, 14), hexc('fff59d'), hi=0, shade=0.3)
        exam.draw_tool(ctx, 'stethoscope' if x < 384 else 'bandaid', x, 900, 100, 80)
    shape(ctx, lambda: p_rrect(ctx, 40, 120, w - 80, 30, 12), P['wood'], hi=0.2)
    shadow(ctx, 384, 60, 330, 30)
    for x in (70, 698):
        shape(ctx, lambda x=x: p_rrect_c(ctx, x, 70, 50, 140, 14), darken(P['green'], 0.1), hi=0.2)
        shape(ctx, lambda x=x: p_circle(ctx, x, 170, 50 if frame == 1 else 54), P['green'], hi=0.35)


@painter('level_bg')
def paint_level_bg(ctx, w, h, name, bounds=None):
    wall_room(ctx, w, h, hexc('fff6d8'), hexc('ffd9a8'), 120, bounds)
    for k, (x, y, c) in enumerate(((90, 960, P['rose']), (680, 980, P['sky']), (384, 470, P['lime']),
                                   (80, 450, P['yellow']), (690, 430, P['purple']))):
        shape(ctx, lambda x=x, y=y, c=c: p_star(ctx, x, y, 30, 14, 5, 90, 0.2), c, hi=0.4)


@painter('room_card')
def paint_room_card(ctx, w, h, name, kind):
    col = {'stomach': hexc('ffd0e0'), 'inquiry': hexc('d4f0ff'), 'dentist': hexc('e0ffd4')}[kind]
    card = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 12, h - 12, 40)
    shape(ctx, card, col, hi=0, shade=0.4)
    stroke(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 40, h - 40, 28), WHITE, 6, 0.8)
    cx, cy = w / 2.0, h / 2.0
    if kind == 'inquiry':
        exam.draw_tool(ctx, 'stethoscope', cx - 30, cy + 30, 190, 170)
        exam.draw_tool(ctx, 'bandaid', cx + 60, cy - 80, 120, 100)
        red_cross(ctx, cx + 80, cy + 90, 60)
    elif kind == 'dentist':
        from .dentist import draw_tooth_icon
        draw_tooth_icon(ctx, cx - 20, cy - 10, 160, 170)
        ctx.save()
        ctx.translate(cx + 40, cy + 10)
        ctx.rotate(math.radians(-30))
        from .registry import PAINTERS
        PAINTERS['toothbrush'](ctx, 50, 120, name='card_brush')
        ctx.restore()
        sparkle(ctx, cx - 80, cy + 100, 18, P['yellow'])
    else:
        inner = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 40, h - 40, 28)
        with_clip(ctx, inner, lambda: draw_tummy_card(ctx, cx, cy))
        stroke(ctx, inner, WHITE, 6, 0.8)
        _bite_for_back_button(ctx, card)


# The level selection's back button drops in to (70, 858), 110 points round,
# over the top left corner of the stomach card, whose picture is centred at
# (210, 715): the card makes room for it with a round bite.
BACK_BUTTON_ON_CARD = (70 - 210 + 150, 858 - 715 + 160, 62)


def _bite_for_back_button(ctx, card):
    bx, by, br = BACK_BUTTON_ON_CARD
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    fill(ctx, lambda: p_circle(ctx, bx, by, br), WHITE)
    ctx.restore()
    with_clip(ctx, card, lambda: stroke(ctx, lambda: p_circle(ctx, bx, by, br + LW / 2.0), OUTLINE, LW))


def draw_tummy_card(ctx, cx, cy):
    """The stomach check's card: a close-up of a monster's round tummy, belly
    button and all, with a torch shining on it and a germ caught in the light.
    (A pink stomach bag read as a sack.)"""
    from .dentist import draw_germ, GERM_COLS
    skin = MON[1]['skin']
    # the arms hang from shoulders above the card's edge, behind the body
    for s_ in (-1, 1):
        shape(ctx, lambda s_=s_: p_capsule(ctx, cx + s_ * 118, cy + 170, cx + s_ * 122, cy - 4, 30), skin, hi=0.25)
        shape(ctx, lambda s_=s_: p_circle(ctx, cx + s_ * 120, cy - 20, 30), skin, hi=0.3)

    def body():
        p_ellipse(ctx, cx, cy - 22, 112, 112)
        # the chest, widening to the shoulders above the card (wound the same
        # way as the ellipse, so that the two fill as one)
        p_smooth(ctx, [(cx, cy - 60), (cx + 100, cy - 10), (cx + 112, cy + 100), (cx + 126, cy + 200),
                       (cx - 126, cy + 200), (cx - 112, cy + 100), (cx - 100, cy - 10)], True, 0.6)
    union_shape(ctx, body, skin, shade=0.6)
    highlight(ctx, cx - 50, cy + 40, 30, 16, 25, 0.35)
    fill(ctx, lambda: p_ellipse(ctx, cx, cy - 32, 76, 80), lighten(skin, 0.55))
    # the belly button: a little curl (a dot under an arc read as an eye)
    ctx.new_path()
    ctx.arc(cx, cy - 40, 7, math.radians(80), math.radians(380))
    set_col(ctx, darken(skin, 0.35))
    ctx.set_line_width(4.5)
    ctx.stroke()
    # the torch at the bottom right, its beam ending in a bright spot with a germ
    spot = (cx + 42, cy + 40)
    tx, ty, ang = cx + 100, cy - 100, 118.0
    ra = math.radians(ang)
    hx, hy = tx + math.cos(ra) * 44, ty + math.sin(ra) * 44
    nx, ny = -math.sin(ra), math.cos(ra)
    fill(ctx, lambda: p_poly(ctx, [(hx + nx * 20, hy + ny * 20), (spot[0] + nx * 50, spot[1] + ny * 50),
                                   (spot[0] - nx * 50, spot[1] - ny * 50), (hx - nx * 20, hy - ny * 20)]),
         P['yellow'], 0.4)
    fill(ctx, lambda: p_circle(ctx, spot[0], spot[1], 48), hexc('fff6c8'), 0.9)
    stroke(ctx, lambda: p_circle(ctx, spot[0], spot[1], 48), P['yellow'], 4)
    ctx.save()
    ctx.translate(spot[0] - 32, spot[1] - 32)
    draw_germ(ctx, 64, 64, GERM_COLS['purple'], 0.5)
    ctx.restore()
    ctx.save()
    ctx.translate(tx, ty)
    ctx.rotate(ra)
    shape(ctx, lambda: p_rrect_c(ctx, -8, 0, 62, 30, 10), P['red'], hi=0.35)
    shape(ctx, lambda: p_poly(ctx, [(20, -16), (46, -26), (46, 26), (20, 16)]), P['yellow'], lw=4.5, hi=0.3)
    shape(ctx, lambda: p_rrect_c(ctx, 48, 0, 10, 58, 4), hexc('fff6c8'), lw=4, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, -6, -15, 14, 8, 3), P['yellow'], lw=3, hi=0)
    ctx.restore()


# ---------------------------------------------------------------- examination room

@painter('playarea_bg')
def paint_playarea_bg(ctx, w, h, name, bounds=None):
    bx0, _, bx1, _ = extent(bounds, w, h)
    wall_room(ctx, w, h, hexc('e3f7ff'), hexc('cdeccf'), 190, bounds)
    # curtain rail and curtains at both sides, a lamp and a poster of a heart
    line(ctx, [(bx0, 990), (bx1, 990)], hexc('8fa0bd'), 10)
    for side in (-1, 1):
        x0 = 0 if side < 0 else w - 120
        # the curtains hang on past the picture's edges (their outline stays
        # outside), and further along the rail in a bleed
        out0, out1 = min(-10, bx0 - 10), max(w + 10, bx1 + 10)
        pts = [(out0, 990), (x0 + 120, 990), (x0 + 100 if side < 0 else x0 + 20, 200), (out0, 200)] if side < 0 else \
            [(x0, 990), (out1, 990), (out1, 200), (x0 + 20, 200)]
        shape(ctx, lambda pts=pts: p_poly(ctx, pts), hexc('ffb3c7'), hi=0, shade=0.3)
        folds = range(4) if bounds is None else range(-6 if side < 0 else 0, 4 if side < 0 else 10)
        for k in folds:
            x = x0 + 18 + k * 28
            line(ctx, [(x, 980), (x + (6 if side < 0 else -6), 210)], darken(hexc('ffb3c7'), 0.12), 5)
    shape(ctx, lambda: p_rrect_c(ctx, 620, 880, 120, 150, 14), WHITE, hi=0, shade=0.3)
    shape(ctx, lambda: p_heart(ctx, 620, 885, 38), P['red'], hi=0.4)
    line(ctx, [(575, 830), (600, 830), (610, 850), (622, 812), (634, 840), (665, 840)], hexc('3dbb6e'), 4)
    shape(ctx, lambda: p_rrect_c(ctx, 150, 900, 130, 110, 14), hexc('fff59d'), hi=0, shade=0.3)
    red_cross(ctx, 150, 900, 70)


@painter('tray_panel')
def paint_tray_panel(ctx, w, h, name):
    body = lambda: p_rrect(ctx, -10, -10, w + 20, h + 4, 36)
    shape(ctx, body, hexc('ffffff'), hi=0, shade=0.35)
    fill(ctx, lambda: p_rrect(ctx, 0, h - 26, w, 16, 0), hexc('cfeaff'))
    for x in (90, 285, 473, 670):
        shape(ctx, lambda x=x: p_rrect_c(ctx, x, 92, 168, 150, 30), hexc('e3f3ff'), lw=4, hi=0, shade=0.25)


# ---------------------------------------------------------------- blood pressure

@painter('bp_bg')
def paint_bp_bg(ctx, w, h, name, bounds=None):
    x0, _, x1, _ = extent(bounds, w, h)
    wall_room(ctx, w, h, hexc('fff0e0'), hexc('d6c6ff'), 160, bounds)
    shape(ctx, lambda: p_rrect(ctx, x0 - 20, 560, x1 - x0 + 40, 250, 40), hexc('ffffff'), hi=0, shade=0.2)
    line(ctx, [(x0, 580), (x1, 580)], hexc('e0e8f0'), 6)
    for x in (600, 690):
        shape(ctx, lambda x=x: p_circle(ctx, x, 930, 34), P['yellow'] if x == 600 else P['lime'], hi=0.4)


@painter('bp_hand')
def paint_bp_hand(ctx, w, h, name, p):
    m = MON[p]
    skin = m['skin']
    y = 686
    tube(ctx, [(190, 530), (230, 600), (330, 640)], hexc('3b3b4f'), 12)
    tube(ctx, [(615, 392), (600, 520), (520, 610)], hexc('3b3b4f'), 12)
    shape(ctx, lambda: p_capsule(ctx, -80, y + 6, 640, y - 4, 58), skin, hi=0.25)
    # hand with fingers on the right
    for k, a in enumerate((-50, -15, 20, 55)):
        ra = math.radians(a)
        fx, fy = 690 + math.cos(ra) * 58, y + math.sin(ra) * 50
        shape(ctx, lambda fx=fx, fy=fy: p_circle(ctx, fx, fy, 24), skin, hi=0)
    shape(ctx, lambda: p_circle(ctx, 680, y, 60), skin, hi=0.3)
    if p == 4:
        for sx, sy, r in ((120, y + 20, 14), (210, y - 26, 10), (600, y + 30, 12)):
            fill(ctx, lambda sx=sx, sy=sy, r=r: p_circle(ctx, sx, sy, r), darken(skin, 0.14), 0.85)
    if p == 2:
        for k in range(5):
            x = 80 + k * 40
            line(ctx, [(x, y + 52), (x + 10, y + 66), (x + 20, y + 52)], darken(skin, 0.15), 4, smooth=True)
    if p == 3:
        for sx in (150, 170, 190):
            fill(ctx, lambda sx=sx: p_circle(ctx, sx, y + 20 - (sx - 150) * 0.4, 5), darken(skin, 0.25), 0.8)


@painter('good_job_bg')
def paint_good_job_bg(ctx, w, h, name):
    ctx.set_source(rgrad(w / 2.0, h / 2.0, 0, h * 0.7, [(0, hexc('ffe27a')), (1, hexc('ff9f2e'))]))
    ctx.paint()
    for x, y, s in ((80, 960, 18), (690, 940, 22), (60, 300, 14), (710, 280, 16), (140, 620, 10), (640, 640, 12)):
        sparkle(ctx, x, y, s, WHITE)
    # A ribbon behind the white title (centred 850 points up), so the words read
    # against the bright rays.
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, 850, w - 70, 170, 60), P['violet'], hi=0.25)


@painter('good_job_stripe')
def paint_good_job_stripe(ctx, w, h, name):
    cx, cy = w / 2.0, h / 2.0
    R = w / 2.0
    for k in range(16):
        a = k * math.pi / 8
        ctx.new_path()
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, R, a, a + math.pi / 16)
        ctx.close_path()
        ctx.set_source(rgrad(cx, cy, 0, R, [(0, WHITE, 0.55), (0.7, WHITE, 0.25), (1, WHITE, 0.0)]))
        ctx.fill()


@painter('good_job_plate')
def paint_good_job_plate(ctx, w, h, name):
    shape(ctx, lambda: p_rrect_c(ctx, w / 2.0, h / 2.0, w - 12, h - 12, (h - 12) / 2.0), P['violet'], hi=0.3)
    for s in (-1, 1):
        shape(ctx, lambda s=s: p_star(ctx, w / 2.0 + s * (w / 2.0 - 48), h / 2.0, 24, 11, 5, 90, 0.2), P['yellow'], lw=3.5,
              hi=0.3)


# ---------------------------------------------------------------- stomach

@painter('stomach_bg')
def paint_stomach_bg(ctx, w, h, name, bounds=None):
    ctx.set_source(rgrad(w / 2.0, h / 2.0, 50, h * 0.75, [(0, hexc('ffd1dc')), (1, hexc('ff9fb8'))]))
    ctx.paint()
    # lungs, the stomach bag and the winding gut
    for s in (-1, 1):
        shape(ctx, lambda s=s: p_ellipse(ctx, 384 + s * 190, 760, 130, 200, s * 8), hexc('ff8aa8'), hi=0.2)
        for k in range(3):
            line(ctx, [(384 + s * 120, 820 - k * 60), (384 + s * 200, 780 - k * 60), (384 + s * 260, 800 - k * 60)],
                 darken(hexc('ff8aa8'), 0.15), 5, smooth=True)
    shape(ctx, lambda: p_smooth(ctx, [(300, 640), (420, 660), (560, 600), (590, 470), (520, 400), (380, 430), (260, 470),
                                      (240, 560)], True, 1.0), hexc('ffb36b'), hi=0.3)
    gut = [(180, 330), (300, 360), (420, 340), (560, 360), (600, 280), (480, 240), (330, 260), (190, 240), (160, 160),
           (300, 130), (460, 150), (600, 120), (650, 60)]
    tube(ctx, gut, hexc('ff9fd0'), 64)
    for k in range(0, len(gut) - 1, 2):
        x, y = gut[k]
        highlight(ctx, x, y + 14, 26, 8, 0, 0.35)


@painter('stomach_heart')
def paint_stomach_heart(ctx, w, h, name, beat):
    s = min(w, h) * (0.45 if beat == 1 else 0.38)
    shape(ctx, lambda: p_heart(ctx, w / 2.0, h / 2.0, s), hexc('e8283e'), hi=0.45)
    line(ctx, [(w / 2.0 - s * 0.4, h / 2.0 + s * 0.3), (w / 2.0 - s * 0.1, h / 2.0 + s * 0.6)], WHITE, 4, 0.7)


@painter('cavity')
def paint_cavity(ctx, w, h, name, n):
    from .dentist import draw_germ, GERM_COLS
    cols = ['green', 'blue', 'pink', 'purple', 'orange', 'yellow', 'green', 'pink']

    def germ(c):
        fill(c, lambda: p_ellipse(c, w / 2.0, 16, w * 0.4, 12), hexc('7a1f3d'), 0.7)
        c.translate(2, 6)
        draw_germ(c, w - 4, h - 4, GERM_COLS[cols[n - 1]], n / 9.0)
    # its top feeler reached past the picture's edge
    draw_fitted(ctx, w, h, germ, margin=2)


# The dark of the tummy: a deep wine rather than black, so that the screen
# still reads as the inside of someone.
TUMMY_DARK = hexc('2b0a24')
TORCH_WARM = hexc('ffd79a')


@painter('finder')
def paint_finder(ctx, w, h, name):
    # Sits in the torch's window, over the cavities: the bright middle of the
    # beam and a glint, no hard ring (the window's soft edge is the rim).
    cx, cy = w / 2.0, h / 2.0
    ctx.set_source(rgrad(cx, cy, 0, 96, [(0, TORCH_WARM, 0.16), (0.7, TORCH_WARM, 0.07), (1, TORCH_WARM, 0.0)]))
    ctx.paint()
    sparkle(ctx, cx - 44, cy + 46, 13, WHITE, 0.8)


@painter('hider')
def paint_hider(ctx, w, h, name, hole=100):
    """A torch in a dark tummy: a clear window at the centre whose edge fades
    through the beam's warm rim into the dark, and a dark that lets a faint
    view of the insides through. The dark is thick enough near the window
    (where a cavity would be big and close) to keep the cavities hidden until
    the window passes over them; the picture is twice the screen so it covers
    it wherever the finger goes."""
    edge = hole * 0.84  # fully clear inside this radius
    far = math.hypot(w, h) / 2.0
    # (radius in units of the hole, colour, opacity): on a dark screen even a
    # few per cent of a bold outline shows, so the view of the insides lives
    # in the beam's spill and fades out with it; the far dark lets through 1 %.
    stops = ((0.84, TORCH_WARM, 0.0), (1.02, mix(TORCH_WARM, TUMMY_DARK, 0.45), 0.45), (1.5, TUMMY_DARK, 0.86),
             (2.3, TUMMY_DARK, 0.94), (3.2, TUMMY_DARK, 0.975), (5.0, TUMMY_DARK, 0.99))
    ctx.set_source(rgrad(w / 2.0, h / 2.0, edge, far,
                         [((r * hole - edge) / (far - edge), c, a) for r, c, a in stops]))
    ctx.paint()
