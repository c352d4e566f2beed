#!/usr/bin/python3
"""Advance widths of the glyph atlas's three faces from the font files.

Reads the horizontal metrics of Liberation Sans (what fontconfig gives for
"Arial" on Debian) with fontTools and scales them to the atlas's 41 points
at 96 dots per inch (54.667 pixels to the em), rounded to whole pixels.
Writes one line per glyph number: "glyph width".

  tools/data/font_atlas/advance_widths.py > tests/data/gui/font_advances.txt

Made with fontTools 4.38.0 (Debian python3-fonttools) and
fonts-liberation2 2.1.5 on Debian 12.
"""
from fontTools.ttLib import TTFont

FOLDER = "/usr/share/fonts/truetype/liberation2/"
FACES = [  # file, first code, last code, glyph shift
    ("LiberationSans-Regular.ttf", 32, 125, -32),
    ("LiberationSans-Bold.ttf", 32, 125, 64),
    ("LiberationSans-BoldItalic.ttf", 64, 125, 128),
]
PIXELS_PER_EM = 41 * 96 / 72

print("# glyph advance (pixels); from %s with fontTools" % FOLDER)
for name, first, last, shift in FACES:
    font = TTFont(FOLDER + name)
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    upem = font["head"].unitsPerEm
    for c in range(first, last + 1):
        advance = hmtx[cmap[c]][0]
        print(c + shift, int(round(advance * PIXELS_PER_EM / upem)))
