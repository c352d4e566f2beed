#!/usr/bin/python3
"""Draws the banner of the About dialog.

Writes data/img/light/banner.png (dark lettering, for light desktop themes)
and data/img/dark/banner.png (light lettering, for dark themes), each
320 x 72 with a transparent background: the program's name and a line on
what it is for.

Run from the repository root: /usr/bin/python3 tools/data/make_about_pictures.py
Uses python3-pil (Pillow 9.4) and the DejaVu Sans fonts of
fonts-dejavu-core. The pictures are committed; the build never redraws them.
"""
import os

from PIL import Image, ImageDraw, ImageFont

BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
PLAIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 320, 72
SCALE = 4  # drawn four times larger, then reduced, for smooth edges

LINE = "Crystal structures, volumetric data and shapes in 3D"


def banner(name_colour, line_colour):
    img = Image.new("RGBA", (WIDTH * SCALE, HEIGHT * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    title = ImageFont.truetype(BOLD, 40 * SCALE)
    small = ImageFont.truetype(PLAIN, 11 * SCALE)
    d.text((WIDTH * SCALE / 2, 26 * SCALE), "NORIX", font=title, fill=name_colour, anchor="mm")
    d.text((WIDTH * SCALE / 2, 60 * SCALE), LINE, font=small, fill=line_colour, anchor="mm")
    return img.resize((WIDTH, HEIGHT), Image.LANCZOS)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "img")
    themes = {
        "light": ((40, 70, 140, 255), (60, 60, 60, 255)),
        "dark": ((150, 185, 255, 255), (220, 220, 220, 255)),
    }
    for folder, (name_colour, line_colour) in themes.items():
        path = os.path.join(root, folder, "banner.png")
        banner(name_colour, line_colour).save(path, optimize=True)


if __name__ == "__main__":
    main()
