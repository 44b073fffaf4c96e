"""Shared drawing helpers: colours, paths, shaded outlined shapes, text.

Every painter draws on a Pic whose user space has its origin at the bottom
left corner and y growing upwards, the same convention as the game's design
space, so layout points from the scenes can be used as they are.
"""
import math
import os
import random

import cairo

# One outline colour for the whole game: a dark plum reads softer than black.
OUTLINE = (0.19, 0.10, 0.28)
LW = 5.5  # outline width in points for full-size shapes

WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)


def hexc(s):
    s = s.lstrip('#')
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb255(r, g, b):
    return (r / 255.0, g / 255.0, b / 255.0)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def lighten(c, t):
    return mix(c, WHITE, t)


def darken(c, t):
    return mix(c, BLACK, t)


# The palette: bright, friendly and a little candy-like.
P = {
    'red': hexc('ef4b4b'), 'coral': hexc('ff7a6b'), 'orange': hexc('ff9f2e'),
    'yellow': hexc('ffd43b'), 'lime': hexc('a6e22e'), 'green': hexc('5cc85c'),
    'mint': hexc('7ee0c3'), 'teal': hexc('2bb3a8'), 'sky': hexc('6cc7ff'),
    'blue': hexc('4a8ff0'), 'navy': hexc('2c3e7a'), 'purple': hexc('a36cf0'),
    'violet': hexc('7b4fd6'), 'pink': hexc('ff8cc6'), 'rose': hexc('ff5c9a'),
    'cream': hexc('fff4d6'), 'beige': hexc('f2d3a2'), 'tan': hexc('d9a066'),
    'brown': hexc('9a5b34'), 'grey': hexc('b8c0cc'), 'silver': hexc('dfe6ee'),
    'steel': hexc('8c99a8'), 'dark': hexc('3b3450'), 'white': WHITE,
    'skin_shadow': hexc('000000'), 'wall': hexc('dff3ff'), 'floor': hexc('c9e7c3'),
    'gold': hexc('ffc531'), 'plum': OUTLINE, 'blush': hexc('ff8fa8'),
    'blood': hexc('d7263d'), 'wood': hexc('c98a4b'), 'glass': hexc('cfefff'),
}


class Pic:
    """An ARGB picture with a y-up user space."""

    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w, self.h)
        self.ctx = cairo.Context(self.surface)
        self.ctx.translate(0, self.h)
        self.ctx.scale(1, -1)
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)

    def save(self, path):
        tmp = path + '.part'
        self.surface.flush()
        self.surface.write_to_png(tmp)
        os.replace(tmp, path)


def seeded(name):
    """A random source that depends only on the picture's name."""
    return random.Random('qc:' + name)


def centre_on(ctx, w, h, cx, cy):
    """Lets a painter draw a sprite in design points: the picture's centre
    lands on the design point (cx, cy) where the scene places it."""
    ctx.translate(w / 2.0 - cx, h / 2.0 - cy)


# ---------------------------------------------------------------- paths

def p_circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.close_path()


def p_ellipse(ctx, x, y, rx, ry, rot=0.0):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(math.radians(rot))
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.close_path()
    ctx.restore()


def p_rrect(ctx, x, y, w, h, r):
    """Rounded rectangle with (x, y) its bottom-left corner."""
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def p_rrect_c(ctx, cx, cy, w, h, r):
    p_rrect(ctx, cx - w / 2.0, cy - h / 2.0, w, h, r)


def p_poly(ctx, pts, closed=True):
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if closed:
        ctx.close_path()


def p_smooth(ctx, pts, closed=True, t=1.0):
    """A smooth curve through the points (Catmull-Rom turned into Beziers)."""
    n = len(pts)
    if n < 3:
        p_poly(ctx, pts, closed)
        return
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    last = n if closed else n - 1
    for i in range(last):
        p0 = pts[(i - 1) % n] if (closed or i > 0) else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (closed or i + 2 < n) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * t / 6.0, p1[1] + (p2[1] - p0[1]) * t / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * t / 6.0, p2[1] - (p3[1] - p1[1]) * t / 6.0)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if closed:
        ctx.close_path()


def p_capsule(ctx, x1, y1, x2, y2, r):
    a = math.atan2(y2 - y1, x2 - x1)
    ctx.new_sub_path()
    ctx.arc(x2, y2, r, a - math.pi / 2, a + math.pi / 2)
    ctx.arc(x1, y1, r, a + math.pi / 2, a + 1.5 * math.pi)
    ctx.close_path()


def p_star(ctx, x, y, r1, r2, n=5, rot=90.0, round_=0.0):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        pts.append((x + r * math.cos(a), y + r * math.sin(a)))
    if round_ > 0:
        p_smooth(ctx, pts, True, round_)
    else:
        p_poly(ctx, pts)


def p_heart(ctx, x, y, s):
    """Heart of about width 2s centred on (x, y)."""
    ctx.new_sub_path()
    ctx.move_to(x, y - s * 0.95)
    ctx.curve_to(x - s * 0.35, y - s * 0.55, x - s * 1.05, y - s * 0.2, x - s * 1.0, y + s * 0.3)
    ctx.curve_to(x - s * 0.95, y + s * 0.85, x - s * 0.25, y + s * 0.95, x, y + s * 0.45)
    ctx.curve_to(x + s * 0.25, y + s * 0.95, x + s * 0.95, y + s * 0.85, x + s * 1.0, y + s * 0.3)
    ctx.curve_to(x + s * 1.05, y - s * 0.2, x + s * 0.35, y - s * 0.55, x, y - s * 0.95)
    ctx.close_path()


def p_drop(ctx, x, y, r, up=True):
    """Tear drop: round bottom of radius r at (x, y), point above (or below)."""
    k = 1 if up else -1
    ctx.new_sub_path()
    ctx.move_to(x, y + k * r * 2.1)
    ctx.curve_to(x + r * 0.6, y + k * r * 1.2, x + r * 1.0, y + k * r * 0.6, x + r, y)
    ctx.arc_negative(x, y, r, 0, math.pi) if up else ctx.arc(x, y, r, 0, math.pi)
    ctx.curve_to(x - r * 1.0, y + k * r * 0.6, x - r * 0.6, y + k * r * 1.2, x, y + k * r * 2.1)
    ctx.close_path()


def p_cloud(ctx, x, y, w, h):
    bumps = [(-0.32, -0.05, 0.26), (-0.1, 0.12, 0.32), (0.18, 0.08, 0.28), (0.36, -0.06, 0.2),
             (0.0, -0.12, 0.3)]
    for bx, by, br in bumps:
        p_ellipse(ctx, x + bx * w, y + by * h * 1.6, br * w, br * h * 1.6)


# ---------------------------------------------------------------- paint

def set_col(ctx, c, a=1.0):
    ctx.set_source_rgba(c[0], c[1], c[2], a)


def vgrad(ctx, c_top, c_bot, y_top, y_bot, x=0):
    g = cairo.LinearGradient(x, y_top, x, y_bot)
    g.add_color_stop_rgb(0, *c_top)
    g.add_color_stop_rgb(1, *c_bot)
    return g


def grad(ctx, x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for t, c, *a in stops:
        g.add_color_stop_rgba(t, c[0], c[1], c[2], a[0] if a else 1.0)
    return g


def rgrad(x, y, r0, r1, stops, x1=None, y1=None):
    g = cairo.RadialGradient(x, y, r0, x if x1 is None else x1, y if y1 is None else y1, r1)
    for t, c, *a in stops:
        g.add_color_stop_rgba(t, c[0], c[1], c[2], a[0] if a else 1.0)
    return g


def shade_source(ctx, c, amount=1.0):
    """A soft top-lit gradient across the current path's extents."""
    x0, y0, x1, y1 = ctx.path_extents()
    top = lighten(c, 0.28 * amount)
    bot = darken(c, 0.16 * amount)
    return vgrad(ctx, top, bot, y1, y0)


def shape(ctx, path, color, lw=LW, shade=1.0, hi=0.35, outline=OUTLINE, alpha=1.0):
    """The house style: a rounded shape with a soft gradient, a highlight and a
    bold dark outline. `path` adds the shape's path to ctx."""
    ctx.new_path()
    path()
    if color is not None:
        if shade:
            ctx.set_source(shade_source(ctx, color, shade))
        else:
            set_col(ctx, color)
        if alpha < 1.0:
            ctx.save()
            ctx.clip_preserve()
            ctx.paint_with_alpha(alpha)
            ctx.restore()
        else:
            ctx.fill_preserve()
        if hi > 0:
            x0, y0, x1, y1 = ctx.path_extents()
            ctx.save()
            ctx.clip()
            w, h = x1 - x0, y1 - y0
            set_col(ctx, WHITE, hi)
            p_ellipse(ctx, x0 + w * 0.34, y0 + h * 0.74, w * 0.2, h * 0.12, 20)
            ctx.fill()
            ctx.restore()
            ctx.new_path()
            path()
    if lw and outline is not None:
        set_col(ctx, outline)
        ctx.set_line_width(lw)
        ctx.stroke()
    ctx.new_path()


def fill(ctx, path, color, alpha=1.0):
    ctx.new_path()
    path()
    set_col(ctx, color, alpha)
    ctx.fill()


def fill_src(ctx, path, source):
    ctx.new_path()
    path()
    ctx.set_source(source)
    ctx.fill()


def stroke(ctx, path, color=OUTLINE, lw=LW, alpha=1.0):
    ctx.new_path()
    path()
    set_col(ctx, color, alpha)
    ctx.set_line_width(lw)
    ctx.stroke()


def line(ctx, pts, color=OUTLINE, lw=LW, alpha=1.0, smooth=False):
    ctx.new_path()
    if smooth and len(pts) > 2:
        p_smooth(ctx, pts, closed=False)
    else:
        p_poly(ctx, pts, closed=False)
    set_col(ctx, color, alpha)
    ctx.set_line_width(lw)
    ctx.stroke()


def tube(ctx, pts, color, width, lw=LW, smooth=True):
    """A thick rubber tube along the points, outlined."""
    for c, wd in ((OUTLINE, width + 2 * lw), (color, width), (lighten(color, 0.35), width * 0.3)):
        ctx.new_path()
        if smooth and len(pts) > 2:
            p_smooth(ctx, pts, closed=False)
        else:
            p_poly(ctx, pts, closed=False)
        set_col(ctx, c)
        ctx.set_line_width(wd)
        ctx.stroke()


def highlight(ctx, x, y, rx, ry, rot=20, a=0.5):
    fill(ctx, lambda: p_ellipse(ctx, x, y, rx, ry, rot), WHITE, a)


def sparkle(ctx, x, y, r, color=WHITE, a=1.0):
    fill(ctx, lambda: p_star(ctx, x, y, r, r * 0.28, 4, 90), color, a)


def shadow(ctx, x, y, rx, ry, a=0.22):
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(rx, ry)
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    g.add_color_stop_rgba(0, 0.1, 0.05, 0.15, a)
    g.add_color_stop_rgba(1, 0.1, 0.05, 0.15, 0)
    ctx.set_source(g)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


FONT_ROUND = 'Comic Neue'
FONT_TALL = 'Bebas Neue'


def text(ctx, s, x, y, size, color=WHITE, font=FONT_ROUND, bold=True, outline=OUTLINE,
         olw=None, anchor='c'):
    """Text centred on (x, y) (anchor 'c'), or starting at x ('l')."""
    ctx.save()
    ctx.select_font_face(font, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    xb, yb, tw, th, xa, ya = ctx.text_extents(s)
    ctx.translate(x, y)
    ctx.scale(1, -1)
    tx = -xb - tw / 2.0 if anchor == 'c' else -xb
    ty = -yb - th / 2.0
    ctx.move_to(tx, ty)
    ctx.text_path(s)
    if outline is not None:
        set_col(ctx, outline)
        ctx.set_line_width(olw if olw else max(2.0, size * 0.12))
        ctx.stroke_preserve()
    set_col(ctx, color)
    ctx.fill()
    ctx.restore()


def with_clip(ctx, path, draw):
    ctx.save()
    ctx.new_path()
    path()
    ctx.clip()
    draw()
    ctx.restore()


def rotated(ctx, x, y, deg, draw):
    """Runs draw() with the user space turned by deg (counter-clockwise) about (x, y)."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(math.radians(deg))
    ctx.translate(-x, -y)
    draw()
    ctx.restore()


def scaled_box(ctx, box_x, box_y, box_w, box_h, src_x, src_y, src_w, src_h, draw):
    """Draws something laid out in a source rectangle scaled to fit a box
    (keeping its aspect, centred)."""
    s = min(box_w / float(src_w), box_h / float(src_h))
    ctx.save()
    ctx.translate(box_x + box_w / 2.0, box_y + box_h / 2.0)
    ctx.scale(s, s)
    ctx.translate(-(src_x + src_w / 2.0), -(src_y + src_h / 2.0))
    draw()
    ctx.restore()


def union_shape(ctx, path, color, lw=LW, shade=0.5):
    """Outlined shape made of overlapping pieces (clouds, frosting): the outline
    goes round the union only."""
    stroke(ctx, path, OUTLINE, lw * 2)
    ctx.new_path()
    path()
    ctx.set_source(shade_source(ctx, color, shade))
    ctx.fill()


def draw_fitted(ctx, w, h, draw, margin=4.0):
    """Runs draw(ctx) so that everything it paints stays at least `margin`
    points inside the w x h picture: a drawing that reaches closer to an edge
    is centred on what it paints and scaled down to fit; one that already fits
    is drawn as it is. draw gets a context with the picture's y-up space."""
    rec = cairo.RecordingSurface(cairo.CONTENT_COLOR_ALPHA, None)
    rc = cairo.Context(rec)
    rc.translate(0, h)
    rc.scale(1, -1)
    rc.set_line_join(cairo.LINE_JOIN_ROUND)
    rc.set_line_cap(cairo.LINE_CAP_ROUND)
    draw(rc)
    x0, y0, iw, ih = rec.ink_extents()  # device space: y down
    if iw <= 0 or ih <= 0:
        return
    if x0 >= margin and y0 >= margin and x0 + iw <= w - margin and y0 + ih <= h - margin:
        ctx.save()
        ctx.identity_matrix()
        ctx.set_source_surface(rec, 0, 0)
        ctx.paint()
        ctx.restore()
        return
    s = min(1.0, (w - 2 * margin) / iw, (h - 2 * margin) / ih)
    ctx.save()
    ctx.identity_matrix()
    ctx.translate(w / 2.0, h / 2.0)
    ctx.scale(s, s)
    ctx.translate(-(x0 + iw / 2.0), -(y0 + ih / 2.0))
    ctx.set_source_surface(rec, 0, 0)
    ctx.paint()
    ctx.restore()
