#!/usr/bin/python3
"""Writes the BMP files the JPEG 2000 conversion is tested with, made by
Pillow so that the BMP decoder is checked against files written elsewhere:

  tests/data/render/pattern_5x3_24.bmp   RGB picture, 24 bits per pixel
                                         (rows padded to 4 bytes, bottom-up)
  tests/data/render/pattern_5x3_32.bmp   the same picture as RGBA, 32 bits

The pixel (x, y), y = 0 the top row, is
  (40 x + y, 60 y + 3 x, 255 - 20 x - 7 y)
and the alpha of the RGBA file is 255 everywhere. The tests compute the
same pattern.

Versions: written with Pillow 9.4.0 (python3-pil from Debian 12).
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_versions import versions_line  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "render")


def pattern(x, y):
    return (40 * x + y, 60 * y + 3 * x, 255 - 20 * x - 7 * y)


def main():
    w, h = 5, 3
    img = Image.new("RGB", (w, h))
    for y in range(h):
        for x in range(w):
            img.putpixel((x, y), pattern(x, y))
    img.save(os.path.join(OUT, "pattern_5x3_24.bmp"))
    img.convert("RGBA").save(os.path.join(OUT, "pattern_5x3_32.bmp"))
    print(versions_line("PIL"))


if __name__ == "__main__":
    main()
