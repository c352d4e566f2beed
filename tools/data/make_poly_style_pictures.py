#!/usr/bin/python3
"""Draws the six 64 x 64 pictures of the polyhedron drawing styles into
data/img/ (poly_style_0.png .. poly_style_5.png), shown side by side on the
"Polyhedra" page of the Properties dialog.

Each picture is one coordination octahedron seen slightly from above, drawn
as the style draws it:
  0  balls and sticks, no polyhedron
  1  polyhedron with the central atom, the ligands and the bonds
  2  polyhedron with the central atom and the ligands, no bonds
  3  polyhedron with the central atom only
  4  polyhedron alone
  5  the bonds alone, as sticks

Made with Pillow (Debian python3-pil). Run from the repository root:

    /usr/bin/python3 tools/data/make_poly_style_pictures.py
"""
import os

from PIL import Image, ImageDraw

SIZE = 64
SCALE = 4
FACE_BACK = (120, 160, 220, 150)
FACE_FRONT = (150, 190, 240, 170)
EDGE = (60, 80, 120, 255)
CENTRE = (220, 170, 60, 255)
LIGAND = (220, 60, 50, 255)
BOND = (140, 140, 140, 255)

# Octahedron corners (screen coordinates) and the centre.
C = (32, 33)
TOP, BOTTOM = (32, 8), (32, 58)
LEFT, RIGHT = (9, 36), (55, 30)
FRONT, BACK = (24, 44), (40, 22)
LIGANDS = [TOP, BOTTOM, LEFT, RIGHT, FRONT, BACK]
FRONT_FACES = [(TOP, LEFT, FRONT), (TOP, FRONT, RIGHT), (BOTTOM, FRONT, LEFT),
               (BOTTOM, RIGHT, FRONT)]
BACK_FACES = [(TOP, BACK, LEFT), (TOP, RIGHT, BACK), (BOTTOM, LEFT, BACK),
              (BOTTOM, BACK, RIGHT)]


def p(q):
    return (q[0] * SCALE, q[1] * SCALE)


def ball(d, q, r, colour):
    d.ellipse([p((q[0] - r, q[1] - r)), p((q[0] + r, q[1] + r))], fill=colour,
              outline=(40, 40, 40, 255), width=SCALE)


def bonds(d, width):
    for q in LIGANDS:
        d.line([p(C), p(q)], fill=BOND, width=width * SCALE)


def polyhedron(layer):
    d = ImageDraw.Draw(layer)
    for f in BACK_FACES:
        d.polygon([p(q) for q in f], fill=FACE_BACK)
    return d


def front_faces(img):
    over = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    for f in FRONT_FACES:
        d.polygon([p(q) for q in f], fill=FACE_FRONT)
    for f in FRONT_FACES:
        d.line([p(q) for q in f + (f[0],)], fill=EDGE, width=SCALE, joint="curve")
    return Image.alpha_composite(img, over)


def picture(style):
    img = Image.new("RGBA", (SIZE * SCALE, SIZE * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    with_poly = style in (1, 2, 3, 4)
    if with_poly:
        polyhedron(img)
    if style in (0, 1):
        bonds(d, 3)
    if style == 5:
        bonds(d, 5)
        for q in LIGANDS + [C]:
            ball(d, q, 2.5, BOND)
    if style in (0, 1, 2, 3):
        ball(d, C, 6, CENTRE)
    if style in (0, 1, 2):
        for q in LIGANDS:
            ball(d, q, 5, LIGAND)
    if with_poly:
        img = front_faces(img)
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    out = os.path.join("data", "img")
    for style in range(6):
        picture(style).save(os.path.join(out, "poly_style_%d.png" % style))


if __name__ == "__main__":
    main()
