"""Turns the patients' eye pictures the way the rooms turn them, through every
angle, and checks what a child would see go wrong: in the examination room an
eyeball poking out from under a shut lid, in the dentist's chair an iris
sliding off its eye white.

    /usr/bin/python3 assets/tests/eye_sweep.py RESOURCES OUT.png

writes a review sheet (per patient: the examination room's eyes at four turns,
the same with the shut lids over them, and the dentist's chair's eyes at four
turns) and prints what the checks find. The tests in test_resources.py run the
same checks on the built folder.

The layout values are the rooms' own (the patient table): where each eye sits
at rest, where it turns from while a finger moves and its anchor then; the
rule that gives its rotation from the finger's direction is below.
"""
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'art'))
from qcart.patients import ROWS  # noqa: E402

# Examination room: the patient's pictures, face point, eyes at rest, follow
# points, eye anchor, and the blink frames that show shut lids. Rotation =
# 70 - a, a the finger's direction in degrees from the follow point, brought
# into 0..360.
EXAM = {r['number']: dict(pictures=r['exam']['pictures'], face=tuple(r['exam']['face']),
                          rest=(tuple(r['exam']['leftEye']), tuple(r['exam']['rightEye'])),
                          follow=tuple(tuple(f) for f in r['exam']['eyeFollow']), anchor=r['exam']['eyeAnchor'][0],
                          shut=tuple(sorted(set(r['exam']['blinkFrames']) - {0})))
        for r in ROWS}
EXAM_TURN = 70.0

# Dentist's chair: open-eye picture and its point, eyeball picture, eyeball
# points, their anchors while following (left, right). Rotation = 10 - a, a in
# 0..360; at rest the anchor is the centre and the rotation 0.
DENTIST = {r['number']: dict(face=r['dentist']['body'], open=(r['dentist']['openEye'], tuple(r['dentist']['openEyeAt'])),
                             ball=r['dentist']['eyeball'],
                             at=(tuple(r['dentist']['eyeballLeftAt']), tuple(r['dentist']['eyeballRightAt'])),
                             anchor=(r['dentist']['followAnchorLeft'][0], r['dentist']['followAnchorRight'][0]))
           for r in ROWS}
DENTIST_TURN = 10.0

ANGLES = range(0, 360, 2)  # the finger's direction
SEEN = 16  # an alpha above this is a visible pixel, not antialiasing


def load(res, name):
    return cairo.ImageSurface.create_from_png(os.path.join(res, name))


def canvas(w, h):
    """A clear surface with a y-up user space, as the pictures are drawn."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    ctx = cairo.Context(s)
    ctx.translate(0, h)
    ctx.scale(1, -1)
    return s, ctx


def place(ctx, img, at, anchor=(0.5, 0.5), rotation=0.0, op=cairo.OPERATOR_OVER):
    """Draws a picture as a sprite: its anchor on `at`, turned clockwise by
    `rotation` degrees about it."""
    w, h = img.get_width(), img.get_height()
    ctx.save()
    ctx.translate(*at)
    ctx.rotate(-math.radians(rotation))
    ctx.translate(-anchor[0] * w, -anchor[1] * h)
    ctx.translate(0, h)
    ctx.scale(1, -1)
    ctx.set_source_surface(img, 0, 0)
    ctx.set_operator(op)
    ctx.paint()
    ctx.restore()


def turn(base, a):
    a = a % 360.0
    return base - a


def alphas(surface):
    surface.flush()
    return bytes(surface.get_data())[3::4]


def exam_eye_poses(p, angles=ANGLES):
    """(side, point, anchor, rotation) of every pose the room gives the eyes:
    at rest, and turned toward a finger in every direction."""
    d = EXAM[p]
    a = (d['anchor'], d['anchor'])
    poses = [(side, d['rest'][side], a, 0.0) for side in (0, 1)]
    poses += [(side, d['follow'][side], a, turn(EXAM_TURN, ang)) for side in (0, 1) for ang in angles]
    return poses


def exam_eyes_out_of_lids(res, p):
    """For each shut frame, the number of eyeball pixels left showing."""
    d = EXAM[p]
    eyes = [load(res, '%s_Eye_%s.png' % (d['pictures'], s)) for s in ('Left', 'Right')]
    out = {}
    for frame in d['shut']:
        lids = load(res, '%s_Eye_Close%d.png' % (d['pictures'], frame))
        w, h = lids.get_width(), lids.get_height()
        fx, fy = d['face']
        s, ctx = canvas(w, h)
        ctx.translate(w / 2.0 - fx, h / 2.0 - fy)  # face-local: design points
        for side, at, anchor, rot in exam_eye_poses(p):
            place(ctx, eyes[side], at, anchor, rot)
        place(ctx, lids, (fx, fy), op=cairo.OPERATOR_DEST_OUT)
        out[frame] = sum(1 for v in alphas(s) if v > SEEN)
    return out


def dentist_irises_off_whites(res, p):
    """The number of iris pixels, over every turn, that lie off the light
    inside of the eye whites."""
    d = DENTIST[p]
    whites = load(res, d['open'][0])
    ball = load(res, d['ball'])
    w, h = whites.get_width(), whites.get_height()
    ox, oy = d['open'][1]
    s, ctx = canvas(w, h)
    ctx.translate(w / 2.0 - ox, h / 2.0 - oy)
    for side in (0, 1):
        place(ctx, ball, d['at'][side])
        an = (d['anchor'][side], d['anchor'][side])
        for ang in ANGLES:
            place(ctx, ball, d['at'][side], an, turn(DENTIST_TURN, ang))
    iris = alphas(s)
    whites.flush()
    px, stride = bytes(whites.get_data()), whites.get_stride()
    bad = 0
    for i, a in enumerate(iris):
        if a <= SEEN:
            continue
        y, x = divmod(i, w)
        o = y * stride + x * 4
        wa = px[o + 3]
        # light and opaque: the white's fill, not its outline and not outside it
        if wa < 250 or min(px[o], px[o + 1], px[o + 2]) < 150:
            bad += 1
    return bad


# ---------------------------------------------------------------- review sheet

TILE = (300, 150)


def _tile(res, p, kind, ang):
    tw, th = TILE
    s, ctx = canvas(tw, th)
    ctx.set_source_rgb(0.85, 0.85, 0.85)
    ctx.paint()
    if kind == 'dentist':
        d = DENTIST[p]
        cx = (d['at'][0][0] + d['at'][1][0]) / 2.0
        cy = (d['at'][0][1] + d['at'][1][1]) / 2.0
        sc = tw / 330.0
        ctx.translate(tw / 2.0, th / 2.0)
        ctx.scale(sc, sc)
        ctx.translate(-cx, -cy)
        place(ctx, load(res, d['face']), (384, 512))
        place(ctx, load(res, d['open'][0]), d['open'][1])
        ball = load(res, d['ball'])
        for side in (0, 1):
            an = (d['anchor'][side],) * 2
            place(ctx, ball, d['at'][side], an, turn(DENTIST_TURN, ang))
        return s
    d = EXAM[p]
    cx = (d['follow'][0][0] + d['follow'][1][0]) / 2.0
    cy = d['follow'][0][1]
    sc = tw / 260.0
    ctx.translate(tw / 2.0, th / 2.0)
    ctx.scale(sc, sc)
    ctx.translate(-cx, -cy)
    place(ctx, load(res, d['pictures'] + '_Sad.png'), d['face'])
    eyes = [load(res, '%s_Eye_%s.png' % (d['pictures'], s)) for s in ('Left', 'Right')]
    for side in (0, 1):
        place(ctx, eyes[side], d['follow'][side], (d['anchor'],) * 2, turn(EXAM_TURN, ang))
    if kind == 'shut':
        place(ctx, load(res, d['pictures'] + '_Eye_Close2.png'), d['face'])
    return s


def write_sheet(res, path):
    angles = (0, 90, 180, 270)
    kinds = ('exam', 'shut', 'dentist')
    tw, th = TILE
    gap = 6
    cols = len(angles) * len(kinds)
    sheet = cairo.ImageSurface(cairo.FORMAT_ARGB32, cols * (tw + gap), len(EXAM) * (th + gap))
    ctx = cairo.Context(sheet)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    for row, p in enumerate(EXAM):
        for k, kind in enumerate(kinds):
            for j, ang in enumerate(angles):
                x = (k * len(angles) + j) * (tw + gap)
                ctx.set_source_surface(_tile(res, p, kind, ang), x, row * (th + gap))
                ctx.paint()
    sheet.write_to_png(path)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    res, out = argv[1], argv[2]
    write_sheet(res, out)
    ok = True
    for p in EXAM:
        shown = exam_eyes_out_of_lids(res, p)
        off = dentist_irises_off_whites(res, p)
        ok = ok and not any(shown.values()) and not off
        print('patient %d: eyeball pixels under shut lids showing %s; dentist iris pixels off the whites %d'
              % (p, ', '.join('frame %d: %d' % kv for kv in sorted(shown.items())), off))
    print('wrote', out)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
