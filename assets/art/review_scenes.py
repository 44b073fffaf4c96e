#!/usr/bin/python3
"""Review tool: composes a few scenes from the built pictures at the points,
anchors, scales and z-orders the scenes use, to check that the parts line up
(faces on bodies, eyes in faces, teeth in the mouth frame, tools in the tray).

    /usr/bin/python3 assets/art/review_scenes.py RESOURCES_DIR OUT_DIR
"""
import math
import os
import sys

import cairo

from qcart import patients

W, H = 768, 1024
RES = None
_cache = {}


def img(name):
    if name not in _cache:
        _cache[name] = cairo.ImageSurface.create_from_png(os.path.join(RES, name))
    return _cache[name]


def tinted(name, rgb):
    src = img(name)
    w, h = src.get_width(), src.get_height()
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(out)
    c.set_source_surface(src)
    c.paint()
    c.set_operator(cairo.OPERATOR_MULTIPLY)
    c.set_source_rgb(*[v / 255.0 for v in rgb])
    c.paint()
    c.set_operator(cairo.OPERATOR_DEST_IN)
    c.set_source_surface(src)
    c.paint()
    return out


def place(ctx, name, x, y, anchor=(0.5, 0.5), sx=1.0, sy=None, rot=0.0, flipx=False, flipy=False, alpha=1.0,
          tint=None, invert=False):
    """Draws a picture as the scenes do: (x, y) design point of its anchor,
    y up, rotation clockwise in degrees."""
    sy = sx if sy is None else sy
    s = tinted(name, tint) if tint else img(name)
    w, h = s.get_width(), s.get_height()
    ctx.save()
    ctx.translate(x, H - y)
    ctx.rotate(math.radians(rot))
    ctx.scale(sx * (-1 if flipx else 1), sy * (-1 if flipy else 1))
    ctx.translate(-anchor[0] * w, -(1 - anchor[1]) * h)
    if invert:
        ctx.set_operator(cairo.OPERATOR_DIFFERENCE)
    ctx.set_source_surface(s, 0, 0)
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def new_page(w=W, h=H):
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0, 0, 0)
    ctx.paint()
    return surf, ctx


def _exam_room_patient(row):
    """What the review draws of a patient, from the patient table (layout 1)."""
    x, layout = row['exam'], row['exam']['layouts'][1]
    return dict(pictures=x['pictures'], body=x['bodyImage'], body_pt=tuple(x['body']), face_pt=tuple(x['face']),
                eyes=(tuple(x['leftEye']), tuple(x['rightEye'])), anchor=tuple(x['eyeAnchor']),
                spots=x['eyeSpots'], fr=layout['fractures'], wounds=layout['wounds'], splinters=layout['splinters'],
                slots=x['castSlots'], casts=patients.exam(x['bodyNumber'])['pictures'], inert=x['inertTopButtons'],
                markers=[x['markers'][k] for k in patients.MARKER_ORDER[:8]], drip=x['dripTubeImage'],
                drip_in=x['dripTubeIn'], needle=x['dripInPlace'], thermometer=x['thermometerRest'],
                injection_x=x['injectionFinishX'])


PATIENT = {r['number']: _exam_room_patient(r) for r in patients.ROWS}


def exam_room(ctx, p, tools=False):
    d = PATIENT[p]
    place(ctx, 'PlayArea_Bad_Bg.png', 384, 512)
    place(ctx, d['body'], *d['body_pt'])
    m = d['pictures']
    place(ctx, '%s_%s.png' % (m, 'Sad' if not tools else 'Happy'), *d['face_pt'])
    place(ctx, m + '_Eye_Left.png', *d['eyes'][0], anchor=d['anchor'])
    place(ctx, m + '_Eye_Right.png', *d['eyes'][1], anchor=d['anchor'])
    place(ctx, m + '_Eye_Close0.png', *d['face_pt'])
    place(ctx, 'Btn_Pannel.png', 384, 95)
    for img_, pt in (('Btn_Heartbeat.png', (90, 93)), ('Btn_Bloodpressure.png', (285, 95)), ('Btn_Shock.png', (473, 95)),
                     ('Btn_Bottle.png', (670, 88))):
        place(ctx, img_, *pt)
    place(ctx, 'Button_Next.png', 140, 240)
    place(ctx, 'Button_Previous.png', 40, 240, alpha=50 / 255.0)
    for k, pt in enumerate(d['wounds']):
        place(ctx, 'Blood%d.png' % (k % 3 + 1), *pt)
    for k, pt in enumerate(d['splinters']):
        place(ctx, 'Craker%d.png' % (k % 4 + 1), *pt)
    place(ctx, 'Plaster_Problem.png', *d['fr'][0])
    place(ctx, 'Plaster_Problem.png', *d['fr'][1], rot=60)
    for k, pt in enumerate(d['spots']):
        place(ctx, 'Eye_Problem%d.png' % (k % 2 + 1), *pt)
    # ailments are added after the eyes at a lower z: redraw eyes on top
    place(ctx, m + '_Eye_Left.png', *d['eyes'][0], anchor=d['anchor'])
    place(ctx, m + '_Eye_Right.png', *d['eyes'][1], anchor=d['anchor'])
    place(ctx, m + '_Eye_Close0.png', *d['face_pt'])
    place(ctx, 'Patient_Desies.png', 685, 685)
    place(ctx, 'Arrow_Notify.png', 700, 500)
    place(ctx, 'menu_level.png', 90, 800, sx=1.0, sy=0.8)
    place(ctx, 'next_level.png', 90, 700, sx=1.0, sy=0.8)
    if d['inert']:
        place(ctx, 'Back_To_PlayArea.png', 100, 850)
    if tools:
        for k, (slot, (x, y)) in enumerate(zip((1, 2, 3, 4), d['slots'])):
            part = 'Hand' if slot <= 2 else 'Leg'
            place(ctx, '%s_%s_Plaster.png' % (d['casts'], part), x, y, flipx=slot in (1, 3), tint=(245, 168, 51))
            place(ctx, 'Plaster_Imoji%d.png' % (k + 1), x, y)
        place(ctx, 'Bandaid_Color5.png', *d['wounds'][1], rot=20)
        place(ctx, 'Bandaid_Color12.png', *d['wounds'][2], rot=-15)
        for pt in d['markers']:
            place(ctx, 'Notification.png', *pt, sx=0.85)
        place(ctx, 'Stethoscope_Move.png', 470, 560, anchor=(0.85, 0.9))
        place(ctx, 'Glucose_Bottle2.png', 65, 555)
        place(ctx, d['drip'], *d['drip_in'])
        place(ctx, 'Glucose_Bottle_Needle.png', *d['needle'])
        place(ctx, 'Fever_Bag.png', 384, 955)
        place(ctx, 'Fever_Stand.png', 690, 595, flipx=True)
        place(ctx, 'Fever_Tharmmeter.png', 655, 595)
        place(ctx, 'Fever_Redline.png', 655 - 60, 585, rot=90, anchor=(0, 0.5), sx=0.5)
        place(ctx, 'Fever_Tharmmeter_Move.png', *d['thermometer'])
        x = d['injection_x']
        place(ctx, 'Injection_Color_Change.png', x, 435, tint=(121, 55, 240))
        place(ctx, 'Injection_Push.png', x, 420, tint=(121, 55, 240))
        place(ctx, 'Injection_Serine.png', x, 435)
        place(ctx, 'Injection_Imoji3.png', x, 435)
        place(ctx, 'PlayArea_Plate.png', 675, 285, flipx=True)
        place(ctx, 'Heart_Beat_Tv.png', 620, 285)
        place(ctx, 'Heart_Beat1.png', 670, 300)
        place(ctx, 'Medicine1.png', *d['markers'][7], sx=0.5)
        place(ctx, 'Shock_Move.png', 300, 600, anchor=(0.15, 0.9))
        place(ctx, 'Shock_Electric_Light1.png', 300, 600, anchor=(0.15, 0.9))
    place(ctx, 'XRay_Blend.png', 660, 315, invert=True)
    place(ctx, 'PlayArea_X-Ray.png', 670, 210, anchor=(0.4, 0))
    place(ctx, 'Blank_Help.png' if not tools else 'BandAid_Help.png', 83, 355)


UPPER = [(273, 484), (291, 493), (316, 500), (348, 506), (385, 505), (421, 505), (454, 501), (478, 491), (497, 482)]
LOWER = [(273, 436), (291, 425), (316, 419), (348, 411), (385, 410), (421, 412), (454, 418), (478, 427), (497, 436)]

def dentist(ctx, p, crying=False):
    d = patients.dentist(p)
    place(ctx, 'Main_Background.png', -500, 0, anchor=(0, 0))
    place(ctx, d['body'], 384, 512)
    if not crying:
        place(ctx, d['openEye'], *d['openEyeAt'])
        for pt in (d['redPatchLeftAt'], d['redPatchRightAt']):
            place(ctx, 'Eye_Red_Part.png', *pt)
        for pt in (d['eyeballLeftAt'], d['eyeballRightAt']):
            place(ctx, d['eyeball'], *pt)
        place(ctx, d['blink'], *d['blinkAt'])
    else:
        place(ctx, d['cryFrames'][0], *d['blinkAt'])
    if d['hair']:
        place(ctx, d['hair'], *d['hairAt'])
    place(ctx, 'Character_Tounge.png', 381, 431)
    place(ctx, 'water_ani14.png', 382, 424)
    place(ctx, 'Character_Teeth_Frame.png', 383, 458)
    place(ctx, 'Tounge3.png', 383, 493)
    place(ctx, 'Tool_Panel.png', 384, 512)
    for row, pts, flip in (('Upper', UPPER, False), ('Lower', LOWER, True)):
        for i, pt in enumerate(pts, 1):
            place(ctx, 'Brown_Teeth%d.png' % i, *pt, flipy=flip)
            if (i + (1 if flip else 0)) % 3 == 0:
                place(ctx, 'White_Teeth%d.png' % i, *pt, flipy=flip)
            if i == 7 and not flip:
                place(ctx, 'Grayscale_Teeth%d.png' % i, *pt, flipy=flip, tint=(65, 55, 54))
    place(ctx, 'Broken_White_Teeth5.png', *UPPER[4])
    for k, (pt, s) in enumerate((((387, 404), 0.8), ((455, 416), 0.6), ((292, 495), 0.4))):
        place(ctx, 'Extra_Green_Mark%d.png' % [1, 3, 4][k], *pt, sx=s)
    for k, pt in enumerate(((442, 501), (405, 407))):
        place(ctx, 'Extra_Yellow_Mark%d.png' % (k + 1), *pt, sx=0.9)
    place(ctx, 'extra_blackmark1.png', 345, 404)
    place(ctx, 'extra_blackmark2.png', 348, 505)
    for pt in ((378, 487), (379, 496), (381, 504)):
        place(ctx, 'red_point.png', *pt, sx=0.6)
    place(ctx, 'greengerms (5).png', *UPPER[1])
    place(ctx, 'bluegerms (9).png', *LOWER[6])
    place(ctx, 'pinkgerms (14).png', *UPPER[8])
    for img_, pt in (('Tooth Brush1.png', (89, 154)), ('Germs Remover.png', (162, 155)), ('Green Mark Brush.png', (222, 152)),
                     ('Tooth_Cutter1.png', (319, 145)), ('Yellow_Mark_Remover.png', (401, 154)),
                     ('Black Mark Drill.png', (497, 148)), ('Tooth Joiner.png', (584, 151)),
                     ('Blood_Bottle1.png', (672, 157)), ('Water_Saver.png', (762, 82))):
        place(ctx, img_, *pt)
    place(ctx, 'Water_Shower.png', -20, 118, rot=25)
    place(ctx, 'monsterpaint.png', 100, 640)
    place(ctx, 'menu_level.png', 90, 800, sx=1.0, sy=0.8)
    place(ctx, '111111111.png', 680, 750, sx=0.8, invert=True)
    place(ctx, 'xrayimage.png', 680, 750, anchor=(0.6, 0.157), sx=0.8)
    place(ctx, 'Hint_Image2.png', 672, 440)


def chooser(ctx):
    dentist(ctx, 1)
    place(ctx, 'Extra_Teeth_Display_Background.png', 384, 512)
    slots = ((285, 699), (463, 699), (285, 580), (463, 580), (285, 460), (463, 460), (285, 340), (463, 340))
    for k, pt in enumerate(slots, 1):
        place(ctx, 'Extra_Teeth_Display%d.png' % k, *pt)


def stomach(ctx):
    place(ctx, 'Stomuch_Bg.png', 384, 512)
    place(ctx, 'Stomuch_Heart1.png', 525, 658)
    for k, pt in enumerate(((242, 845), (79, 610), (711, 599), (228, 365), (156, 111), (634, 252), (342, 209), (602, 85)), 1):
        place(ctx, 'Stomuch_Cavities_%d.png' % k, *pt)
    place(ctx, 'Stomuch_Cavities_Finder.png', 250, 380)
    place(ctx, 'Stomuch_Black_Hider.png', 250, 380)
    place(ctx, 'menu_level.png', 70, 850, sx=1.0, sy=0.8)


def blood_pressure(ctx, p):
    place(ctx, 'Blood_Pressure_Bg.png', 384, 512)
    place(ctx, patients.BY_NUMBER[p]['bloodPressureArm'], 384, 512)
    place(ctx, 'Blood_Pressure_Pad.png', 440, 686, sx=1.1, sy=1.0)
    place(ctx, 'Blood_Pressure_Meter.png', 190, 290)
    place(ctx, 'Blood_Pressure_Meterline.png', 190, 400, anchor=(0.83, 0.73), rot=150)
    place(ctx, 'Blood_Pressure_Part.png', 492, 56)
    place(ctx, 'Blood_Pressure_Pump1.png', 615, 275)
    place(ctx, 'Arrow_Notify.png', 650, 550, rot=180)
    place(ctx, 'Back_To_PlayArea.png', 70, 700)


def good_job(ctx, p):
    blood_pressure(ctx, p)
    place(ctx, 'Good_Job_Bg.png', 384, 512)
    place(ctx, 'Good_Job_Stripe.png', 384, 512, rot=20)
    place(ctx, patients.BY_NUMBER[p]['goodJob'], 384, 445)
    place(ctx, 'Good_Job_Plain.png', 384, 100)


def home(ctx):
    place(ctx, 'Home_Bg1.png', 384, 512)
    place(ctx, 'Home_Character3.png', 384, 380, alpha=0.35)
    place(ctx, 'Home_Right_Door.png', 107, 100, anchor=(0, 0))
    place(ctx, 'Home_Left_Door.png', 648, 100, anchor=(1, 0))
    place(ctx, 'Home_Middle_Door.png', 380, 395)
    place(ctx, 'Home_More.png', 655, 140)
    place(ctx, 'Home_Play.png', 380, 390, anchor=(0.5, 1.0), rot=-10)
    place(ctx, 'Dustbin.png', 108, 123)
    place(ctx, 'Dustbin_Intersect.png', 100, 200)
    for k, pt in enumerate(((281, 62), (415, 65), (360, 2), (515, 35)), 1):
        place(ctx, 'Home_Dust%d.png' % k, *pt)
    for k, name in enumerate(('share.png', 'soundon.png', 'setting.png')):
        place(ctx, name, 90 + (2 - k) * 115, 970, sx=1.0, sy=0.8)


def home_open(ctx):
    place(ctx, 'Home_Bg2.png', 384, 512)
    place(ctx, 'Home_Character2.png', 384, 380)
    place(ctx, 'Dustbin.png', 108, 123)
    place(ctx, 'setting.png', 90, 970, sx=1.0, sy=0.8)


def selection(ctx):
    place(ctx, 'Patient_Bg1.png', 384, 512)
    for r in patients.ROWS:
        place(ctx, r['selectionCard'], *r['selectionCardAt'])
    place(ctx, 'Back_To_PlayArea.png', 70, 850)


def level(ctx):
    place(ctx, 'Level_Bg.png', 384, 512)
    place(ctx, 'Level_StoumuchView.png', 210, 715)
    place(ctx, 'Level_DentistView.png', 384, 230)
    place(ctx, 'Level_InquiryView.png', 530, 715)
    place(ctx, 'Back_To_PlayArea.png', 70, 850)


def picker(ctx, kind):
    exam_room(ctx, 1)
    place(ctx, 'Bandaid_Color_Bg.png', 384, 512)
    if kind == 'injection':
        cols, rows, names = (100, 240, 380, 520, 660), (825, 500, 175), 'Injection_Color_Thumb%d.png'
    else:
        cols, rows = (100, 290, 480, 670), (860, 670, 480, 290, 100)
        names = 'Bandaid_Color_Thumb%d.png' if kind == 'bandaid' else 'Plaster_Color_Thumb%d.png'
    k = 1
    for y in rows:
        for x in cols:
            place(ctx, names % k, x, y)
            k += 1
    place(ctx, 'Bandaid_Color_Close.png', 720, 512)


def note(ctx):
    exam_room(ctx, 2)
    place(ctx, 'Patient_Desies_Note.png', 384, 512)
    for i, x in enumerate((325, 580)):
        for j, y in enumerate((755, 625, 485, 380, 255, 130)):
            place(ctx, 'Patient_Desies_Mark.png' if (i + j) % 3 == 0 else 'Patient_Desies_Plain.png', x, y)
    place(ctx, 'Bandaid_Color_Close.png', 720, 512)


def design(ctx):
    place(ctx, 'Background_Drawing.png', 384, 512, sx=1.0, sy=1.2)
    place(ctx, 'Mainpanel.png', 384, 64, sx=1.2, sy=1.15)
    place(ctx, 'panel_down.png', 384, 189, sx=1.2, sy=1.15)
    x = 5 + 32
    items = ['eraser.png', 'multicolor.png'] + ['pencil-icon01.png'] * 9
    tints = [None, None, (235, 0, 0), (89, 100, 0), (100, 150, 236), (122, 0, 0), (208, 28, 112), (235, 138, 0),
             (231, 182, 1), (227, 206, 100), (0, 0, 0)]
    for k, (name, t) in enumerate(zip(items, tints)):
        place(ctx, name, x + k * 74, 190, tint=t)
        if name.startswith('pencil'):
            place(ctx, 'pencil-icon02.png', x + k * 74, 190)
    for k in range(5):
        place(ctx, 'Mainpanel_%d_paint.png' % (k + 1), 384 + (k - 2) * 145, 65)
    place(ctx, 'Menu_Home.png', 680, 750, sx=1.0, sy=0.8)
    place(ctx, 'Category1_Clip_Art_3.png', 370, 450)
    place(ctx, 'Category2_Clip_Art_4.png', 520, 700, sx=1.6)
    for k in range(12):
        place(ctx, 'Main_Brush_%d.png' % (k + 1), 60 + (k % 6) * 70, 380 + (k // 6) * 70, tint=(235, 0, 0))


def splash(ctx):
    place(ctx, 'splash_trevolo_portarit.png', 384, 512)
    place(ctx, 'play_portrait.png', 398, 236)


SCENES = [('splash', splash), ('home', home), ('home_open', home_open), ('patients', selection), ('levels', level)] + \
    [('exam_p%d' % p, (lambda c, p=p: exam_room(c, p))) for p in PATIENT] + \
    [('exam_tools_p%d' % p, (lambda c, p=p: exam_room(c, p, True))) for p in (1, 4)] + \
    [('picker_%s' % k, (lambda c, k=k: picker(c, k))) for k in ('bandaid', 'plaster', 'injection')] + \
    [('note', note), ('bp_p2', lambda c: blood_pressure(c, 2)), ('good_job_p3', lambda c: good_job(c, 3))] + \
    [('dentist_p%d' % p, (lambda c, p=p: dentist(c, p))) for p in PATIENT] + \
    [('dentist_cry_p1', lambda c: dentist(c, 1, True)), ('chooser', chooser), ('stomach', stomach), ('design', design)]


def main(argv):
    global RES
    if len(argv) != 3:
        print('usage: review_scenes.py RESOURCES_DIR OUT_DIR', file=sys.stderr)
        return 2
    RES = argv[1]
    os.makedirs(argv[2], exist_ok=True)
    for name, fn in SCENES:
        surf, ctx = new_page()
        fn(ctx)
        surf.write_to_png(os.path.join(argv[2], 'scene_%s.png' % name))
    print('review_scenes: %d scenes in %s' % (len(SCENES), argv[2]))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
