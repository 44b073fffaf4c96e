"""The design studio: the default picture to paint on, the panels, the tab
icons, pencils, brush stamps and the two sets of clip-art stickers."""
import math

from .core import (OUTLINE, LW, P, WHITE, hexc, lighten, darken, mix, shape, fill, stroke, line, tube, p_circle,
                   p_ellipse, p_rrect, p_rrect_c, p_poly, p_smooth, p_star, p_heart, p_drop, p_cloud, set_col,
                   with_clip, sparkle, rgrad, grad, fill_src, seeded, union_shape, draw_fitted)
from .registry import painter
from .monsters import draw_patient_in_box
from . import exam
from .bleed import extent, phase


@painter('drawing_bg')
def paint_drawing_bg(ctx, w, h, name, bounds=None):
    # the studio stretches it by a fifth in height, so the subject stays in
    # the middle band
    x0, y0, x1, y1 = extent(bounds, w, h)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    for x in range(phase(x0, 48), int(x1) + 1, 48):
        line(ctx, [(x, y0), (x, y1)], hexc('eef5ff'), 2)
    for y in range(phase(y0, 48), int(y1) + 1, 48):
        line(ctx, [(x0, y), (x1, y)], hexc('eef5ff'), 2)
    ctx.save()
    draw_patient_in_box(ctx, 1, 40, 200, 688, 660, 'happy')
    ctx.restore()
    # wash the colours out so it reads as a page to colour in
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.paint()


@painter('studio_panel')
def paint_studio_panel(ctx, w, h, name, kind):
    col = hexc('ffb347') if kind == 'tabs' else hexc('8fd3ff')
    shape(ctx, lambda: p_rrect(ctx, -10, 4, w + 20, h - 8, 28), col, hi=0, shade=0.5)
    stroke(ctx, lambda: p_rrect(ctx, 6, 14, w - 12, h - 28, 20), lighten(col, 0.45), 4)


TAB_COLS = [P['red'], P['blue'], P['green'], P['purple'], P['orange']]


@painter('tab')
def paint_tab(ctx, w, h, name, n):
    from .ui import button_base
    button_base(ctx, w / 2.0, h / 2.0, w / 2.0 - 5, h / 2.0 - 5, TAB_COLS[n - 1])
    cx, cy = w / 2.0, h / 2.0
    if n == 1:
        draw_pencil(ctx, cx, cy, 22, 70, P['yellow'], rot=-35)
    elif n == 2:
        draw_brush_icon(ctx, cx, cy)
    elif n == 3:
        shape(ctx, lambda: p_star(ctx, cx, cy, 30, 14, 5, 90, 0.2), P['yellow'], lw=4, hi=0.4)
    elif n == 4:
        shape(ctx, lambda: p_heart(ctx, cx, cy, 26), P['rose'], lw=4, hi=0.4)
    else:
        # wipe clean: a sponge and bubbles
        shape(ctx, lambda: p_rrect_c(ctx, cx - 4, cy - 6, 56, 36, 10), P['yellow'], lw=4, hi=0.3)
        for x, y, r in ((cx + 20, cy + 18, 9), (cx + 4, cy + 28, 6), (cx - 16, cy + 22, 7)):
            stroke(ctx, lambda x=x, y=y, r=r: p_circle(ctx, x, y, r), WHITE, 3)


def draw_brush_icon(ctx, cx, cy):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-40))
    shape(ctx, lambda: p_rrect_c(ctx, 0, -14, 12, 50, 6), P['wood'], lw=4, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, 0, 14, 16, 10, 3), hexc('d3dce6'), lw=3.5, hi=0)
    shape(ctx, lambda: p_smooth(ctx, [(-9, 18), (9, 18), (4, 40), (0, 44), (-4, 40)], True, 0.6), P['rose'], lw=3.5, hi=0)
    ctx.restore()


def draw_pencil(ctx, cx, cy, wd, ln, color, rot=0, body=True, outline=True):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(rot))
    half = ln / 2.0
    barrel = lambda: p_rrect(ctx, -wd / 2.0, -half, wd, ln * 0.72, 4)
    tip = lambda: p_poly(ctx, [(-wd / 2.0, -half + ln * 0.72), (wd / 2.0, -half + ln * 0.72), (0, half)])
    if body:
        fill(ctx, barrel, color)
        fill(ctx, lambda: p_poly(ctx, [(-wd * 0.18, half - ln * 0.09), (wd * 0.18, half - ln * 0.09), (0, half)]), color)
    if outline:
        fill(ctx, lambda: p_poly(ctx, [(-wd / 2.0, -half + ln * 0.72), (wd / 2.0, -half + ln * 0.72),
                                       (wd * 0.18, half - ln * 0.09), (-wd * 0.18, half - ln * 0.09)]), hexc('f7d9a8'))
        fill(ctx, lambda: p_rrect(ctx, -wd / 2.0, -half, wd, ln * 0.1, 3), hexc('ff9ccc'))
        fill(ctx, lambda: p_rrect(ctx, -wd * 0.3, -half + ln * 0.14, wd * 0.16, ln * 0.5, 2), WHITE, 0.5)
        stroke(ctx, barrel, OUTLINE, 4)
        stroke(ctx, tip, OUTLINE, 4)
        line(ctx, [(-wd / 2.0, -half + ln * 0.1), (wd / 2.0, -half + ln * 0.1)], OUTLINE, 3)
    ctx.restore()


@painter('pencil')
def paint_pencil(ctx, w, h, name, part):
    # 'body' is white and tinted by the studio; 'outline' is drawn over it
    # in the second strip at exactly the same place
    if part == 'body':
        draw_pencil(ctx, w / 2.0, h / 2.0, w - 22, h - 12, WHITE, body=True, outline=False)
    else:
        draw_pencil(ctx, w / 2.0, h / 2.0, w - 22, h - 12, WHITE, body=False, outline=True)


@painter('eraser')
def paint_eraser(ctx, w, h, name):
    ctx.save()
    ctx.translate(w / 2.0, h / 2.0)
    ctx.rotate(math.radians(-20))
    shape(ctx, lambda: p_rrect_c(ctx, 0, 14, 34, 46, 8), P['pink'], hi=0.4)
    shape(ctx, lambda: p_rrect_c(ctx, 0, -24, 34, 36, 8), P['sky'], hi=0.3)
    ctx.restore()


@painter('multicolor')
def paint_multicolor(ctx, w, h, name):
    cols = [P['red'], P['orange'], P['yellow'], P['green'], P['blue'], P['purple']]

    def fan(c_):
        for k, c in enumerate(cols):
            draw_pencil(c_, w / 2.0 + (k - 2.5) * 5, h / 2.0 - abs(k - 2.5) * 3, 14, h - 24, c, rot=(k - 2.5) * 8)
    draw_fitted(ctx, w, h, fan, margin=2)


BRUSH_SHAPES = ['round', 'soft', 'star', 'heart', 'square', 'oval', 'splatter', 'flower', 'sparkle', 'triangle',
                'cloud', 'drop']


@painter('brush_stamp')
def paint_brush_stamp(ctx, w, h, name, n):
    """White stamps (the studio tints them); no outline, which would smear
    along a stroke."""
    kind = BRUSH_SHAPES[n - 1]
    cx, cy, r = w / 2.0, h / 2.0, min(w, h) * 0.34
    if kind == 'round':
        fill(ctx, lambda: p_circle(ctx, cx, cy, r), WHITE)
    elif kind == 'soft':
        fill_src(ctx, lambda: p_circle(ctx, cx, cy, r * 1.3), rgrad(cx, cy, 0, r * 1.3, [(0, WHITE, 1), (0.5, WHITE, 0.7),
                                                                                       (1, WHITE, 0)]))
    elif kind == 'star':
        fill(ctx, lambda: p_star(ctx, cx, cy, r * 1.25, r * 0.55, 5, 90), WHITE)
    elif kind == 'heart':
        fill(ctx, lambda: p_heart(ctx, cx, cy, r * 1.05), WHITE)
    elif kind == 'square':
        fill(ctx, lambda: p_rrect_c(ctx, cx, cy, r * 1.7, r * 1.7, r * 0.3), WHITE)
    elif kind == 'oval':
        fill(ctx, lambda: p_ellipse(ctx, cx, cy, r * 1.25, r * 0.45, 35), WHITE)
    elif kind == 'splatter':
        rnd = seeded(name)
        fill(ctx, lambda: p_circle(ctx, cx, cy, r * 0.7), WHITE)
        for k in range(9):
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(r * 0.8, r * 1.35)
            fill(ctx, lambda a=a, d=d: p_circle(ctx, cx + math.cos(a) * d, cy + math.sin(a) * d, rnd.uniform(2.5, 6)), WHITE)
    elif kind == 'flower':
        for k in range(5):
            a = k * 2 * math.pi / 5
            fill(ctx, lambda a=a: p_circle(ctx, cx + math.cos(a) * r * 0.62, cy + math.sin(a) * r * 0.62, r * 0.5), WHITE)
    elif kind == 'sparkle':
        fill(ctx, lambda: p_star(ctx, cx, cy, r * 1.35, r * 0.3, 4, 90), WHITE)
    elif kind == 'triangle':
        fill(ctx, lambda: p_smooth(ctx, [(cx, cy + r * 1.2), (cx + r * 1.1, cy - r * 0.8), (cx - r * 1.1, cy - r * 0.8)],
                                   True, 0.2), WHITE)
    elif kind == 'cloud':
        fill(ctx, lambda: p_cloud(ctx, cx, cy, r * 2.4, r * 0.9), WHITE)
    else:
        fill(ctx, lambda: p_drop(ctx, cx, cy - r * 0.45, r * 0.75), WHITE)


CLIP_A = ['hat', 'glasses', 'crown', 'bow', 'moustache', 'star_glasses', 'cap', 'flower', 'bowtie', 'tiara']
CLIP_B = ['heart', 'sun', 'rainbow', 'balloon', 'cupcake', 'star', 'lollipop', 'butterfly', 'cloud', 'icecream']


def draw_clip(ctx, kind, w, h):
    cx, cy = w / 2.0, h / 2.0
    if kind == 'hat':
        shape(ctx, lambda: p_ellipse(ctx, cx, cy - 24, 44, 12), P['violet'], hi=0)
        shape(ctx, lambda: p_rrect_c(ctx, cx, cy + 6, 54, 58, 10), P['violet'], hi=0.3)
        fill(ctx, lambda: p_rrect_c(ctx, cx, cy - 12, 54, 12, 2), P['rose'])
        stroke(ctx, lambda: p_rrect_c(ctx, cx, cy + 6, 54, 58, 10), OUTLINE, 4)
    elif kind == 'glasses':
        for s in (-1, 1):
            shape(ctx, lambda s=s: p_circle(ctx, cx + s * 22, cy, 19), hexc('cfefff'), hi=0.5)
        line(ctx, [(cx - 4, cy + 4), (cx + 4, cy + 4)], OUTLINE, 5)
        line(ctx, [(cx - 41, cy + 4), (cx - 47, cy + 12)], OUTLINE, 5)
        line(ctx, [(cx + 41, cy + 4), (cx + 47, cy + 12)], OUTLINE, 5)
    elif kind == 'crown':
        shape(ctx, lambda: p_poly(ctx, [(cx - 40, cy - 22), (cx + 40, cy - 22), (cx + 44, cy + 26), (cx + 22, cy + 4),
                                        (cx, cy + 32), (cx - 22, cy + 4), (cx - 44, cy + 26)]), P['gold'], hi=0.4)
        for x, c in ((cx - 20, P['red']), (cx, P['blue']), (cx + 20, P['green'])):
            shape(ctx, lambda x=x, c=c: p_circle(ctx, x, cy - 10, 6), c, lw=3, hi=0)
    elif kind == 'bow':
        for s in (-1, 1):
            shape(ctx, lambda s=s: p_smooth(ctx, [(cx, cy), (cx + s * 40, cy + 26), (cx + s * 40, cy - 26)], True, 0.6),
                  P['rose'], hi=0.3)
        shape(ctx, lambda: p_circle(ctx, cx, cy, 11), P['pink'], hi=0)
    elif kind == 'moustache':
        for s in (-1, 1):
            shape(ctx, lambda s=s: p_smooth(ctx, [(cx, cy + 6), (cx + s * 22, cy + 14), (cx + s * 44, cy + 6),
                                                  (cx + s * 40, cy - 4), (cx + s * 20, cy - 6), (cx, cy - 2)], True, 0.7),
                  hexc('6b4226'), hi=0.2)
    elif kind == 'star_glasses':
        for s in (-1, 1):
            shape(ctx, lambda s=s: p_star(ctx, cx + s * 22, cy, 22, 10, 5, 90, 0.2), P['rose'], hi=0.4)
        line(ctx, [(cx - 6, cy + 2), (cx + 6, cy + 2)], OUTLINE, 5)
    elif kind == 'cap':
        shape(ctx, lambda: p_ellipse(ctx, cx + 18, cy - 14, 34, 9), darken(P['blue'], 0.1), hi=0)
        ctx.new_path()
        shape(ctx, lambda: (ctx.new_sub_path(), ctx.arc(cx - 4, cy - 14, 34, 0, math.pi), ctx.close_path()), P['blue'],
              hi=0.3)
        shape(ctx, lambda: p_circle(ctx, cx - 4, cy + 22, 6), P['yellow'], lw=3, hi=0)
    elif kind == 'flower':
        for k in range(6):
            a = k * math.pi / 3
            shape(ctx, lambda a=a: p_circle(ctx, cx + math.cos(a) * 20, cy + math.sin(a) * 20, 15), P['pink'], lw=3.5, hi=0)
        shape(ctx, lambda: p_circle(ctx, cx, cy, 14), P['yellow'], hi=0.4)
    elif kind == 'bowtie':
        for s in (-1, 1):
            shape(ctx, lambda s=s: p_poly(ctx, [(cx, cy), (cx + s * 40, cy + 22), (cx + s * 40, cy - 22)]), P['red'], hi=0.3)
        shape(ctx, lambda: p_rrect_c(ctx, cx, cy, 16, 20, 5), darken(P['red'], 0.15), hi=0)
        for s in (-1, 1):
            fill(ctx, lambda s=s: p_circle(ctx, cx + s * 26, cy + 6, 4), WHITE)
    elif kind == 'tiara':
        stroke(ctx, lambda: (ctx.new_sub_path(), ctx.arc(cx, cy - 30, 42, math.radians(30), math.radians(150))), OUTLINE, 9)
        stroke(ctx, lambda: (ctx.new_sub_path(), ctx.arc(cx, cy - 30, 42, math.radians(30), math.radians(150))),
               hexc('d3dce6'), 5)
        for k, a in enumerate((55, 90, 125)):
            ra = math.radians(a)
            shape(ctx, lambda ra=ra, k=k: p_star(ctx, cx + math.cos(ra) * 42, cy - 30 + math.sin(ra) * 42, 14 if k == 1 else 10,
                                                 6, 5, 90, 0.1), hexc('9ee8ff'), lw=3.5, hi=0.4)
    elif kind == 'heart':
        shape(ctx, lambda: p_heart(ctx, cx, cy, 36), P['rose'], hi=0.4)
    elif kind == 'sun':
        for k in range(10):
            a = k * math.pi / 5
            line(ctx, [(cx + math.cos(a) * 30, cy + math.sin(a) * 30), (cx + math.cos(a) * 44, cy + math.sin(a) * 44)],
                 P['orange'], 7)
        shape(ctx, lambda: p_circle(ctx, cx, cy, 27), P['yellow'], hi=0.4)
        for s in (-1, 1):
            fill(ctx, lambda s=s: p_circle(ctx, cx + s * 9, cy + 5, 3.5), OUTLINE)
        line(ctx, [(cx - 10, cy - 7), (cx, cy - 13), (cx + 10, cy - 7)], OUTLINE, 3.5, smooth=True)
    elif kind == 'rainbow':
        for k, c in enumerate((P['red'], P['orange'], P['yellow'], P['green'], P['blue'], P['purple'])):
            ctx.new_path()
            ctx.arc(cx, cy - 20, 42 - k * 6, 0, math.pi)
            set_col(ctx, c)
            ctx.set_line_width(6.5)
            ctx.stroke()
        for s in (-1, 1):
            fill(ctx, lambda s=s: p_cloud(ctx, cx + s * 38, cy - 22, 30, 12), WHITE)
    elif kind == 'balloon':
        line(ctx, [(cx, cy - 20), (cx - 4, cy - 34), (cx + 4, cy - 46)], OUTLINE, 2.5, smooth=True)
        shape(ctx, lambda: p_ellipse(ctx, cx, cy + 10, 28, 34), P['red'], hi=0.5)
        shape(ctx, lambda: p_poly(ctx, [(cx - 5, cy - 26), (cx + 5, cy - 26), (cx, cy - 20)]), P['red'], lw=3, hi=0)
    elif kind == 'cupcake':
        shape(ctx, lambda: p_poly(ctx, [(cx - 28, cy), (cx + 28, cy), (cx + 20, cy - 36), (cx - 20, cy - 36)]), P['sky'],
              hi=0.2)
        union_shape(ctx, lambda: p_cloud(ctx, cx, cy + 10, 62, 22), P['pink'])
        shape(ctx, lambda: p_circle(ctx, cx, cy + 34, 8), P['red'], lw=3, hi=0.4)
    elif kind == 'star':
        shape(ctx, lambda: p_star(ctx, cx, cy, 42, 19, 5, 90, 0.2), P['gold'], hi=0.4)
        for s in (-1, 1):
            fill(ctx, lambda s=s: p_circle(ctx, cx + s * 8, cy + 3, 3.5), OUTLINE)
    elif kind == 'lollipop':
        line(ctx, [(cx, cy - 8), (cx, cy - 44)], OUTLINE, 9)
        line(ctx, [(cx, cy - 8), (cx, cy - 44)], WHITE, 5)
        shape(ctx, lambda: p_circle(ctx, cx, cy + 12, 28), P['rose'], hi=0.3)
        ctx.new_path()
        for k in range(30):
            a = k * 0.5
            r = 1.0 + k * 0.85
            (ctx.move_to if k == 0 else ctx.line_to)(cx + math.cos(a) * r, cy + 12 + math.sin(a) * r)
        set_col(ctx, WHITE, 0.8)
        ctx.set_line_width(4)
        ctx.stroke()
    elif kind == 'butterfly':
        for s in (-1, 1):
            shape(ctx, lambda s=s: p_ellipse(ctx, cx + s * 22, cy + 12, 22, 18, s * 20), P['purple'], hi=0.3)
            shape(ctx, lambda s=s: p_ellipse(ctx, cx + s * 18, cy - 16, 16, 13, -s * 20), P['pink'], hi=0.3)
        shape(ctx, lambda: p_rrect_c(ctx, cx, cy, 10, 50, 5), OUTLINE, lw=0, hi=0)
    elif kind == 'cloud':
        union_shape(ctx, lambda: p_cloud(ctx, cx, cy, 80, 30), WHITE, shade=0.3)
        for s in (-1, 1):
            fill(ctx, lambda s=s: p_circle(ctx, cx + s * 12, cy + 2, 3.5), OUTLINE)
        fill(ctx, lambda: p_ellipse(ctx, cx, cy - 8, 6, 4), P['rose'])
    elif kind == 'icecream':
        shape(ctx, lambda: p_poly(ctx, [(cx - 20, cy), (cx + 20, cy), (cx, cy - 44)]), P['tan'], hi=0)
        shape(ctx, lambda: p_circle(ctx, cx - 10, cy + 12, 16), P['pink'], hi=0.3)
        shape(ctx, lambda: p_circle(ctx, cx + 10, cy + 14, 16), hexc('fff4d6'), hi=0.3)
        shape(ctx, lambda: p_circle(ctx, cx, cy + 30, 14), hexc('8a5a3a'), hi=0.3)
        shape(ctx, lambda: p_circle(ctx, cx + 2, cy + 46, 6), P['red'], lw=3, hi=0.4)


@painter('clip_art')
def paint_clip_art(ctx, w, h, name, set, n):
    # Drawn freely about the centre, then fitted: a brim, a cherry or a cloud
    # that reached past the picture's edge was cut off in a straight line.
    kind = (CLIP_A if set == 1 else CLIP_B)[n - 1]
    draw_fitted(ctx, w, h, lambda c: draw_clip(c, kind, w, h))
