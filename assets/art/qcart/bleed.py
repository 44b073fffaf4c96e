"""Bleed pictures: each full-screen background continued beyond its edges,
for windows of another shape than the design space (a tall phone, a wide
tablet). The game draws "NAME_bleed.png" under the background "NAME.png",
stretched over the background's rectangle grown by BLEED_X points on the
left and right and BLEED_Y above and below, so the art has to run on across
the background's edges without a seam.

A bleed is the background's own painter run on the bigger canvas, its
origin moved to where the background sits, with `bounds` telling it how far
its fills and repeating patterns must reach. What the scene lays over the
background at an edge (the examination room's tray, the dentist's tray, the
stomach check's dark) is laid into the bleed too and its edge pixels are
stretched outwards, so that the bleed meets the screen as the screen looks
(a filtered stretch of the bleed blends its middle into the first pixels of
the bars).

Bleeds are stored at half resolution (BLEED_SCALE): they are seen only in the
bars beside the design space, and the picture stays small."""
import functools
import math
import os

import cairo

from .registry import draw, painter, read_table, PAINTERS

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'pictures.tsv')

BLEED_X, BLEED_Y = 128, 384
BLEED_SCALE = 0.5


def extent(bounds, w, h):
    """(x0, y0, x1, y1) a painter covers: its picture, or the bounds a bleed asks for."""
    return tuple(bounds) if bounds is not None else (0, 0, w, h)


def phase(lo, step):
    """The first place at or below lo of a pattern repeating every step from
    0, so that a pattern run further keeps its places."""
    return int(math.floor(lo / float(step))) * step


def bleed_size(w, h):
    """Pixel size of the bleed of a w x h point background."""
    return int(round((w + 2 * BLEED_X) * BLEED_SCALE)), int(round((h + 2 * BLEED_Y) * BLEED_SCALE))


def background_size(bw, bh):
    return int(round(bw / BLEED_SCALE)) - 2 * BLEED_X, int(round(bh / BLEED_SCALE)) - 2 * BLEED_Y


@functools.lru_cache(maxsize=None)
def table_rows():
    return {row[0]: row for row in read_table(TABLE)}


def picture(name):
    """The picture of the table's row `name`, drawn into a surface."""
    pic = draw(table_rows()[name])
    pic.surface.flush()
    return pic.surface


def clip_to(ctx, area, hole=None):
    """Clips to the area (x0, y0, x1, y1), less the hole if one is given."""
    for r in (area, hole):
        if r is not None:
            ctx.rectangle(r[0], r[1], r[2] - r[0], r[3] - r[1])
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.clip()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def lay(ctx, surface, x, y, strip_x=None, area=None, hole=None):
    """Lays a picture the scene shows over the background, its bottom left
    corner at (x, y) of the background. With strip_x, only that column of it,
    stretched sideways; either way its edge pixels run on outwards over the
    area (less the hole), as far as the bleed reaches."""
    ctx.save()
    if area is not None:
        clip_to(ctx, area, hole)
    oh = surface.get_height()
    if strip_x is not None:
        surface = surface.create_for_rectangle(int(strip_x), 0, 1, oh)
        x += int(strip_x)
    # The surface's rows run top down; the user space is y-up.
    ctx.translate(x, y + oh)
    ctx.scale(1, -1)
    pat = cairo.SurfacePattern(surface)
    pat.set_extend(cairo.EXTEND_PAD if area is not None else cairo.EXTEND_NONE)
    pat.set_filter(cairo.FILTER_GOOD)
    ctx.set_source(pat)
    ctx.paint()
    ctx.restore()


# What a scene lays over a background at its edges, continued into the bars:
# background painter -> function(ctx, w, h, bounds, name).
SURROUNDINGS = {}


def surrounding(key):
    def deco(fn):
        SURROUNDINGS[key] = fn
        return fn
    return deco


@painter('bleed')
def paint_bleed(ctx, w, h, name, of, **args):
    """The bleed of a background drawn by the painter `of` (with args)."""
    bw, bh = background_size(w, h)
    base = name[:-len('_bleed.png')] + '.png' if name.endswith('_bleed.png') else name
    bounds = (-BLEED_X, -BLEED_Y, bw + BLEED_X, bh + BLEED_Y)
    ctx.scale(BLEED_SCALE, BLEED_SCALE)
    ctx.translate(BLEED_X, BLEED_Y)
    # Opaque everywhere, whatever the painter leaves clear.
    ctx.save()
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.restore()
    ctx.save()
    PAINTERS[of](ctx, bw, bh, name=base, bounds=bounds, **args)
    ctx.restore()
    extra = SURROUNDINGS.get(of)
    if extra:
        ctx.save()
        extra(ctx, bw, bh, bounds, base, **args)
        ctx.restore()


# ---------------------------------------------------------------- surroundings

@surrounding('playarea_bg')
def tray_under_exam_room(ctx, w, h, bounds, name):
    # The tray panel sits on the bottom edge (centred at (384, 95)); it is
    # laid here too, so that the bleed meets the screen as the screen looks,
    # and its white runs on below the room and out to the sides (a column
    # between two wells: its corners would draw lines down the bar).
    tray = picture('Btn_Pannel.png')
    lay(ctx, tray, 0, 0)
    lay(ctx, tray, 0, 0, strip_x=380, area=(bounds[0], bounds[1], bounds[2], 190), hole=(0, 0, w, h))


@surrounding('dent_background')
def tray_under_dentist(ctx, w, h, bounds, name):
    # The wall pans with the device's tilt while the tray (the full-screen
    # overlay on top) stays; the tray's bottom row is one colour from edge to
    # edge, so it runs on under the whole panorama wherever it has panned to,
    # from a little above the bottom edge (the tray covers the floor there).
    tray = picture('Tool_Panel.png')
    lay(ctx, tray, 0, 0, strip_x=384, area=(bounds[0], bounds[1], bounds[2], 4))


@surrounding('stomach_bg')
def dark_round_stomach(ctx, w, h, bounds, name):
    # The dark with the torch window covers the screen, twice its size and
    # following the finger, and starts in the middle: laid where it starts,
    # it covers the whole bleed.
    hider = picture('Stomuch_Black_Hider.png')
    lay(ctx, hider, w / 2.0 - 768, h / 2.0 - 1024)
