"""The bleed pictures in the built resource folder (QC_RESOURCE_DIR): each
full-screen background continued past its edges, which the game draws under
the background for windows of another shape than the design space."""
import os
import sys
import unittest

import cairo

from test_resources import resource_dir

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
TABLE = os.path.join(ASSETS, 'art', 'pictures.tsv')
sys.path.insert(0, os.path.join(ASSETS, 'art'))
from qcart.registry import read_table  # noqa: E402
from qcart.bleed import BLEED_X, BLEED_Y, BLEED_SCALE, bleed_size  # noqa: E402

# Every picture a scene shows as its full-screen background.
BACKGROUNDS = ['splash_trevolo_portarit.png', 'Home_Bg1.png', 'Home_Bg2.png', 'Patient_Bg1.png', 'Patient_Bg2.png',
               'Level_Bg.png', 'PlayArea_Bad_Bg.png', 'Blood_Pressure_Bg.png', 'Main_Background.png',
               'Stomuch_Bg.png', 'Background_Drawing.png']
# What the scene lays over a background where it meets the edges (picture,
# its centre in the background's points): the bleed continues the screen as
# it looks there.
OVERLAYS = {
    'PlayArea_Bad_Bg.png': [('Btn_Pannel.png', 384, 95)],
    'Stomuch_Bg.png': [('Stomuch_Black_Hider.png', 384, 512)],
}
# Edges where something else meets the bar: the dentist's tray (laid over the
# panning wall, so not part of the wall's middle) covers its floor.
SEAMS = {'Main_Background.png': ('left', 'right', 'top')}


def bleed_name(name):
    return name[:-4] + '_bleed.png'


class Px:
    """Straight RGB of a picture, rows top down."""

    def __init__(self, surface):
        surface.flush()
        self.w, self.h = surface.get_width(), surface.get_height()
        self.stride, self.data = surface.get_stride(), surface.get_data()

    def rgb(self, x, y):
        i = y * self.stride + x * 4
        a = self.data[i + 3]
        if a == 0:
            return (0, 0, 0)
        return tuple(min(255, self.data[i + k] * 255 // a) for k in (2, 1, 0))

    def alpha(self, x, y):
        return self.data[y * self.stride + x * 4 + 3]


def diff(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) / 3.0


class BleedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = resource_dir()
        cls.rows = {r[0]: r for r in read_table(TABLE)}

    def load(self, name):
        return cairo.ImageSurface.create_from_png(os.path.join(self.dir, name))

    def expected_middle(self, name):
        """The background with its edge overlays, at the bleed's scale: what the
        bleed's middle must match for its edges to meet the screen."""
        bg = self.load(name)
        w, h = bg.get_width(), bg.get_height()
        out = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w * BLEED_SCALE), int(h * BLEED_SCALE))
        ctx = cairo.Context(out)
        ctx.scale(BLEED_SCALE, BLEED_SCALE)
        for pic, cx, cy in [(name, w / 2.0, h / 2.0)] + OVERLAYS.get(name, []):
            s = self.load(pic)
            ctx.save()
            ctx.translate(cx - s.get_width() / 2.0, h - cy - s.get_height() / 2.0)
            ctx.set_source_surface(s, 0, 0)
            ctx.get_source().set_filter(cairo.FILTER_GOOD)
            ctx.paint()
            ctx.restore()
        return Px(out)

    def test_every_background_has_its_bleed_row(self):
        for name in BACKGROUNDS:
            with self.subTest(name):
                self.assertIn(bleed_name(name), self.rows)
                w, h = self.rows[name][1:3]
                self.assertEqual(bleed_size(w, h), tuple(self.rows[bleed_name(name)][1:3]))
        bleeds = sorted(n for n, r in self.rows.items() if r[3] == 'bleed')
        self.assertEqual(sorted(map(bleed_name, BACKGROUNDS)), bleeds, 'a bleed for no background')

    def test_opaque_and_never_letterbox_black(self):
        for name in BACKGROUNDS:
            with self.subTest(name):
                p = Px(self.load(bleed_name(name)))
                clear = black = 0
                for y in range(p.h):
                    for x in range(p.w):
                        if p.alpha(x, y) != 255:
                            clear += 1
                        elif p.rgb(x, y) == (0, 0, 0):
                            black += 1
                self.assertEqual((0, 0), (clear, black), 'pixels not opaque, pixels pure black')

    def test_middle_is_the_background_and_the_art_runs_across_the_seam(self):
        for name in BACKGROUNDS:
            with self.subTest(name):
                p = Px(self.load(bleed_name(name)))
                e = self.expected_middle(name)
                mx, my = int(BLEED_X * BLEED_SCALE), int(BLEED_Y * BLEED_SCALE)
                self.assertEqual((p.w, p.h), (e.w + 2 * mx, e.h + 2 * my))
                d = sorted(diff(p.rgb(mx + x, my + y), e.rgb(x, y)) for y in range(0, e.h, 2) for x in range(0, e.w, 2))
                mean = sum(d) / len(d)
                self.assertLess(mean, 1.5, 'middle differs from the background by %.1f on average' % mean)
                self.assertLess(d[int(len(d) * 0.99)], 40, 'middle differs from the background in places')
                # Across each edge: the background's outermost line against the
                # bleed's first line outside, mostly alike.
                edges = {'left': [((0, y), (mx - 1, my + y)) for y in range(e.h)],
                         'right': [((e.w - 1, y), (mx + e.w, my + y)) for y in range(e.h)],
                         'top': [((x, 0), (mx + x, my - 1)) for x in range(e.w)],
                         'bottom': [((x, e.h - 1), (mx + x, my + e.h)) for x in range(e.w)]}
                for edge in SEAMS.get(name, edges):
                    d = sorted(diff(e.rgb(*a), p.rgb(*b)) for a, b in edges[edge])
                    self.assertLess(d[len(d) // 2], 5, '%s seam: median step %.1f' % (edge, d[len(d) // 2]))
                    self.assertLess(sum(d) / len(d), 8, '%s seam: mean step %.1f' % (edge, sum(d) / len(d)))


if __name__ == '__main__':
    unittest.main()
