#!/usr/bin/python3
"""Draws the pictures of the 2D slice window's control panel.

Writes data/img/btn_shift2d.png (26 x 26, the "shift slice by mouse wheel"
tool: a plane with arrows along its normal) and, in data/img/light/ (dark
strokes) and data/img/dark/ (light strokes), contour_linear.png and
contour_log.png (48 x 48: evenly and logarithmically spaced contour rings).

Run from the repository root: /usr/bin/python3 tools/data/make_2d_pictures.py
Uses python3-pil (Pillow 9.4). The pictures are committed; the build never
redraws them.
"""
import math
import os

from PIL import Image, ImageDraw

SCALE = 4


def shift_tool():
    size = 26
    img = Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    s = lambda v: v * SCALE
    # A slanted plane in the middle.
    d.polygon([(s(4), s(16)), (s(14), s(20)), (s(22), s(10)), (s(12), s(6))],
              fill=(90, 150, 230, 255), outline=(30, 60, 120, 255))
    # Arrows up and down along the normal.
    for y0, y1, tip in ((s(10), s(2), -1), (s(16), s(24), 1)):
        d.line([(s(13), y0), (s(13), y1)], fill=(40, 40, 40, 255), width=s(2))
        d.polygon([(s(10), y1 - tip * s(3)), (s(16), y1 - tip * s(3)), (s(13), y1)],
                  fill=(40, 40, 40, 255))
    return img.resize((size, size), Image.LANCZOS)


def rings(radii, colour):
    size = 48
    img = Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = size * SCALE / 2
    for r in radii:
        rr = r * SCALE
        d.ellipse([c - rr, c - rr, c + rr, c + rr], outline=colour, width=SCALE * 2)
    return img.resize((size, size), Image.LANCZOS)


def main():
    root = os.path.join("data", "img")
    shift_tool().save(os.path.join(root, "btn_shift2d.png"), optimize=True)
    linear = [4, 9, 14, 19]
    logarithmic = [20 * math.exp(-0.55 * k) for k in range(5)]
    for folder, colour in (("light", (30, 30, 30, 255)), ("dark", (225, 225, 225, 255))):
        rings(linear, colour).save(os.path.join(root, folder, "contour_linear.png"), optimize=True)
        rings(logarithmic, colour).save(os.path.join(root, folder, "contour_log.png"),
                                        optimize=True)


if __name__ == "__main__":
    main()
