#!/usr/bin/python3
"""Review pages, one per screen, rendered by the game itself.

    /usr/bin/python3 assets/art/screen_pages.py [BUILD_DIR] [OUT_DIR]

BUILD_DIR defaults to build/release, OUT_DIR to BUILD_DIR/screen_pages. For
each screen the game runs headless (its own renderer, pictures from
BUILD_DIR/Resources) to the moment listed below, writes a shot and a dump of
its scene graph, and the page shows side by side: the shot; the shot dimmed
with every visible picture outlined where the scene put it (a dot at the
anchor, the box the picture covers, a number); and the numbered list of those
pictures with their design points (position in the parent, world point of the
anchor, z-order). A number whose box and picture disagree points at a part
that does not line up. Pages are OUT_DIR/NN_name.png (2180 x 1100).

    /usr/bin/python3 assets/art/screen_pages.py --fits [BUILD_DIR] [OUT_DIR]

compares the view fits instead: for each screen and each of a tall phone's
and a tablet's window (1080 x 2340, 1640 x 2186), one page with the screen in
exact fit (stretched), letterbox (the design space alone) and fill (the design
space at its shape, its rectangle dashed, the backgrounds' bleed around it),
OUT_DIR/NN_name_WxH.png. OUT_DIR defaults to BUILD_DIR/fit_pages there.
"""
import colorsys
import json
import math
import os
import subprocess
import sys
import tempfile

import cairo

from qcart import patients

W, H = 768, 1024

# name, scene, replay lines before the shot, time of the shot (seconds).
SCREENS = [
    ('splash', 'SplashActivity', [], 1.0),
    ('home', 'HelloWorld', [], 2.0),
    ('patient_selection', 'Patient_Selection', [], 1.5),
    ('level_selection', 'Level_Selection', [], 1.5),
] + [('exam_room_%d' % r['number'], r['examRoom'], [], 2.0) for r in patients.ROWS] + [
    ('blood_pressure', 'Blood_Pressure', [], 1.5),
    ('dentist', 'Dentist_View', [], 2.0),
    ('stomach', 'Stomuch_View', [], 1.5),
    ('design_studio', 'Design', [], 1.5),
    # The settings button on the home screen's left edge fans out its panel.
    ('home_settings', 'HelloWorld', ['1.50 down 1 90 970', '1.55 up 1 90 970'], 3.0),
]

# Classes that ignore their anchor for their position and are as large as the
# design space (the framework's layers and scenes, and the game's own layers).
LAYERS = {
    'fw::Scene', 'fw::Layer', 'fw::LayerColor', 'fw::Menu', 'fw::TransitionScene', 'MenuPanel', 'XTLayer',
    'ZylScroll', 'ZylScrollingMenu', 'ZylScroll_Demo', 'HelloWorld', 'SplashActivity', 'Patient_Selection',
    'Level_Selection', 'Play_Area', 'Char1_Play_Area', 'Char2_Play_Area', 'Char3_Play_Area', 'Char4_Play_Area',
    'Blood_Pressure', 'Dentist_View', 'Stomuch_View', 'Design',
}


def titled_page(w, h, title, x, baseline, size):
    """A light page with its title in bold, and a context to draw on it."""
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    c = cairo.Context(surf)
    c.set_source_rgb(0.93, 0.93, 0.95)
    c.paint()
    c.select_font_face('DejaVu Sans', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    c.set_font_size(size)
    c.set_source_rgb(0.1, 0.1, 0.2)
    c.move_to(x, baseline)
    c.show_text(title)
    return surf, c


def mul(m, n):
    """(m * n): n first, then m; (a, b, c, d, tx, ty) as the framework's Affine."""
    a, b, c, d, tx, ty = m
    A, B, C, D, TX, TY = n
    return (a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * TX + c * TY + tx, b * TX + d * TY + ty)


def apply(m, x, y):
    return (m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5])


class Pictures:
    def __init__(self, res):
        self.res, self.sizes = res, {}

    def size(self, name):
        if name not in self.sizes:
            try:
                s = cairo.ImageSurface.create_from_png(os.path.join(self.res, name))
                self.sizes[name] = (s.get_width(), s.get_height())
            except Exception:  # a missing picture: the scene draws nothing there either
                self.sizes[name] = None
        return self.sizes[name]


def to_parent(node, size):
    """The node's transform to its parent, as the framework builds it."""
    ax, ay = node['anchor'][0] * size[0], node['anchor'][1] * size[1]
    x, y = node['position']
    if node['class'] in LAYERS:
        x, y = x + ax, y + ay
    r = -math.radians(node['rotation'] or 0.0)
    sx, sy = node['scale']
    m = [math.cos(r) * sx, math.sin(r) * sx, -math.sin(r) * sy, math.cos(r) * sy, x, y]
    m[4] -= m[0] * ax + m[2] * ay
    m[5] -= m[1] * ax + m[3] * ay
    return tuple(m)


def collect(node, parent, pics, out, inherited_opacity=1.0):
    """Visible pictures and labels in drawing order, with their world boxes."""
    if not node.get('visible', True):
        return
    pic = node.get('picture')
    cls = node['class']
    if cls in LAYERS:
        size = (W, H)
    elif pic and pics.size(pic):
        size = pics.size(pic)
    else:
        size = (0, 0)
    m = mul(parent, to_parent(node, size))
    opacity = inherited_opacity * node.get('opacity', 255) / 255.0
    # A menu item is listed with its own point and anchor; the sprites it draws
    # (normal, selected) sit at its corner and are left out.
    if pic or 'text' in node:
        corners = [apply(m, x, y) for x, y in ((0, 0), (size[0], 0), (size[0], size[1]), (0, size[1]))]
        anchor = apply(m, node['anchor'][0] * size[0], node['anchor'][1] * size[1])
        out.append(dict(picture=pic or '"%s"' % node['text'], missing=bool(pic) and not pics.size(pic),
                        corners=corners, anchor=anchor, position=node['position'], z=node['z'],
                        opacity=opacity, label='text' in node))
    if cls == 'fw::MenuItemImage':
        return
    for ch in node.get('children', []):
        collect(ch, m, pics, out, opacity)


def area(it):
    p = it['corners']
    return abs(sum(p[i][0] * p[(i + 1) % 4][1] - p[(i + 1) % 4][0] * p[i][1] for i in range(4))) / 2.0


def on_screen(it):
    xs = [p[0] for p in it['corners']] + [it['anchor'][0]]
    ys = [p[1] for p in it['corners']] + [it['anchor'][1]]
    return max(xs) >= 0 and min(xs) <= W and max(ys) >= 0 and min(ys) <= H


FITS = ('exact', 'letterbox', 'fill')
WINDOWS = ((1080, 2340), (1640, 2186))


def fit_inside(w, h):
    """The design space's rectangle in a w x h frame, as the game centres it (x, y, w, h)."""
    scale = min(w / float(W), h / float(H))
    rw = min(max(1, int(math.floor(W * scale + 0.5))), w)
    rh = min(max(1, int(math.floor(H * scale + 0.5))), h)
    return (w - rw) // 2, (h - rh) // 2, rw, rh


def run_game(binary, res, screen, scene, lines, at, work, extra=()):
    shot = os.path.join(work, screen + '.png')
    dump = os.path.join(work, screen + '.json')
    replay = os.path.join(work, screen + '.replay')
    with open(replay, 'w') as f:
        f.write('\n'.join(lines + ['%.2f shot %s' % (at, shot), '%.2f dump %s' % (at, dump)]) + '\n')
    data = os.path.join(work, 'data-' + screen)
    os.makedirs(data, exist_ok=True)
    cmd = [binary, '--headless', '--scene', scene, '--replay', replay, '--until', '%.2f' % (at + 0.1),
           '--data-dir', data, '--resources', res] + list(extra)
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0 or not os.path.exists(shot) or not os.path.exists(dump):
        raise RuntimeError('%s: the game did not give a shot and a dump (%s):\n%s' %
                           (screen, ' '.join(cmd), proc.stdout[-2000:]))
    with open(dump) as f:
        data = json.load(f)
    # A page of the wrong screen would look plausible: make sure the game got there.
    classes = set()

    def walk(n):
        classes.add(n['class'])
        for ch in n.get('children', []):
            walk(ch)
    for sc in data['scenes']:
        if sc['running']:
            walk(sc['root'])
    if scene not in classes:
        raise RuntimeError('%s: the running scene at %.1f s holds no %s (%s)' % (screen, at, scene, data['running']))
    return shot, data


def colour(i):
    return colorsys.hsv_to_rgb((i * 0.618034) % 1.0, 0.9, 1.0)


def draw_page(path, title, shot_path, items):
    shot = cairo.ImageSurface.create_from_png(shot_path)
    sw, sh = shot.get_width(), shot.get_height()
    k = min(W / float(sw), H / float(sh))
    top, gap, legend_w = 60, 16, 580
    page_w, page_h = 2 * W + 3 * gap + legend_w, H + top + 16
    surf, c = titled_page(page_w, page_h, title, gap, 40, 26)
    for i, dim in enumerate((False, True)):
        x0 = gap + i * (W + gap)
        c.save()
        c.translate(x0, top)
        c.rectangle(0, 0, W, H)
        c.clip()
        c.scale(k, k)
        c.set_source_surface(shot, 0, 0)
        c.paint()
        c.restore()
        if not dim:
            continue
        c.save()
        c.translate(x0, top)
        c.rectangle(0, 0, W, H)
        c.clip()
        c.set_source_rgba(0, 0, 0, 0.55)
        c.paint()
        c.select_font_face('DejaVu Sans', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        c.set_font_size(13)
        for n, it in enumerate(items):
            r, g, b = colour(n)
            pts = [(x, H - y) for x, y in it['corners']]
            c.set_source_rgba(r, g, b, 0.9)
            c.set_line_width(1.5)
            if it['label'] or it['missing']:
                c.set_dash([5, 4])
            c.move_to(*pts[0])
            for p in pts[1:]:
                c.line_to(*p)
            c.close_path()
            c.stroke()
            c.set_dash([])
            ax, ay = it['anchor'][0], H - it['anchor'][1]
            c.arc(ax, ay, 4, 0, 2 * math.pi)
            c.fill()
            c.move_to(ax + 5, ay - 5)
            c.show_text(str(n + 1))
        c.restore()
    # The list.
    x0, y0 = gap + 2 * (W + gap), top + 12
    c.select_font_face('DejaVu Sans Mono', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    fs = 12 if len(items) <= 78 else max(7, int(12 * 78 / len(items)))
    c.set_font_size(fs)
    line = fs + 1
    c.set_source_rgb(0.1, 0.1, 0.2)
    c.move_to(x0, y0)
    c.show_text(' #  picture                       at parent    world anchor  z')
    for n, it in enumerate(items):
        y = y0 + (n + 1) * line
        if y > top + H:
            c.move_to(x0, y)
            c.show_text('... and %d more' % (len(items) - n))
            break
        r, g, b = colour(n)
        c.set_source_rgb(r * 0.55, g * 0.55, b * 0.55)
        name = it['picture'] if len(it['picture']) <= 29 else it['picture'][:28] + '~'
        px, py = it['position']
        wx, wy = it['anchor']
        note = (' MISSING' if it['missing'] else '') + (' %d%%' % round(it['opacity'] * 100)
                                                       if it['opacity'] < 0.995 else '')
        c.move_to(x0, y)
        c.show_text('%2d  %-29s %5.0f,%-5.0f %5.0f,%-5.0f %2d%s' % (n + 1, name, px, py, wx, wy, it['z'], note))
    surf.write_to_png(path)


def draw_fit_page(path, title, shots, window):
    """The screen's shots in each fit side by side, each as the window shows it
    (a letterbox frame centred between its black borders), at one scale."""
    tall, gap, top = 1000, 24, 70
    ww, wh = window
    k = tall / float(wh)
    panel = ww * k
    page_w, page_h = int(len(shots) * panel + gap * (len(shots) + 1)), tall + top + gap
    page, c = titled_page(page_w, page_h, title, gap, 34, 24)
    rx, ry, rw, rh = fit_inside(ww, wh)
    for n, (fit, shot_path) in enumerate(shots):
        s = cairo.ImageSurface.create_from_png(shot_path)
        x = gap + n * (panel + gap)
        c.save()
        c.translate(x, top)
        c.scale(k, k)
        c.set_source_rgb(0, 0, 0)
        c.rectangle(0, 0, ww, wh)
        c.fill()
        if fit == 'letterbox':
            c.set_source_surface(s, rx, ry)
        else:
            c.set_source_surface(s, 0, 0)
        c.paint()
        if fit == 'fill':
            c.set_source_rgba(1, 0.2, 0.6, 0.9)
            c.set_line_width(3 / k)
            c.set_dash([12 / k, 8 / k])
            c.rectangle(rx + 0.5, ry + 0.5, rw - 1, rh - 1)
            c.stroke()
        c.restore()
        c.set_source_rgb(0.1, 0.1, 0.2)
        c.set_font_size(18)
        c.move_to(x, top - 8)
        c.show_text('%s: a %d x %d frame' % (fit, s.get_width(), s.get_height()))
    page.write_to_png(path)


def fit_pages(binary, res, out):
    failed = 0
    with tempfile.TemporaryDirectory(prefix='qc-fits-') as work:
        for i, (screen, scene, lines, at) in enumerate(SCREENS):
            for ww, wh in WINDOWS:
                shots = []
                for fit in FITS:
                    name = '%s-%s-%dx%d' % (screen, fit, ww, wh)
                    try:
                        shot, _ = run_game(binary, res, name, scene, lines, at, work,
                                           ['--fit', fit, '--window', '%dx%d' % (ww, wh)])
                    except RuntimeError as e:
                        print('screen_pages: %s' % e, file=sys.stderr)
                        continue
                    shots.append((fit, shot))
                if len(shots) != len(FITS):
                    failed += 1
                    continue
                path = os.path.join(out, '%02d_%s_%dx%d.png' % (i + 1, screen, ww, wh))
                draw_fit_page(path, '%d  %s in a %d x %d window   (--scene %s, at %.1f s)' % (
                    i + 1, screen.replace('_', ' '), ww, wh, scene, at), shots, (ww, wh))
                print(path)
    total = len(SCREENS) * len(WINDOWS)
    print('screen_pages: %d of %d fit pages in %s' % (total - failed, total, out))
    return 1 if failed else 0


def main(argv):
    fits = '--fits' in argv
    argv = [a for a in argv if a != '--fits']
    build = argv[1] if len(argv) > 1 else 'build/release'
    out = argv[2] if len(argv) > 2 else os.path.join(build, 'fit_pages' if fits else 'screen_pages')
    binary = os.path.join(build, 'platform', 'quibbleton')
    res = os.path.join(build, 'Resources')
    if not os.access(binary, os.X_OK) or not os.path.isdir(res):
        print('screen_pages: no game binary %s or no %s: build first' % (binary, res), file=sys.stderr)
        return 1
    os.makedirs(out, exist_ok=True)
    if fits:
        return fit_pages(binary, res, out)
    pics = Pictures(res)
    failed = 0
    with tempfile.TemporaryDirectory(prefix='qc-screens-') as work:
        for i, (screen, scene, lines, at) in enumerate(SCREENS):
            try:
                shot, dump = run_game(binary, res, screen, scene, lines, at, work)
            except RuntimeError as e:
                print('screen_pages: %s' % e, file=sys.stderr)
                failed += 1
                continue
            everything = []
            for s in dump['scenes']:
                if s['running']:
                    collect(s['root'], (1, 0, 0, 1, 0, 0), pics, everything)
            # Pictures parked off the screen, faded out or scaled to nothing are not part of the look.
            items = [it for it in everything
                     if on_screen(it) and it['opacity'] > 0 and (it['label'] or area(it) >= 1.0)]
            path = os.path.join(out, '%02d_%s.png' % (i + 1, screen))
            title = '%d  %s   (--scene %s%s, at %.1f s; %d pictures and labels shown, %d more hidden or off screen)' % (
                i + 1, screen.replace('_', ' '), scene, ', then a tap' if lines else '', at, len(items),
                len(everything) - len(items))
            draw_page(path, title, shot, items)
            print(path)
    print('screen_pages: %d of %d screens in %s' % (len(SCREENS) - failed, len(SCREENS), out))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
