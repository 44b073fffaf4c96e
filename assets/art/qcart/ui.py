"""Buttons and small interface pictures: round icon buttons, arrows, close,
checkboxes. Icons rather than words, since the players cannot read yet."""
import math

from .core import (OUTLINE, LW, P, WHITE, hexc, lighten, darken, shape, fill, stroke, line, p_circle,
                   p_ellipse, p_rrect_c, p_poly, p_smooth, p_star, p_heart, set_col, with_clip, sparkle,
                   rgrad, fill_src, text)
from .registry import painter


def button_base(ctx, cx, cy, rx, ry, color):
    """A glossy candy button: drop shadow, rim, dome and shine."""
    # the shadow sits a little low but stays inside the picture: cut by its edge it showed a flat bottom
    fill(ctx, lambda: p_ellipse(ctx, cx, cy - ry * 0.08, rx * 0.97, ry * 0.95), darken(color, 0.45), 0.5)
    shape(ctx, lambda: p_ellipse(ctx, cx, cy + ry * 0.03, rx * 0.94, ry * 0.92), color, hi=0)
    fill(ctx, lambda: p_ellipse(ctx, cx, cy + ry * 0.42, rx * 0.62, ry * 0.3), WHITE, 0.35)


def _arrow_path(ctx, cx, cy, s, direction=1):
    d = direction
    pts = [(cx - d * 0.55 * s, cy + 0.22 * s), (cx + d * 0.05 * s, cy + 0.22 * s), (cx + d * 0.05 * s, cy + 0.5 * s),
           (cx + d * 0.6 * s, cy), (cx + d * 0.05 * s, cy - 0.5 * s), (cx + d * 0.05 * s, cy - 0.22 * s),
           (cx - d * 0.55 * s, cy - 0.22 * s)]
    return lambda: p_smooth(ctx, pts, True, 0.15)


def icon_arrow(ctx, cx, cy, s, direction=1, color=WHITE):
    shape(ctx, _arrow_path(ctx, cx, cy, s, direction), color, lw=LW * 0.9, hi=0)


def icon_house(ctx, cx, cy, s, color=WHITE):
    shape(ctx, lambda: p_poly(ctx, [(cx - 0.42 * s, cy - 0.4 * s), (cx - 0.42 * s, cy + 0.05 * s),
                                    (cx - 0.55 * s, cy + 0.05 * s), (cx, cy + 0.5 * s),
                                    (cx + 0.55 * s, cy + 0.05 * s), (cx + 0.42 * s, cy + 0.05 * s),
                                    (cx + 0.42 * s, cy - 0.4 * s)]), color, lw=LW * 0.8, hi=0)
    shape(ctx, lambda: p_rrect_c(ctx, cx, cy - 0.22 * s, 0.26 * s, 0.36 * s, 4), P['orange'], lw=LW * 0.6, hi=0)


def icon_speaker(ctx, cx, cy, s, on=True, color=WHITE):
    shape(ctx, lambda: p_poly(ctx, [(cx - 0.45 * s, cy - 0.16 * s), (cx - 0.45 * s, cy + 0.16 * s),
                                    (cx - 0.22 * s, cy + 0.16 * s), (cx + 0.05 * s, cy + 0.42 * s),
                                    (cx + 0.05 * s, cy - 0.42 * s), (cx - 0.22 * s, cy - 0.16 * s)]),
          color, lw=LW * 0.8, hi=0)
    if on:
        for k, r in enumerate((0.22, 0.38)):
            ctx.new_path()
            ctx.arc(cx + 0.08 * s, cy, r * s, -0.8, 0.8)
            set_col(ctx, OUTLINE)
            ctx.set_line_width(0.1 * s + 4)
            ctx.stroke_preserve()
            set_col(ctx, color)
            ctx.set_line_width(0.1 * s)
            ctx.stroke()
    else:
        for a, b in (((0.18, 0.2), (0.5, -0.2)), ((0.18, -0.2), (0.5, 0.2))):
            line(ctx, [(cx + a[0] * s, cy + a[1] * s), (cx + b[0] * s, cy + b[1] * s)], OUTLINE, 0.12 * s + 4)
            line(ctx, [(cx + a[0] * s, cy + a[1] * s), (cx + b[0] * s, cy + b[1] * s)], P['red'], 0.12 * s)


def icon_gear(ctx, cx, cy, s, color=WHITE):
    pts = []
    for i in range(32):
        a = i * 2 * math.pi / 32
        r = 0.46 * s if (i // 2) % 2 == 0 else 0.34 * s
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    shape(ctx, lambda: p_poly(ctx, pts), color, lw=LW * 0.8, hi=0)
    shape(ctx, lambda: p_circle(ctx, cx, cy, 0.15 * s), P['sky'], lw=LW * 0.7, hi=0)


def icon_share(ctx, cx, cy, s, color=WHITE):
    pts = [(cx + 0.3 * s, cy + 0.3 * s), (cx - 0.3 * s, cy), (cx + 0.3 * s, cy - 0.3 * s)]
    line(ctx, pts, OUTLINE, 0.12 * s + 5)
    line(ctx, pts, color, 0.12 * s)
    for x, y in pts:
        shape(ctx, lambda x=x, y=y: p_circle(ctx, x, y, 0.15 * s), color, lw=LW * 0.7, hi=0)


def icon_grid(ctx, cx, cy, s, color=WHITE):
    for dx in (-1, 1):
        for dy in (-1, 1):
            shape(ctx, lambda dx=dx, dy=dy: p_rrect_c(ctx, cx + dx * 0.2 * s, cy + dy * 0.2 * s, 0.32 * s, 0.32 * s,
                                                       0.08 * s), color, lw=LW * 0.7, hi=0)


def icon_cross(ctx, cx, cy, s, color=WHITE):
    for a in (45, -45):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(math.radians(a))
        shape(ctx, lambda: p_rrect_c(ctx, 0, 0, 0.95 * s, 0.26 * s, 0.12 * s), color, lw=LW * 0.8, hi=0)
        ctx.restore()
    fill(ctx, lambda: p_rrect_c(ctx, cx, cy, 0.2 * s, 0.2 * s, 0.05 * s), color)


def icon_rotate(ctx, cx, cy, s, direction, color=WHITE):
    """A curved arrow: direction -1 turns left (counter-clockwise), +1 right."""
    r = 0.32 * s
    a0, a1 = (math.radians(-30), math.radians(200))
    ctx.new_path()
    if direction > 0:
        ctx.arc_negative(cx, cy, r, math.radians(150), math.radians(-80))
        end = math.radians(-80)
        tangent = end - math.pi / 2
    else:
        ctx.arc(cx, cy, r, math.radians(30), math.radians(260))
        end = math.radians(260)
        tangent = end + math.pi / 2
    set_col(ctx, OUTLINE)
    ctx.set_line_width(0.14 * s + 5)
    ctx.stroke_preserve()
    set_col(ctx, color)
    ctx.set_line_width(0.14 * s)
    ctx.stroke()
    ex, ey = cx + r * math.cos(end), cy + r * math.sin(end)
    tx, ty = math.cos(tangent), math.sin(tangent)
    nx, ny = -ty, tx
    pts = [(ex + tx * 0.26 * s, ey + ty * 0.26 * s), (ex + nx * 0.2 * s, ey + ny * 0.2 * s),
           (ex - nx * 0.2 * s, ey - ny * 0.2 * s)]
    shape(ctx, lambda: p_poly(ctx, pts), color, lw=LW * 0.7, hi=0)


ICONS = {
    'arrow_left': lambda ctx, cx, cy, s: icon_arrow(ctx, cx, cy, s, -1),
    'arrow_right': lambda ctx, cx, cy, s: icon_arrow(ctx, cx, cy, s, 1),
    'house': icon_house,
    'sound_on': lambda ctx, cx, cy, s: icon_speaker(ctx, cx, cy, s, True),
    'sound_off': lambda ctx, cx, cy, s: icon_speaker(ctx, cx, cy, s, False),
    'gear': icon_gear,
    'share': icon_share,
    'grid': icon_grid,
    'close': icon_cross,
    'rotate_left': lambda ctx, cx, cy, s: icon_rotate(ctx, cx, cy, s, -1),
    'rotate_right': lambda ctx, cx, cy, s: icon_rotate(ctx, cx, cy, s, 1),
}

COLORS = {'blue': P['blue'], 'green': P['green'], 'orange': P['orange'], 'red': P['red'],
          'purple': P['purple'], 'pink': P['rose'], 'teal': P['teal'], 'yellow': P['gold']}


@painter('round_button')
def paint_round_button(ctx, w, h, name, icon, color='blue', squash=1.0):
    """A round button; `squash` < 1 is for buttons the scenes show at 0.8 of
    their height: the picture is drawn taller so it looks round on screen."""
    rx = w / 2.0 - 4
    ry = h / 2.0 - 4
    button_base(ctx, w / 2.0, h / 2.0, rx, ry, COLORS[color])
    s = min(rx, ry * squash) * 1.25
    ctx.save()
    ctx.translate(w / 2.0, h / 2.0)
    ctx.scale(1.0, 1.0 / squash)
    ICONS[icon](ctx, 0, 0, s)
    ctx.restore()


@painter('tray_arrow')
def paint_tray_arrow(ctx, w, h, name, direction):
    button_base(ctx, w / 2.0, h / 2.0, w / 2.0 - 4, h / 2.0 - 4, P['orange'])
    icon_arrow(ctx, w / 2.0, h / 2.0, w * 0.62, direction)


@painter('checkbox')
def paint_checkbox(ctx, w, h, name, ticked=0):
    box = lambda: p_rrect_c(ctx, w / 2.0, h / 2.0 - 3, w - 16, h - 16, 10)
    shape(ctx, box, WHITE, hi=0, shade=0.3)
    if ticked:
        pts = [(w * 0.22, h * 0.5), (w * 0.42, h * 0.26), (w * 0.86, h * 0.86)]
        line(ctx, pts, OUTLINE, 15)
        line(ctx, pts, P['green'], 9)


@painter('hint_arrow')
def paint_hint_arrow(ctx, w, h, name):
    """Points up (the blood pressure check turns it over to point down)."""
    cx = w / 2.0
    pts = [(cx - w * 0.2, 6), (cx - w * 0.2, h * 0.5), (cx - w * 0.44, h * 0.5), (cx, h - 6),
           (cx + w * 0.44, h * 0.5), (cx + w * 0.2, h * 0.5), (cx + w * 0.2, 6)]
    shape(ctx, lambda: p_smooth(ctx, pts, True, 0.12), P['yellow'], hi=0.4)


@painter('blank')
def paint_blank(ctx, w, h, name, **kw):
    """Hit areas that the scenes test but the player should not see."""
    pass


@painter('dot')
def paint_dot(ctx, w, h, name, color='black', alpha=1.0):
    c = {'black': hexc('1a1a1a'), 'red': P['red']}[color]
    r = min(w, h) / 2.0
    if color == 'red':
        shape(ctx, lambda: p_circle(ctx, w / 2.0, h / 2.0, r - 2.5), c, lw=2.5, hi=0.5)
    else:
        fill(ctx, lambda: p_circle(ctx, w / 2.0, h / 2.0, r), c, alpha)


@painter('lens')
def paint_lens(ctx, w, h, name):
    """X-ray lens: a round window. The scenes draw it with the inverting
    blend, so its colour tints the inverted view and its clear corners leave
    the picture under them as it is."""
    ctx.arc(w / 2.0, h / 2.0, min(w, h) / 2.0, 0, 2 * math.pi)
    ctx.set_source_rgb(0.86, 0.95, 1.0)
    ctx.fill()
