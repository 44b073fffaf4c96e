#!/usr/bin/env python3
"""Home-screen icons for the web version, drawn from one of the game's own
pictures (the patient card): a square of each size with the card centred in
the safe zone that launchers keep when they round or cut the corners.
Usage: make_icons.py PICTURE.png OUT_DIR"""
import os
import sys

import cairo

SIZES = (192, 512)
SAFE = 0.78  # share of the side every launcher's mask leaves visible


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    picture, out_dir = sys.argv[1], sys.argv[2]
    try:
        card = cairo.ImageSurface.create_from_png(picture)
    except (cairo.Error, OSError) as e:
        sys.exit(f"make_icons: cannot read {picture}: {e}")
    os.makedirs(out_dir, exist_ok=True)
    for size in SIZES:
        icon = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
        g = cairo.Context(icon)
        g.set_source_rgb(0.98, 0.87, 0.72)
        g.paint()
        scale = SAFE * size / max(card.get_width(), card.get_height())
        g.translate((size - card.get_width() * scale) / 2, (size - card.get_height() * scale) / 2)
        g.scale(scale, scale)
        g.set_source_surface(card, 0, 0)
        g.get_source().set_filter(cairo.FILTER_BEST)
        g.paint()
        icon.write_to_png(os.path.join(out_dir, f"icon-{size}.png"))


if __name__ == "__main__":
    main()
