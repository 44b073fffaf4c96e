"""The patient table's reader and its C++ writer: what a row may leave out,
what it must not get wrong, and that a table with one more patient gives the
game a table of one more patient."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import patient_table  # noqa: E402

with open(patient_table.TABLE, encoding='utf-8') as f:
    TEXT = f.read()

# A fifth patient, a copy of the first but for its number, its room and where
# its card stands.
FIFTH = '''
[[patient]]
number = 5
like = 1
examRoom = "Char5_Play_Area"
selectionCardAt = [384, 450]
'''


class ReadingTest(unittest.TestCase):
    def test_a_row_like_another_takes_what_it_does_not_list(self):
        rows = patient_table.load()
        self.assertEqual([1, 2, 3, 4], [r['number'] for r in rows])
        one, three, four = rows[0], rows[2], rows[3]
        self.assertEqual(one['exam']['layouts'], three['exam']['layouts'])
        self.assertEqual(one['exam']['castSlots'], three['exam']['castSlots'])
        self.assertEqual([315, 723], three['exam']['leftEye'])
        # the markers merge one by one: patient 4 moves four of the ten
        self.assertEqual(one['exam']['markers']['heartbeat'], four['exam']['markers']['heartbeat'])
        self.assertEqual([218, 324], four['exam']['markers']['drip'])
        # a list is replaced whole, never merged item by item
        self.assertEqual([[548, 507], [452, 252]], four['exam']['layouts'][0]['fractures'])

    def test_a_table_that_is_wrong_says_where(self):
        cases = [
            ('number = 2', 'number = 3', 'patient 2: number is 3'),
            ('like = 1\nexamRoom = "Char3_Play_Area"', 'like = 4\nexamRoom = "Char3_Play_Area"',
             'patient 3: like = 4 names no earlier patient'),
            ('examRoom = "Char4_Play_Area"', 'examRoom = "Char1_Play_Area"', 'Char1_Play_Area is used by more than one'),
            ('dropsLashes = "Character2_eyelash.png"\n', '', 'patient 2.dentist: dropsLashes is missing'),
            ('castSlots = [[222, 526], [536, 530], [302, 238], [475, 236]]',
             'castSlots = [[222, 526], [536, 530], [302, 238]]', 'patient 2.exam.castSlots: expected a list of 4'),
            ('thermometerRest = [486, 684]', 'thermometerRest = [486]', 'patient 2.exam.thermometerRest: expected a point'),
            ('inertTopButtons = false\neyeSpots = [[318', 'inertTopButtons = 0\neyeSpots = [[318',
             'patient 2.exam.inertTopButtons: expected true or false'),
            ('hair = ""\nhairAt = [0, 0]\nblinkFrames = ["Character2',
             'hair = ""\nhairAt = [0, 0]\nhat = "x.png"\nblinkFrames = ["Character2', 'patient 2.dentist: unknown key hat'),
            ('fractureSides = [1, 0]\nwounds = [[453', 'fractureSides = [1, 2]\nwounds = [[453', 'a fracture side is 0'),
            ('bodyNumber = 2', 'bodyNumber = 3', 'patient 2: exam.bodyNumber 3 is no patient so far'),
            ('[patient.exam.markers]\ndrip = [218, 324]', '[patient.exam.markers]\ndripp = [218, 324]',
             'patient 4.exam.markers: unknown key dripp'),
            ('number = 1\n', 'number = 1\nnumber = 1\n', 'patients.toml'),  # not TOML at all
        ]
        for old, new, message in cases:
            with self.subTest(message):
                self.assertIn(old, TEXT)
                with self.assertRaises(patient_table.TableError) as caught:
                    patient_table.parse(TEXT.replace(old, new, 1))
                self.assertIn(message, str(caught.exception))


class FifthPatientTest(unittest.TestCase):
    def test_a_fifth_row_gives_the_game_a_fifth_patient(self):
        rows = patient_table.parse(TEXT + FIFTH)
        self.assertEqual(5, len(rows))
        self.assertEqual(rows[0]['dentist'], rows[4]['dentist'])
        header, source = patient_table.cpp_sources(rows)
        probe = r'''
#include <cstdio>
#include "common/Patients.h"
static_assert(kPatientCount == 5);
int main() {
    for (const Patient& p : kPatientTable)
        std::printf("%d %s %s %s %g,%g\n", p.number, p.examRoom, p.exam.pictures, p.dentist.body,
                    p.selectionCardAt.x, p.selectionCardAt.y);
}
'''
        cxx = os.environ.get('QC_CXX', 'c++')
        with tempfile.TemporaryDirectory() as d:
            for name, text in (('patients_table.h', header), ('patients_table.cpp', source), ('probe.cpp', probe)):
                with open(os.path.join(d, name), 'w', encoding='utf-8') as f:
                    f.write(text)
            exe = os.path.join(d, 'probe')
            subprocess.run([cxx, '-std=c++20', '-Wall', '-Werror', '-I', d, '-I', os.path.join(ROOT, 'Classes'),
                            '-I', os.path.join(ROOT, 'framework', 'include'), os.path.join(d, 'patients_table.cpp'),
                            os.path.join(d, 'probe.cpp'), '-o', exe], check=True)
            out = subprocess.run([exe], check=True, capture_output=True, text=True).stdout.splitlines()
        self.assertEqual(['1 Char1_Play_Area Monster1 Main_Character1.png 250,600',
                          '2 Char2_Play_Area Monster2 Main_Charater2.png 510,600',
                          '3 Char3_Play_Area Monster3 Main_Character3.png 510,300',
                          '4 Char4_Play_Area Monster4 Main_Character4.png 260,300',
                          '5 Char5_Play_Area Monster1 Main_Character1.png 384,450'], out)


if __name__ == '__main__':
    unittest.main()
