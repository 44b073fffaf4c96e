# Writes the dentist's-chair replays (seed 8, patient 1) into the folder given:
#   /usr/bin/python3 tests/replays/dentist_replays.py tests/replays
# Rubbing takes dozens of move events per stain, hence a generator.
import sys
OUT = sys.argv[1]

class R:
    def __init__(self, title):
        self.lines = ['# ' + title, '# Seed 8, patient 1: see the expect lines at the end for what must hold.']
        self.t = 0.2
    def at(self, dt=0.005):
        self.t += dt
        return '%.3f' % self.t
    def c(self, text): self.lines.append('# ' + text)
    def ev(self, what, x=None, y=None, dt=0.02):
        if x is None: self.lines.append('%s %s' % (self.at(dt), what))
        else: self.lines.append('%s %s 1 %d %d' % (self.at(dt), what, round(x), round(y)))
    def wait(self, s): self.t += s
    def shot(self, name): self.ev('shot OUT_DIR/%s.png' % name)
    def rub(self, finger, n):
        for i in range(n):
            self.ev('move', finger[0] + (i % 2), finger[1], dt=0.005)
    def write(self, name, expects, rejects=()):
        self.ev('dump OUT_DUMP', dt=0.5)
        self.lines += ['# expect ' + e for e in expects] + ['# reject ' + r for r in rejects]
        open('%s/%s.replay' % (OUT, name), 'w').write('\n'.join(self.lines) + '\n')

ICON = {1: (89, 154), 2: (162, 155), 3: (222, 152), 4: (319, 145), 5: (401, 154), 6: (497, 148),
        7: (584, 151), 8: (672, 157), 9: (32, 387), 10: (705, 332)}
OFF = {1: (30, 200), 2: (-125, 150), 3: (15, 180), 4: (0, 130), 5: (-148, 120), 6: (-148, 120),
       7: (-148, 145), 8: (-80, -80)}
def finger(tool, target):
    return (target[0] - OFF[tool][0], target[1] - OFF[tool][1])

def sprite(picture, pos, opacity=None):
    # The dump writes six significant digits: the burst stain's far x comes out rounded.
    where = r'[-0-9.e+,]*' if pos is None else (r'5\.46546e\+06,%d' % pos[1] if pos[0] == 5465465 else '%d,%d' % pos)
    s = r'"picture":"%s","position":\[%s\]' % (picture, where)
    if opacity is not None: s += r',"anchor":\[[0-9.]+,[0-9.]+\],"scale":\[[0-9.]+,[0-9.]+\],"rotation":[-0-9.]+,"opacity":%d,' % opacity
    return s

UPPER = [None, (273, 484), (291, 493), (316, 500), (348, 506), (385, 505), (421, 505), (454, 501), (478, 491), (497, 482)]
LOWER = [None, (273, 436), (291, 425), (316, 419), (348, 411), (385, 410), (421, 412), (454, 418), (478, 427), (497, 436)]
DIRTY_UP, DIRTY_LO = [2, 3, 6, 9], [2, 7, 9]
GERMS = [('greengerms', (273, 436)), ('bluegerms', (316, 500)), ('pinkgerms', (454, 501))]
GREENS = [(1, (350, 506)), (2, (424, 505)), (3, (315, 416))]
YELLOWS = [(3, (456, 416)), (4, (385, 511))]
# The upper one first: drilling high up makes the patient cry, for the picture.
BLACKS = [(2, (348, 505)), (1, (345, 404)), (3, (454, 411)), (4, (315, 417))]
OUTLINE = [(404, 419), (410, 417), (418, 417), (426, 420), (432, 420), (437, 419)]
PATCHES = [(297, 650), (482, 655)]

def brush(r, shots=False):
    r.c('the brush over every dirty tooth, the upper row aimed above the lower one')
    r.ev('down', *ICON[1])
    for i in DIRTY_UP:
        r.rub(finger(1, (UPPER[i][0], UPPER[i][1] + 12)), 52)
        if shots and i == 3: r.shot('dentist_brush')
    for i in DIRTY_LO:
        r.rub(finger(1, (LOWER[i][0], LOWER[i][1] - 12)), 52)
    r.ev('up', *finger(1, (LOWER[9][0], LOWER[9][1] - 12)))

def rub_each(r, tool, targets, n, shot=None, pause=0.0):
    """Picks the tool up and rubs its tip n move events on each target in turn."""
    r.ev('down', *ICON[tool])
    for k, at in enumerate(targets):
        r.rub(finger(tool, at), n)
        if shot and k == 0:
            r.wait(pause)
            r.shot(shot)
    r.ev('up', *finger(tool, targets[-1]))

def germs(r, shots=False):
    r.c('the germ remover rubs each germ away')
    rub_each(r, 2, [at for _, at in GERMS], 130, shots and 'dentist_germs')

def green(r, shots=False):
    r.c('the green brush on each green mark')
    rub_each(r, 3, [at for _, at in GREENS], 53, shots and 'dentist_green')

def yellow(r, shots=False):
    r.c('the scaler on each yellow stain: 53 rubs fade it, the 54th bursts it')
    rub_each(r, 5, [at for _, at in YELLOWS], 54, shots and 'dentist_chips', pause=0.3)

def drill(r, shots=False):
    r.c('the drill touches each cavity once; it goes on fading after the lift')
    for k, (_, at) in enumerate(BLACKS):
        r.ev('down', *ICON[6])
        r.ev('move', *finger(6, at))
        if shots and k == 0:
            r.wait(0.5)
            r.shot('dentist_drill')
        r.ev('up', *finger(6, at))
        r.wait(2.9)

def joiner(r, shots=False):
    r.c('the joiner traces the outline of the broken tooth in order')
    r.ev('down', *ICON[7])
    r.ev('move', 450, 300)
    for k, p in enumerate(OUTLINE):
        r.ev('move', *finger(7, p))
        if shots and k == 2: r.shot('dentist_joiner')
    r.ev('up', *finger(7, OUTLINE[-1]))

def cutter(r, shots=False):
    r.c('the cutter on upper tooth 3, then replacement 4 from the chooser')
    r.ev('down', *ICON[4])
    r.ev('move', 330, 300)
    r.ev('move', *finger(4, UPPER[3]))
    r.ev('up', *finger(4, UPPER[3]))
    if shots: r.shot('dentist_chooser')
    r.ev('down', 463, 580, dt=0.3)
    r.ev('up', 463, 580)
    if shots: r.shot('dentist_replaced')

def drops(r, shots=False):
    r.c('the eye drops on both sore patches; they go two seconds later')
    r.ev('down', *ICON[8])
    r.ev('move', 500, 500)
    r.ev('move', *finger(8, PATCHES[0]))
    if shots:
        r.wait(0.3)
        r.shot('dentist_drops')
    r.ev('move', *finger(8, PATCHES[1]))
    r.ev('up', *finger(8, PATCHES[1]))
    r.wait(2.3)

def shower(r, shots=False):
    r.c('the shower held still over the mouth fills it')
    r.ev('down', *ICON[9])
    r.ev('move', 200, 380)
    r.ev('move', 250, 400)
    r.wait(5.6)
    if shots: r.shot('dentist_water')
    r.ev('up', 250, 400)

def saver(r, shots=False):
    r.c('the saver held in the mouth drains it')
    r.ev('down', *ICON[10])
    r.ev('move', 450, 500)
    r.wait(5.6)
    r.ev('up', 450, 500)

def xray(r, shots=False):
    r.c('the X-ray lens over the mouth, gliding home after the lift')
    r.ev('down', 680, 750)
    r.ev('move', 384, 470)
    r.ev('move', 384, 460)
    if shots: r.shot('dentist_xray')
    r.ev('up', 384, 460)
    r.wait(0.6)

white = lambda: [sprite('White_Teeth%d.png' % i, UPPER[i], 255) for i in DIRTY_UP] + \
                [sprite('White_Teeth%d.png' % i, LOWER[i], 255) for i in DIRTY_LO]
gone = lambda pic, at: sprite(pic, at)  # noqa

r = R('The tooth brush whitens every dirty tooth.'); r.shot('dentist_start'); brush(r, True)
r.write('dentist_brush', white() + [r'"file":"Tooth Brush.m4a","id":[0-9]+,"loop":true'])
r = R('The germ remover fades the three germs to nothing.'); germs(r, True)
r.write('dentist_germs', [sprite(r'%s \([0-9]+\).png' % g, at, 0) for g, at in GERMS])
r = R('The green brush clears the three green marks.'); green(r, True)
r.write('dentist_green', [sprite('Extra_Green_Mark%d.png' % k, at, 0) for k, at in GREENS] + ['Green_Brush.m4a'])
r = R('The scaler bursts both yellow stains into chips.'); yellow(r, True)
r.write('dentist_yellow', [sprite('Extra_Yellow_Mark%d.png' % k, (5465465, 10000)) for k, _ in YELLOWS] + ['Button_Sound\\].mp3'])
r = R('The drill takes out the four cavities while the patient cries.'); drill(r, True)
r.write('dentist_drill', [sprite('extra_blackmark%d.png' % k, (10000, 10000), 0) for k, _ in BLACKS] +
        ['drill1.m4a'], [sprite('extra_blackmark[1-4].png', (345, 404))])
r = R('The joiner mends the broken lower tooth 6.'); joiner(r, True)
r.write('dentist_joiner', [sprite('Brown_Teeth6.png', LOWER[6]), sprite('Grayscale_Teeth6.png', LOWER[6])], ['Broken_'])
r = R('The cutter pulls upper tooth 3 and the chooser puts replacement 4 in its place.'); cutter(r, True)
r.write('dentist_cutter', [sprite('Extra_Teeth4.png', UPPER[3], None)], [sprite('Grayscale_Teeth3.png', UPPER[3])])
r = R('The eye drops take both sore patches away.'); drops(r, True)
r.write('dentist_drops', [sprite('Eye_Red_Part.png', (10000, 10000))] * 1, [sprite('Eye_Red_Part.png', p) for p in PATCHES])
r = R('The shower fills the mouth to the brim.'); shower(r, True)
r.write('dentist_shower', [sprite('water_ani26.png', (382, 424)), 'Water_Shower.m4a'])
r = R('The saver drains a full mouth.'); shower(r); saver(r)
r.write('dentist_saver', [sprite('water_ani1.png', (382, 424)), 'Water Saver New.m4a'], ['water_ani26.png'])
r = R('The X-ray lens shows the mouth inverted and glides home.'); xray(r, True)
r.write('dentist_xray', [sprite('111111111.png', (680, 750))])

# The whole visit: every job on one patient, then the paint button.
r = R('A whole visit: every job done, then the picture goes to the design studio.')
for job in (brush, germs, green, yellow, drill, joiner, cutter, drops, shower, saver, xray):
    job(r)
r.shot('dentist_visit_done')
r.ev('dump OUT_DUMP', dt=0.1)
r.c('the paint button hands the picture to the design studio')
r.ev('down', 100, 640, dt=0.3)
r.ev('up', 100, 640)
r.wait(0.5)
r.shot('dentist_studio')
r.lines.append('%s dump OUT_STUDIO' % r.at(0.1))
r.lines += ['# expect ' + e for e in white() + [sprite(r'%s \([0-9]+\).png' % g, None, 0) for g, _ in GERMS] +
            [sprite('Extra_Green_Mark%d.png' % k, at, 0) for k, at in GREENS] +
            [sprite('Extra_Yellow_Mark%d.png' % k, (5465465, 10000)) for k, _ in YELLOWS] +
            [sprite('extra_blackmark%d.png' % k, (10000, 10000), 0) for k, _ in BLACKS] +
            [sprite('Brown_Teeth6.png', LOWER[6]), sprite('Extra_Teeth4.png', UPPER[3]), sprite('water_ani1.png', (382, 424)),
             r'"class":"Design"', r'"picture":"Image_Save.png"']]
r.lines += ['# reject ' + e for e in [sprite('Eye_Red_Part.png', p) for p in PATCHES] + ['Broken_']]
open('%s/dentist_full_visit.replay' % OUT, 'w').write('\n'.join(r.lines) + '\n')
