#!/usr/bin/python3
"""Draws the eight 26 x 26 pictures of the 3D view's mouse-tool buttons into
data/img/ (btn_rotate.png .. btn_pl_angle.png).

Simple line drawings on a transparent ground, made with Pillow (Debian
python3-pil 9.4). Run from the repository root:

    /usr/bin/python3 tools/data/make_tool_icons.py
"""
import math
import os
import sys

from PIL import Image, ImageDraw

SIZE = 26
SCALE = 4  # drawn 4x larger, then reduced, for smooth edges
INK = (40, 40, 40, 255)
ACCENT = (30, 90, 200, 255)
FILL = (200, 60, 50, 255)


def canvas():
    img = Image.new("RGBA", (SIZE * SCALE, SIZE * SCALE), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def p(x, y):
    return (x * SCALE, y * SCALE)


def line(d, pts, colour=INK, width=2):
    d.line([p(*q) for q in pts], fill=colour, width=width * SCALE, joint="curve")


def dot(d, x, y, r, colour=FILL):
    d.ellipse([p(x - r, y - r), p(x + r, y + r)], fill=colour)


def arrow_head(d, tip, angle, colour=INK, length=5.0, spread=0.5):
    a1 = angle + math.pi - spread
    a2 = angle + math.pi + spread
    pts = [tip,
           (tip[0] + length * math.cos(a1), tip[1] + length * math.sin(a1)),
           (tip[0] + length * math.cos(a2), tip[1] + length * math.sin(a2))]
    d.polygon([p(*q) for q in pts], fill=colour)


def rotate(d):
    # Three quarters of a circle with an arrow head.
    cx, cy, r = 13, 13, 8
    pts = [(cx + r * math.cos(t), cy + r * math.sin(t))
           for t in [math.radians(a) for a in range(-60, 211, 10)]]
    line(d, pts, ACCENT)
    end = math.radians(210)
    tip = (cx + r * math.cos(end), cy + r * math.sin(end))
    arrow_head(d, tip, end + math.pi / 2, ACCENT)
    dot(d, cx, cy, 2.5)


def select(d):
    # A pointer arrow.
    pts = [(7, 4), (7, 21), (11, 17), (14, 23), (17, 22), (14, 16), (20, 16)]
    d.polygon([p(*q) for q in pts], fill=(255, 255, 255, 255), outline=INK, width=2 * SCALE)


def translate(d):
    # Arrows in the four directions.
    c = 13
    line(d, [(c, 4), (c, 22)])
    line(d, [(4, c), (22, c)])
    for ang, tip in ((-math.pi / 2, (c, 2)), (math.pi / 2, (c, 24)),
                     (math.pi, (2, c)), (0.0, (24, c))):
        arrow_head(d, tip, ang)


def magnify(d):
    # A lens with a handle.
    d.ellipse([p(3, 3), p(17, 17)], outline=INK, width=2 * SCALE)
    line(d, [(15, 15), (23, 23)], INK, 3)
    line(d, [(7, 10), (13, 10)], ACCENT)
    line(d, [(10, 7), (10, 13)], ACCENT)


def distance(d):
    # Two atoms joined by a measuring line.
    line(d, [(6, 19), (20, 7)], ACCENT)
    dot(d, 6, 19, 3.5)
    dot(d, 20, 7, 3.5)


def angle(d):
    # Three atoms and the arc of the angle at the middle one.
    line(d, [(4, 8), (13, 20), (22, 8)], ACCENT)
    d.arc([p(8, 14), p(18, 26)], start=235, end=305, fill=INK, width=2 * SCALE)
    for x, y in ((4, 8), (13, 20), (22, 8)):
        dot(d, x, y, 3)


def dihedral(d):
    # Four atoms in a zig-zag.
    pts = [(3, 19), (9, 7), (17, 19), (23, 7)]
    line(d, pts, ACCENT)
    for x, y in pts:
        dot(d, x, y, 2.8)


def plane_angle(d):
    # Two faces meeting at an edge.
    d.polygon([p(4, 20), p(13, 6), p(13, 22)], fill=(120, 160, 230, 255), outline=INK)
    d.polygon([p(13, 6), p(22, 20), p(13, 22)], fill=(170, 200, 245, 255), outline=INK)
    line(d, [(13, 6), (13, 22)], INK)


ICONS = [
    ("btn_rotate.png", rotate),
    ("btn_select.png", select),
    ("btn_trans.png", translate),
    ("btn_magnify.png", magnify),
    ("btn_distance.png", distance),
    ("btn_angle.png", angle),
    ("btn_dihedral.png", dihedral),
    ("btn_pl_angle.png", plane_angle),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "data", "img")
    os.makedirs(out, exist_ok=True)
    for name, draw in ICONS:
        img, d = canvas()
        draw(d)
        img = img.resize((SIZE, SIZE), Image.LANCZOS)
        img.save(os.path.join(out, name), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
