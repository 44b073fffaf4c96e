#!/usr/bin/python3
"""Draws every picture of a resource folder onto a few pages, for review.

    /usr/bin/python3 assets/contact_sheet.py RESOURCES_DIR OUT_DIR

Each picture is scaled into a cell on a checkerboard (so transparency shows),
with its name and size under it. Pages are OUT_DIR/contact_NN.png, 2048 x 2048.
"""
import math
import os
import sys

import cairo

PAGE = 2048
COLS, ROWS = 8, 8
CELL_W, CELL_H = PAGE // COLS, PAGE // ROWS
LABEL_H = 34


def checker(ctx, x, y, w, h, s=16):
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    for j in range(int(math.ceil(h / float(s)))):
        for i in range(int(math.ceil(w / float(s)))):
            c = 0.86 if (i + j) % 2 else 0.74
            ctx.set_source_rgb(c, c, c)
            ctx.rectangle(x + i * s, y + j * s, s, s)
            ctx.fill()
    ctx.restore()


def pictures(res_dir):
    return sorted(n for n in os.listdir(res_dir) if n.lower().endswith('.png'))


def draw_page(res_dir, names, path):
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, PAGE, PAGE)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.select_font_face('DejaVu Sans', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    for k, name in enumerate(names):
        cx, cy = (k % COLS) * CELL_W, (k // COLS) * CELL_H
        box_w, box_h = CELL_W - 12, CELL_H - LABEL_H - 10
        checker(ctx, cx + 6, cy + 6, box_w, box_h)
        try:
            img = cairo.ImageSurface.create_from_png(os.path.join(res_dir, name))
        except Exception as exc:  # a broken file shows up as a red cell
            ctx.set_source_rgb(1, 0.2, 0.2)
            ctx.rectangle(cx + 6, cy + 6, box_w, box_h)
            ctx.fill()
            img = None
        if img is not None:
            iw, ih = img.get_width(), img.get_height()
            s = min(box_w / float(iw), box_h / float(ih), 1.0 if max(iw, ih) < 60 else 10.0)
            ctx.save()
            ctx.translate(cx + 6 + (box_w - iw * s) / 2.0, cy + 6 + (box_h - ih * s) / 2.0)
            ctx.scale(s, s)
            ctx.set_source_surface(img, 0, 0)
            ctx.paint()
            ctx.restore()
            size = '%dx%d' % (iw, ih)
        else:
            size = 'unreadable'
        ctx.set_source_rgb(0.1, 0.1, 0.2)
        for j, s_ in enumerate((name, size)):
            fs = 13
            ctx.set_font_size(fs)
            while ctx.text_extents(s_)[4] > CELL_W - 8 and fs > 7:
                fs -= 1
                ctx.set_font_size(fs)
            ctx.move_to(cx + 4, cy + CELL_H - LABEL_H + 10 + j * 15)
            ctx.show_text(s_)
    surf.write_to_png(path)


def main(argv):
    if len(argv) != 3:
        print('usage: contact_sheet.py RESOURCES_DIR OUT_DIR', file=sys.stderr)
        return 2
    res_dir, out_dir = argv[1], argv[2]
    if not os.path.isdir(res_dir):
        print('contact_sheet: no folder %s' % res_dir, file=sys.stderr)
        return 1
    os.makedirs(out_dir, exist_ok=True)
    names = pictures(res_dir)
    per = COLS * ROWS
    pages = (len(names) + per - 1) // per
    for p in range(pages):
        draw_page(res_dir, names[p * per:(p + 1) * per], os.path.join(out_dir, 'contact_%02d.png' % (p + 1)))
    print('contact_sheet: %d pictures on %d pages in %s' % (len(names), pages, out_dir))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
