"""Checks the built resource folder (QC_RESOURCE_DIR, built by the
`resources` target) against the picture table, and that generation is
repeatable."""
import filecmp
import math
import os
import subprocess
import sys
import tempfile
import unittest

import cairo

from pngcheck import PngError, read_png_info
import eye_sweep

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
TABLE = os.path.join(ASSETS, 'art', 'pictures.tsv')
sys.path.insert(0, os.path.join(ASSETS, 'art'))
from qcart.registry import read_table  # noqa: E402
from qcart.patients import ROWS  # noqa: E402

KINDS = {'picture', 'sound', 'particles', 'font'}


def resource_dir():
    d = os.environ.get('QC_RESOURCE_DIR', '')
    if not d or not os.path.isdir(d):
        raise AssertionError('QC_RESOURCE_DIR=%r is not a folder: build the resources target first' % d)
    return d


class Pixels:
    """Straight-alpha access to a PNG's pixels, in design points (y up)."""

    def __init__(self, path):
        self.s = cairo.ImageSurface.create_from_png(path)
        self.w, self.h = self.s.get_width(), self.s.get_height()
        self.stride = self.s.get_stride()
        self.data = self.s.get_data()

    def alpha(self, x, y_up):
        x, y = int(x), self.h - 1 - int(y_up)
        if not (0 <= x < self.w and 0 <= y < self.h):
            return 0
        return self.data[y * self.stride + x * 4 + 3]

    def rgb(self, x, y_up):
        """Straight colour (0..255) of an opaque pixel."""
        i = (self.h - 1 - int(y_up)) * self.stride + int(x) * 4
        a = max(1, self.data[i + 3])
        return tuple(min(255, self.data[i + k] * 255 // a) for k in (2, 1, 0))

    def opaque_fraction(self):
        n = sum(1 for y in range(0, self.h, 2) for x in range(0, self.w, 2)
                if self.data[y * self.stride + x * 4 + 3] > 0)
        return n / float(((self.h + 1) // 2) * ((self.w + 1) // 2))

    def min_alpha(self):
        return min(self.data[i] for i in range(3, len(self.data), 4))

    def bright_quartile(self):
        """Brightness (0..1) that a quarter of the opaque pixels reach; the
        outline is dark, so this looks at the fill."""
        vals = []
        for y in range(0, self.h, 2):
            for x in range(0, self.w, 2):
                i = y * self.stride + x * 4
                a = self.data[i + 3]
                if a > 200:
                    vals.append((self.data[i] + self.data[i + 1] + self.data[i + 2]) / (3.0 * a))
        vals.sort()
        return vals[int(len(vals) * 0.75)] if vals else 0.0


def local(pt, centre, size):
    """Design point -> the picture's own points, for a picture centred on `centre`."""
    return pt[0] - centre[0] + size[0] / 2.0, pt[1] - centre[1] + size[1] / 2.0


class ResourceFolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = resource_dir()
        cls.rows = read_table(TABLE)
        cls.sizes = {r[0]: (r[1], r[2]) for r in cls.rows}

    def pix(self, name):
        return Pixels(os.path.join(self.dir, name))

    def test_every_picture_is_a_png_of_its_declared_size(self):
        problems = []
        for name, w, h, _, _ in self.rows:
            path = os.path.join(self.dir, name)
            if not os.path.isfile(path):
                problems.append('%s: missing' % name)
                continue
            try:
                pw, ph, _ = read_png_info(path)
            except PngError as e:
                problems.append('%s: %s' % (name, e))
                continue
            if (pw, ph) != (w, h):
                problems.append('%s: %dx%d, declared %dx%d' % (name, pw, ph, w, h))
        self.assertEqual([], problems)

    def test_manifest_lists_exactly_the_folder(self):
        with open(os.path.join(self.dir, 'manifest.tsv'), encoding='utf-8') as f:
            lines = f.read().split('\n')
        self.assertEqual('name\tkind\twidth_points\theight_points', lines[0])
        self.assertEqual('', lines[-1], 'manifest must end with a newline')
        rows = [l.split('\t') for l in lines[1:-1]]
        names = [r[0] for r in rows]
        self.assertEqual(sorted(names), names, 'manifest not sorted by name')
        self.assertEqual(len(set(names)), len(names), 'manifest has duplicate names')
        on_disk = set(os.listdir(self.dir)) - {'manifest.tsv'}
        self.assertEqual(sorted(on_disk - set(names)), [], 'files the manifest does not list')
        self.assertEqual(sorted(set(names) - on_disk), [], 'manifest lists missing files')
        for name, kind, w, h in rows:
            self.assertIn(kind, KINDS, name)
            if name in self.sizes:
                self.assertEqual(('picture', self.sizes[name]), (kind, (float(w), float(h))), name)
            elif kind != 'picture':
                self.assertEqual((0.0, 0.0), (float(w), float(h)), name)

    def test_pictures_the_scenes_blend_tint_or_hide(self):
        # (names, property, why)
        cases = [
            (['XRay_Blend.png', '111111111.png'], 'round',
             'drawn with the inverting blend: opaque inside inverts, clear corners leave the screen be'),
            (['Dustbin_Intersect.png', 'Plate_Intersect_Point.png', 'Eye_Drop_Intersect.png',
              'Laser_Particals_Intersect.png'], 'clear', 'hit areas the player must not see'),
            (['Blank_Help.png'], 'clear', 'the help card at rest is on screen from the start, over patient 4'),
            ([r['exam']['pictures'] + '_Eye_Close0.png' for r in ROWS], 'mostly_clear', 'lies over the open eyes'),
            (['Fever_Facemask_%s.png' % r['exam']['pictures'] for r in ROWS], 'marks_only',
             'a tint over the whole face turns green and blue skin brown'),
            (['Monster1_Hand_Plaster.png', 'Monster4_Leg_Plaster.png', 'pencil-icon01.png', 'Injection_Color_Change.png',
              'Main_Brush_1.png', 'Main_Brush_7.png', 'Grayscale_Teeth5.png', 'Injection_Push.png'], 'light',
             'tinted by the scene, so it must be light for the tint to show'),
        ]
        for names, prop, why in cases:
            for name in names:
                with self.subTest(name=name, prop=prop):
                    px = self.pix(name)
                    if prop == 'round':
                        r = min(px.w, px.h) / 2.0
                        inside = [px.alpha(px.w / 2.0 + r * 0.9 * math.cos(a / 8.0), px.h / 2.0 + r * 0.9 * math.sin(a / 8.0))
                                  for a in range(50)] + [px.alpha(px.w / 2.0, px.h / 2.0)]
                        self.assertEqual(255, min(inside), why)
                        corners = [px.alpha(x, y) for x in (0, px.w - 1) for y in (0, px.h - 1)]
                        self.assertEqual(0, max(corners), why)
                    elif prop == 'clear':
                        self.assertEqual(0.0, px.opaque_fraction(), why)
                    elif prop == 'mostly_clear':
                        self.assertLess(px.opaque_fraction(), 0.05, why)
                    elif prop == 'marks_only':
                        self.assertLess(px.opaque_fraction(), 0.1, why)
                    else:
                        self.assertGreater(px.bright_quartile(), 0.8, why)

    def test_stickers_and_props_are_not_cut_by_their_edges(self):
        # Shapes that stand free on screen: a cut shows as a straight edge.
        names = [r[0] for r in self.rows if 'Clip_Art' in r[0] or r[0].startswith(('Home_Dust', 'Stomuch_Cavities_'))]
        names += ['multicolor.png', 'menu_level.png', 'Back_To_PlayArea.png']
        # the examination room's tools, in the tray and in the hand
        names += [r[0] for r in self.rows if r[3] == 'tool_button']
        names += ['Stethoscope_Move.png', 'Shock_Move.png', 'Btn_Eye_Operation_Laser.png', 'Plucker_Craker_Remover1.png',
                  'Plucker_Craker_Remover2.png', 'Plaster_Problem.png'] + \
            ['Fever_Facemask_%s.png' % r['exam']['pictures'] for r in ROWS]
        # props that used to be cut flat: the gauge's rim, the hair, patient 4's drip tube, the casts
        names += ['Blood_Pressure_Meter.png', 'Fever_Tharmmeter.png', 'C2_HAIR.png', 'Glucose_Bottle_Pipe_Move4.png']
        names += [r[0] for r in self.rows if r[3] == 'cast']
        for name in names:
            px = self.pix(name)
            ring = [(x, y) for x in range(px.w) for y in (0, px.h - 1)] + \
                   [(x, y) for y in range(px.h) for x in (0, px.w - 1)]
            with self.subTest(name):
                self.assertEqual([], [p for p in ring if px.alpha(*p) > 0][:3])

    def test_turning_eyes_stay_in_their_place(self):
        # Every pose the rooms give the eyes while a finger moves, composed at
        # the rooms' points: a shut lid hides the eyeball wherever it has
        # turned to, and a dentist's iris never leaves its eye white.
        for p in eye_sweep.EXAM:
            with self.subTest(patient=p, room='examination'):
                self.assertEqual({f: 0 for f in eye_sweep.EXAM[p]['shut']},
                                 eye_sweep.exam_eyes_out_of_lids(self.dir, p), 'eyeball pixels under shut lids')
            with self.subTest(patient=p, room='dentist'):
                self.assertEqual(0, eye_sweep.dentist_irises_off_whites(self.dir, p), 'iris pixels off the whites')

    def test_gauge_window_holds_the_widest_reading(self):
        # The live reading sits at (190, 320) in the read-out font at 70 points;
        # the needle's largest angle reads "409.9". The window's light glass must
        # reach past it on every side, clear of ticks and outline.
        ctx = cairo.Context(cairo.ImageSurface(cairo.FORMAT_ARGB32, 1, 1))
        ctx.select_font_face('Bebas Neue', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(70)
        _, _, tw, th, _, _ = ctx.text_extents('409.9')
        px = self.pix('Blood_Pressure_Meter.png')
        x0, x1 = int(190 - tw / 2 - 6), int(190 + tw / 2 + 6)
        y0, y1 = int(320 - th / 2 - 4), int(320 + th / 2 + 4)
        edge = [(x, y) for x in range(x0, x1 + 1) for y in (y0, 320, y1)] + \
               [(x, y) for x in (x0, x1) for y in range(y0, y1 + 1)]
        dark = [p for p in edge if min(px.rgb(*local(p, (190, 290), (px.w, px.h)))) < 160]
        self.assertEqual([], dark[:5], 'not glass around "409.9" (%.0f x %.0f points)' % (tw, th))

    def test_note_prints_a_box_round_every_mark(self):
        # The room puts the 60-point marks on these points (their box drawn 3
        # points low); the sheet, centred at (384, 512), prints a light box with
        # a blue rim round each, and nothing else crosses it.
        sheet = self.pix('Patient_Desies_Note.png')
        at = lambda x, y: sheet.rgb(*local((x, y), (384, 512), (sheet.w, sheet.h)))
        for x in (325, 580):
            for y in (755, 625, 485, 380, 255, 130):
                with self.subTest(mark=(x, y)):
                    inside = [at(x + dx, y - 3 + dy) for dx in range(-30, 31, 6) for dy in range(-30, 31, 6)]
                    self.assertEqual([], [c for c in inside if min(c) < 225][:3], 'box not clear under the mark')
                    rim = [at(x - 39, y - 3), at(x + 39, y - 3), at(x, y - 42), at(x, y + 36)]
                    self.assertEqual([], [c for c in rim if not (c[2] > c[0] + 30)], 'no blue rim round the mark')
        # the close button at (720, 512), 72 points across, sits on the sheet
        # all round, not half off its edge
        ring = [(720 + math.cos(a / 8.0) * 40, 512 + math.sin(a / 8.0) * 40) for a in range(50)]
        self.assertEqual([], [p for p in ring
                              if sheet.alpha(*local(p, (384, 512), (sheet.w, sheet.h))) < 255][:3])

    def test_hider_is_a_torch_window_in_a_dark_that_covers_the_screen(self):
        px = self.pix('Stomuch_Black_Hider.png')
        # centred on the finger anywhere in the window, it still covers it
        self.assertGreaterEqual((px.w, px.h), (2 * 768, 2 * 1024))
        cx, cy = px.w / 2, px.h / 2
        # (point, lowest and highest opacity): clear in the window; thick enough
        # from 150 points out that a cavity there stays hidden; a faint view of
        # the insides in the torch's spill; the far dark all but opaque.
        cases = [((cx, cy), 0, 0), ((cx + 80, cy), 0, 0), ((cx, cy - 80), 0, 0),
                 ((cx + 150, cy), 215, 235), ((cx, cy + 150), 215, 235), ((cx - 230, cy), 230, 248),
                 ((0, 0), 250, 255), ((px.w - 1, 0), 250, 255), ((0, px.h - 1), 250, 255),
                 ((px.w - 1, px.h - 1), 250, 255), ((cx + 700, cy), 250, 255)]
        for (x, y), lo, hi in cases:
            with self.subTest(point=(x - cx, y - cy)):
                self.assertGreaterEqual(px.alpha(x, y), lo)
                self.assertLessEqual(px.alpha(x, y), hi)

    def test_parts_line_up_in_the_layouts(self):
        # Where the game puts each part: the patient table. The eyes and the
        # mouth (where the medicine goes in) must land on every face.
        for r in ROWS:
            x = r['exam']
            for expr in ('Sad', 'Happy', 'Normal'):
                name = '%s_%s.png' % (x['pictures'], expr)
                px = self.pix(name)
                for pt in (x['leftEye'], x['rightEye'], x['markers']['medicine']):
                    with self.subTest(face=name, point=pt):
                        self.assertGreater(px.alpha(*local(pt, x['face'], (px.w, px.h))), 0, 'point off the face')
            px = self.pix(x['bodyImage'])
            for pt in x['castSlots']:
                with self.subTest(body=x['bodyImage'], cast_slot=pt):
                    self.assertGreater(px.alpha(*local(pt, x['body'], (px.w, px.h))), 0, 'cast slot off the body')
        # the head sits on the body: from the chin down to the torso, the face or
        # the body covers the middle of the neck; no sky shows between them
        # (patient 4's short neck starts higher)
        necks = {4: (570, 640)}
        for r in ROWS:
            p, e = r['number'], r['exam']
            body_at, face_at = e['body'], e['face']
            y0, y1 = necks.get(p, (560, 640))
            body, face = self.pix(e['bodyImage']), self.pix(e['pictures'] + '_Sad.png')
            for x in (344, 384, 424):
                gaps = [y for y in range(y0, y1)
                        if body.alpha(*local((x, y), body_at, (body.w, body.h))) < 255
                        and face.alpha(*local((x, y), face_at, (face.w, face.h))) < 255]
                with self.subTest(patient=p, x=x):
                    self.assertEqual([], gaps[:3], 'the head floats above the body')
        # every tooth sits in the opening of the lips, and in the dark of the mouth
        frame = self.pix('Character_Teeth_Frame.png')
        face = self.pix('Main_Character1.png')
        teeth = [(273, 484), (385, 505), (497, 482), (273, 436), (385, 410), (497, 436)]
        for pt in teeth:
            with self.subTest(tooth=pt):
                self.assertEqual(0, frame.alpha(*local(pt, (383, 458), (frame.w, frame.h))))
                self.assertEqual(255, face.alpha(*pt))


class DeterminismTest(unittest.TestCase):
    def test_two_generations_give_identical_bytes(self):
        gen = os.path.join(ASSETS, 'generate.py')
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE='1')
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            for d, jobs in ((a, '2'), (b, '1')):
                env['QC_ASSET_JOBS'] = jobs
                subprocess.run([sys.executable, gen, d], check=True, env=env, stdout=subprocess.DEVNULL)
            names_a, names_b = sorted(os.listdir(a)), sorted(os.listdir(b))
            self.assertEqual(names_a, names_b)
            _, mismatch, errors = filecmp.cmpfiles(a, b, names_a, shallow=False)
            self.assertEqual(([], []), (mismatch, errors))


if __name__ == '__main__':
    unittest.main()
