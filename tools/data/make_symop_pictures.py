#!/usr/bin/python3
"""Draws the pictures beside the table of the symmetry-operations dialog and
in the cell-transformation dialog, for light and dark desktop themes:

  string_W.png      the symbol (W, w) of a symmetry operation, to sit in a
                    line of text;
  W_matrix.png      W as a 3 x 3 matrix of W_ij and w as a column of w_i;
  SymOP.png         x' = W x + w written out with matrices;
  P_matrix.png      (a', b', c') = (a, b, c) P with P written out;
  origin_shift.png  the origin shift p as a column of p_i.

Writes data/img/light/ (dark ink) and data/img/dark/ (light ink), with a
transparent background. Run from the repository root:
/usr/bin/python3 tools/data/make_symop_pictures.py
Uses python3-pil and the DejaVu fonts of fonts-dejavu-core. The pictures are
committed; the build never redraws them.
"""
import os

from PIL import Image, ImageDraw, ImageFont

PLAIN = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
ITALIC = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf"
S = 4  # drawn four times larger, then reduced, for smooth edges


def canvas(w, h):
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def done(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def bracket(d, x, y0, y1, left, ink):
    """A square bracket from y0 to y1 at x, opening right (left) or left."""
    arm = 5 * S if left else -5 * S
    d.line([(x + arm, y0), (x, y0), (x, y1), (x + arm, y1)], fill=ink, width=2 * S)


def matrix(d, x0, first, step, sub, letter, close, f, small, ink):
    """A bracketed 3 x 3 matrix of letter_ij: the opening bracket at x0, the
    first column `first` to its right and the others `step` apart, each index
    `sub` right of its letter, the closing bracket at x0 + close."""
    bracket(d, x0, 8 * S, 70 * S, True, ink)
    for i in range(3):
        for j in range(3):
            x, y = x0 + (first + step * j), (10 + 20 * i) * S
            d.text((x, y), letter, font=f, fill=ink)
            d.text((x + sub, y + 7 * S), "%d%d" % (i + 1, j + 1), font=small, fill=ink)
    bracket(d, x0 + close, 8 * S, 70 * S, False, ink)


def column(d, x0, sub, letter, close, f, small, ink):
    """A bracketed column of letter_i: the opening bracket at x0, the letters
    10 right of it, each index `sub` right of its letter, the closing bracket
    at x0 + close."""
    bracket(d, x0, 8 * S, 70 * S, True, ink)
    for i in range(3):
        y = (10 + 20 * i) * S
        d.text((x0 + 10 * S, y), letter, font=f, fill=ink)
        d.text((x0 + 10 * S + sub, y + 7 * S), "%d" % (i + 1), font=small, fill=ink)
    bracket(d, x0 + close, 8 * S, 70 * S, False, ink)


def string_w(ink):
    w, h = 64, 22
    img, d = canvas(w, h)
    f = ImageFont.truetype(PLAIN, 15 * S)
    b = ImageFont.truetype(BOLD, 15 * S)
    x = 2 * S
    for text, font in (("(", f), ("W", b), (", ", f), ("w", b), (")", f)):
        d.text((x, 2 * S), text, font=font, fill=ink)
        x += d.textlength(text, font=font)
    return done(img, w, h)


def w_matrix(ink):
    w, h = 250, 78
    img, d = canvas(w, h)
    f = ImageFont.truetype(ITALIC, 13 * S)
    b = ImageFont.truetype(BOLD, 15 * S)
    small = ImageFont.truetype(ITALIC, 9 * S)
    d.text((4 * S, 30 * S), "W", font=b, fill=ink)
    d.text((24 * S, 30 * S), "=", font=f, fill=ink)
    matrix(d, 40 * S, 8 * S, 34 * S, 12 * S, "W", 108 * S, f, small, ink)
    d.text((162 * S, 30 * S), "w", font=b, fill=ink)
    d.text((178 * S, 30 * S), "=", font=f, fill=ink)
    column(d, 194 * S, 10 * S, "w", 38 * S, f, small, ink)
    return done(img, w, h)


def sym_op(ink):
    w, h = 300, 78
    img, d = canvas(w, h)
    f = ImageFont.truetype(ITALIC, 13 * S)
    small = ImageFont.truetype(ITALIC, 9 * S)

    def names(x, texts):
        bracket(d, x, 8 * S, 70 * S, True, ink)
        for i, n in enumerate(texts):
            d.text((x + 8 * S, (10 + 20 * i) * S), n, font=f, fill=ink)
        bracket(d, x + 30 * S, 8 * S, 70 * S, False, ink)

    names(4 * S, ["x'", "y'", "z'"])
    d.text((42 * S, 30 * S), "=", font=f, fill=ink)
    matrix(d, 58 * S, 6 * S, 34 * S, 12 * S, "W", 106 * S, f, small, ink)
    names(172 * S, ["x", "y", "z"])
    d.text((212 * S, 30 * S), "+", font=f, fill=ink)
    column(d, 230 * S, 10 * S, "w", 38 * S, f, small, ink)
    return done(img, w, h)


def p_matrix(ink):
    w, h = 264, 78
    img, d = canvas(w, h)
    f = ImageFont.truetype(ITALIC, 13 * S)
    plain = ImageFont.truetype(PLAIN, 13 * S)
    b = ImageFont.truetype(BOLD, 14 * S)
    small = ImageFont.truetype(ITALIC, 9 * S)

    def vectors(x, names):
        """(a, b, c) with bold letters; returns the x after it."""
        d.text((x, 30 * S), "(", font=plain, fill=ink)
        x += d.textlength("(", font=plain)
        for k, n in enumerate(names):
            d.text((x, 30 * S), n, font=b, fill=ink)
            x += d.textlength(n, font=b)
            sep = ", " if k < 2 else ")"
            d.text((x, 30 * S), sep, font=plain, fill=ink)
            x += d.textlength(sep, font=plain)
        return x

    x = vectors(4 * S, ["a'", "b'", "c'"])
    d.text((x + 6 * S, 30 * S), "=", font=f, fill=ink)
    x = vectors(x + 24 * S, ["a", "b", "c"])
    matrix(d, x + 8 * S, 7 * S, 32 * S, 10 * S, "P", 100 * S, f, small, ink)
    return done(img, w, h)


def origin_shift(ink):
    w, h = 90, 78
    img, d = canvas(w, h)
    f = ImageFont.truetype(ITALIC, 13 * S)
    b = ImageFont.truetype(BOLD, 15 * S)
    small = ImageFont.truetype(ITALIC, 9 * S)
    d.text((4 * S, 30 * S), "p", font=b, fill=ink)
    d.text((20 * S, 30 * S), "=", font=f, fill=ink)
    column(d, 38 * S, 8 * S, "p", 36 * S, f, small, ink)
    return done(img, w, h)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "img")
    for theme, ink in (("light", (30, 30, 30, 255)), ("dark", (230, 230, 230, 255))):
        folder = os.path.join(root, theme)
        string_w(ink).save(os.path.join(folder, "string_W.png"))
        w_matrix(ink).save(os.path.join(folder, "W_matrix.png"))
        sym_op(ink).save(os.path.join(folder, "SymOP.png"))
        p_matrix(ink).save(os.path.join(folder, "P_matrix.png"))
        origin_shift(ink).save(os.path.join(folder, "origin_shift.png"))


if __name__ == "__main__":
    main()
