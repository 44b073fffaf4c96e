"""The asset driver's own logic: manifest, merging the sound side's assets,
clearing files it made before, and failing loudly when a painter breaks."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import generate  # noqa: E402


class DriverTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.tmp.name, 'Resources')
        self.table = os.path.join(self.tmp.name, 'pictures.tsv')
        self._saved = (generate.TABLE, generate.other_assets)
        os.environ['QC_ASSET_JOBS'] = '1'

    def tearDown(self):
        generate.TABLE, generate.other_assets = self._saved
        self.tmp.cleanup()

    def write_table(self, rows):
        with open(self.table, 'w') as f:
            f.write('name\twidth\theight\tpainter\targs\n')
            for r in rows:
                f.write('\t'.join(r) + '\n')
        generate.TABLE = self.table

    def manifest(self):
        with open(os.path.join(self.out, 'manifest.tsv')) as f:
            return [l.rstrip('\n').split('\t') for l in f]

    def test_manifest_merges_sides_and_clears_what_it_made_before(self):
        self.write_table([('b_dot.png', '20', '20', 'dot', 'color=red'),
                          ('a_lens.png', '8', '6', 'lens', '')])

        def sounds(out_dir):
            open(os.path.join(out_dir, 'Ping.mp3'), 'wb').close()
            open(os.path.join(out_dir, 'Spark.png'), 'wb').close()
            return [('Ping.mp3', 'sound', 0.0, 0.0), ('Spark.png', 'picture', 32.0, 32.5)]
        generate.other_assets = sounds
        os.makedirs(self.out)
        for stale in ('Old.png', 'mine.txt'):
            open(os.path.join(self.out, stale), 'w').close()
        with open(os.path.join(self.out, 'manifest.tsv'), 'w') as f:
            f.write('name\tkind\twidth_points\theight_points\nOld.png\tpicture\t1\t1\n')

        self.assertEqual(0, generate.main(['generate.py', self.out]))
        self.assertEqual([['name', 'kind', 'width_points', 'height_points'],
                          ['Ping.mp3', 'sound', '0', '0'],
                          ['Spark.png', 'picture', '32', '32.5'],
                          ['a_lens.png', 'picture', '8', '6'],
                          ['b_dot.png', 'picture', '20', '20']], self.manifest())
        # a file an earlier run made is gone; a file nobody listed is left alone
        self.assertEqual(['Ping.mp3', 'Spark.png', 'a_lens.png', 'b_dot.png', 'manifest.tsv', 'mine.txt'],
                         sorted(os.listdir(self.out)))

    def test_entries_from_the_sound_side_are_checked(self):
        good = [{'name': 'Ouch.mp3', 'kind': 'sound', 'width': 0, 'height': 0},
                {'name': 'Spark.png', 'kind': 'picture', 'width': 32, 'height': 16}]
        self.assertEqual([('Ouch.mp3', 'sound', 0.0, 0.0), ('Spark.png', 'picture', 32.0, 16.0)],
                         generate.parse_entries(good))
        for bad in ({'name': '../x.mp3', 'kind': 'sound'}, {'name': '.hidden', 'kind': 'font'},
                    {'name': 'a\tb.mp3', 'kind': 'sound'}, {'name': 'x.mp3', 'kind': 'music'}, {'kind': 'sound'}):
            with self.subTest(entry=bad):
                with self.assertRaises((ValueError, KeyError)):
                    generate.parse_entries([bad])

        def failing(out_dir):
            raise RuntimeError('encoder missing')
        generate.other_assets = failing
        self.write_table([('a_lens.png', '8', '6', 'lens', '')])
        self.assertEqual(1, generate.main(['generate.py', self.out]))

    def test_a_broken_painter_fails_the_build(self):
        generate.other_assets = lambda out_dir: []
        for row in (('x.png', '10', '10', 'no_such_painter', ''), ('y.png', '10', '10', 'dot', 'colour=red')):
            with self.subTest(row=row):
                self.write_table([row])
                self.assertEqual(1, generate.main(['generate.py', self.out]))
                self.assertFalse(os.path.exists(os.path.join(self.out, 'manifest.tsv')))


if __name__ == '__main__':
    unittest.main()
