#!/usr/bin/env python3
"""Writes the examination room's replays (tests/replays/exam_*.replay).

The room is opened once per patient and seed with a probe replay; the dump
says where that layout put the wounds, splinters, fractures and eye spots, and
the replays are written against those points, so a change to the layouts
needs only a fresh run of this script:

    python3 tests/replays/exam_replays.py build/release/platform/quibbleton

Paths in the replays start with OUT_DIR, which tests/replays/check_exam.cmake
replaces with a folder of the build tree.
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), 'scripts'))
import patient_table  # noqa: E402

PATIENTS = {r['number']: r for r in patient_table.load()}

# Tray buttons in tray order, pages of four.
BUTTONS = [(90, 93), (285, 95), (473, 95), (670, 88), (95, 90), (285, 90),
           (477, 85), (665, 88), (95, 87), (295, 97), (475, 88), (665, 88)]
STETHOSCOPE, BLOOD_PRESSURE, SHOCK, DRIP, THERMOMETER, TWEEZERS, COTTON, BANDAID, EYE, INJECTION, MEDICINE, PLASTER = range(12)
WIDE_GRID = [(x, y) for y in (860, 670, 480, 290, 100) for x in (100, 290, 480, 670)]
INJECTION_GRID = [(x, y) for y in (825, 500, 175) for x in (100, 240, 380, 520, 660)]
LASER_ON_PLATE = (675, 290)
NOTE_BUTTON = (685, 685)


def probe(binary, patient, seed):
    """Where this patient's room puts everything for this seed."""
    with tempfile.TemporaryDirectory() as tmp:
        replay = os.path.join(tmp, 'probe.replay')
        dump = os.path.join(tmp, 'probe.json')
        with open(replay, 'w') as f:
            f.write(f'0.5 dump {dump}\n')
        subprocess.run([binary, '--headless', '--scene', PATIENTS[patient]['examRoom'], '--seed', str(seed),
                        '--data-dir', tmp, '--replay', replay], check=True, stdout=subprocess.DEVNULL)
        with open(dump) as f:
            tree = json.load(f)['scenes'][0]['root']['children'][0]
    found = {}
    for node in tree['children']:
        pic = node.get('picture', '')
        found.setdefault(pic, []).append(tuple(node['position']))

    def onscreen(names):
        return [p for n in names for p in found.get(n, []) if p[0] < 5000]
    spots = [p for p in found.get('Eye_Problem1.png', []) + found.get('Eye_Problem2.png', [])]
    pictures = PATIENTS[patient]['exam']['pictures']
    return {
        'wounds': sorted(onscreen(['Blood1.png', 'Blood2.png', 'Blood3.png'])),
        'splinters': sorted(onscreen(['Craker1.png', 'Craker2.png', 'Craker3.png', 'Craker4.png'])),
        'fractures': found['Plaster_Problem.png'],
        'spots': spots,
        'eyes': [found[pictures + '_Eye_Left.png'][0], found[pictures + '_Eye_Right.png'][0]],
        'markers': found['Notification.png'],
    }


class Replay:
    """Timed touches, one finger, a move every 1/30 s."""

    def __init__(self):
        self.t = 0.5
        self.page = 1
        self.lines = []

    def at(self, text, dt=0.0):
        self.t += dt
        self.lines.append(f'{self.t:.3f} {text}')

    def wait(self, seconds):
        self.t += seconds

    def comment(self, text):
        self.lines.append(f'# {text}')

    def tap(self, p, hold=0.05):
        self.at(f'down 1 {p[0]:.0f} {p[1]:.0f}', 0.05)
        self.at(f'up 1 {p[0]:.0f} {p[1]:.0f}', hold)

    def turn_to(self, slot):
        page = slot // 4 + 1
        while self.page < page:
            self.tap((140, 240))
            self.page += 1
        while self.page > page:
            self.tap((40, 240))
            self.page -= 1

    def touch(self, start, path, steps=6, dt=1 / 30, shot=None, lift=True):
        """Down at start, then moves through path (each leg in steps), then up."""
        x, y = start
        self.at(f'down 1 {x:.0f} {y:.0f}', 0.05)
        for tx, ty in path:
            for i in range(1, steps + 1):
                self.at(f'move 1 {x + (tx - x) * i / steps:.1f} {y + (ty - y) * i / steps:.1f}', dt)
            x, y = tx, ty
        if shot:
            self.at(f'shot OUT_DIR/{shot}.png', 0.01)
        if lift:
            self.at(f'up 1 {x:.1f} {y:.1f}', 0.05)
        self.last = (x, y)

    def use(self, slot, path, **kw):
        self.turn_to(slot)
        self.touch(BUTTONS[slot], path, **kw)

    def hold(self, p, moves, dt=1 / 60):
        for i in range(moves):
            self.at(f'move 1 {p[0] + (i % 2):.1f} {p[1]:.1f}', dt)

    def release(self, after, shot=None):
        """Lifts the finger left down by a touch, `after` seconds on, with a picture first."""
        self.wait(after)
        if shot:
            self.shot(shot)
        self.at(f'up 1 {self.last[0]:.0f} {self.last[1]:.0f}', 0.05)

    def shot(self, name):
        self.at(f'shot OUT_DIR/{name}.png', 0.05)

    def dump(self, name):
        self.at(f'dump OUT_DIR/{name}.json', 0.05)

    def text(self):
        return '\n'.join(self.lines) + '\n'


# ----- the five skin tools -----

def sweep(r, start, points, moves, dt, shot):
    """One touch from start that rests on each point for a number of moves."""
    r.at(f'down 1 {start[0]} {start[1]}', 0.05)
    for i, p in enumerate(points):
        r.at(f'move 1 {p[0]:.1f} {p[1]:.1f}', 1 / 30)
        r.hold(p, moves, dt)
        if i == 0 and shot:
            r.shot(shot)
    r.at(f'up 1 {p[0]:.1f} {p[1]:.1f}', 0.05)


def clean(r, room, shots):
    r.comment('cotton over every wound: the cleaned-wounds mark')
    r.turn_to(COTTON)
    sweep(r, BUTTONS[COTTON], room['wounds'], 36, 1 / 60, shots and f'{shots}_cotton')


def pull_splinters(r, room, shots):
    r.comment('tweezers: each splinter onto the plate')
    for i, s in enumerate(room['splinters']):
        r.turn_to(TWEEZERS)
        # Straight to the splinter, so the grab point crosses no other on the way.
        r.touch(BUTTONS[TWEEZERS], [(s[0], s[1] + 200)], steps=1, lift=False)
        if i == 0 and shots:
            r.shot(f'{shots}_tweezers')
        x, y = r.last
        for k in range(1, 9):
            r.at(f'move 1 {x + (670 - x) * k / 8:.1f} {y + (490 - y) * k / 8:.1f}', 1 / 20)
        r.at('up 1 670 490', 0.05)


def cast_fractures(r, room, shots):
    r.comment('a cast on each fracture, coloured from the picker')
    for f, p in enumerate(room['fractures']):
        r.use(PLASTER, [p], shot=f'{shots}_plaster' if (f == 0 and shots) else None)
        r.wait(0.3)
        r.tap(WIDE_GRID[2 + 5 * f])
        r.wait(0.3)


def operate_eyes(r, room, shots):
    r.comment('a drop in each eye, then the laser over every spot')
    left, right = room['eyes']
    r.use(EYE, [(left[0] + 115, left[1] + 145), (right[0] + 115, right[1] + 145)],
          shot=f'{shots}_eyedrops' if shots else None)
    r.wait(0.2)
    # The laser's tip burns 190 right of and 10 above the finger.
    sweep(r, LASER_ON_PLATE, [(s[0] - 190, s[1] - 10) for s in room['spots']], 90, 1 / 240,
          shots and f'{shots}_laser')


def bandage(r, room, shots):
    r.comment('a band-aid on every wound, each in a colour of its own')
    for i, w in enumerate(room['wounds']):
        r.use(BANDAID, [w], shot=f'{shots}_bandaid' if (i == 0 and shots) else None)
        r.wait(0.3)
        if i == 0 and shots:
            r.shot(f'{shots}_bandaid_picker')
        r.tap(WIDE_GRID[i * 3])
        r.wait(0.3)


# ----- the seven instruments -----
# Target markers, in the room's order.
HEARTBEAT, SHOCK1, SHOCK2, BP_MARK, DRIP_MARK, FEVER_MARK, INJECTION_MARK, MEDICINE_MARK = range(8)


def listen(r, room, shots):
    r.comment('stethoscope held on the chest until the sixth number: the heartbeat mark')
    m = room['markers'][HEARTBEAT]
    r.use(STETHOSCOPE, [(m[0] + 20, m[1] + 10)], lift=False)
    r.hold(r.last, 2, dt=1.0)
    if shots:
        r.shot(f'{shots}_stethoscope')
    r.hold(r.last, 6, dt=1.0)
    r.release(0)


def shock(r, room, shots):
    r.comment('both paddles on both shock markers: the shock mark')
    a, b = room['markers'][SHOCK1], room['markers'][SHOCK2]
    r.use(SHOCK, [((a[0] + b[0]) / 2 - 80, a[1] + 70)], shot=f'{shots}_shock' if shots else None)


def drip(r, room, shots):
    r.comment('the needle onto the drip marker, then the drip band-aid from the plate onto the needle')
    m = room['markers'][DRIP_MARK]
    r.use(DRIP, [m], shot=f'{shots}_drip' if shots else None)
    r.wait(0.2)
    r.touch((665, 285), [m])
    r.wait(0.3)
    if shots:
        r.shot(f'{shots}_drip_bandaid')


def measure_fever(r, room, shots):
    r.comment('the thermometer onto the fever marker: the fever mark, the reading for two seconds')
    r.use(THERMOMETER, [room['markers'][FEVER_MARK]], lift=False)
    r.release(1.8, shots and f'{shots}_thermometer')
    r.wait(0.5)
    r.tap((400, 950))  # the reading leaves with the first touch that ends after two seconds


def inject(r, room, shots):
    r.comment('the syringe onto its marker opens the injection picker; a colour finishes it')
    m = room['markers'][INJECTION_MARK]
    r.use(INJECTION, [(m[0], m[1] - 40), m, (m[0], m[1] + 4)], lift=False)
    r.release(0.3, shots and f'{shots}_injection_picker')
    r.tap(INJECTION_GRID[6])
    r.wait(0.5)
    if shots:
        r.shot(f'{shots}_injection')
    r.wait(2)


def give_medicine(r, room, shots):
    r.comment('three doses onto the mouth: the medicine mark')
    m = room['markers'][MEDICINE_MARK]
    for dose in range(3):
        r.use(MEDICINE, [m], shot=f'{shots}_medicine' if (dose == 0 and shots) else None)
        r.wait(0.3)


def blood_pressure(r, room, shots):
    r.comment('the cuff onto its marker opens the blood pressure check; it comes back by itself')
    r.use(BLOOD_PRESSURE, [room['markers'][BP_MARK]], lift=False)
    r.release(0.5, shots and f'{shots}_blood_pressure')
    for _ in range(2):  # two held presses of the pump, then the quiet spell ends the check
        r.tap((615, 275), hold=0.4)
        r.wait(0.2)
    r.wait(8)
    r.tap((400, 950))  # the first touch that ends in the room brings its buttons back


INSTRUMENTS = {'stethoscope': listen, 'shock': shock, 'drip': drip, 'thermometer': measure_fever,
               'injection': inject, 'medicine': give_medicine, 'blood_pressure': blood_pressure}


def open_note(r, name):
    r.tap(NOTE_BUTTON)
    r.wait(0.6)
    r.shot(name)


SKIN_TOOLS = {'cotton': clean, 'tweezers': pull_splinters, 'plaster': cast_fractures, 'eyes': operate_eyes,
              'bandaid': bandage}


def heal(binary, patient, seed):
    room = probe(binary, patient, seed)
    r = Replay()
    stem = f'exam_heal_p{patient}_s{seed}'
    r.comment(f'patient {patient}, seed {seed}: every visible ailment treated with the skin tools')
    r.shot(f'{stem}_before')
    for tool in ('cotton', 'tweezers', 'eyes', 'plaster', 'bandaid'):
        SKIN_TOOLS[tool](r, room, stem)
    r.comment('eight ticks heal the last wounds, ten the fractures')
    r.wait(11)
    r.shot(f'{stem}_after')
    open_note(r, f'{stem}_note')
    r.dump(stem)
    return stem, r.text()


def all_twelve(binary, patient):
    room = probe(binary, patient, 1)
    r = Replay()
    stem = f'exam_all_marks_p{patient}'
    r.comment(f'patient {patient}, seed 1: all twelve treatments, the instruments first')
    for tool in ('stethoscope', 'blood_pressure', 'shock', 'drip', 'thermometer', 'injection', 'medicine'):
        INSTRUMENTS[tool](r, room, stem)
    for tool in ('cotton', 'tweezers', 'eyes', 'plaster', 'bandaid'):
        SKIN_TOOLS[tool](r, room, None)
    r.wait(11)
    open_note(r, f'{stem}_note')
    r.dump(stem)
    return stem, r.text()


def one_tool(binary, tool):
    room = probe(binary, 1, 1)
    r = Replay()
    stem = f'exam_tool_{tool}'
    r.comment(f'patient 1, seed 1: the {tool} alone')
    {**SKIN_TOOLS, **INSTRUMENTS}[tool](r, room, stem)
    r.wait(11)
    r.shot(f'{stem}_after')
    r.dump(stem)
    return stem, r.text()


def main():
    binary = sys.argv[1]
    made = [heal(binary, p, s) for p in PATIENTS for s in (1, 2, 4)]
    made += [all_twelve(binary, p) for p in PATIENTS]
    made += [one_tool(binary, t) for t in list(SKIN_TOOLS) + list(INSTRUMENTS)]
    for stem, text in made:
        with open(os.path.join(HERE, stem + '.replay'), 'w') as f:
            f.write(text)
        print(stem)


if __name__ == '__main__':
    main()
