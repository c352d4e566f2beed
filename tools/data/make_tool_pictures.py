#!/usr/bin/python3
"""Draws the main window's tool-bar pictures and the window icon.

Writes data/img/light/*.png (dark strokes, for light desktop themes),
data/img/dark/*.png (light strokes, for dark themes), each 24 x 24 with a
transparent background, and data/img/logo.png (48 x 48).

Run from the repository root: /usr/bin/python3 tools/data/make_tool_pictures.py
Uses python3-pil (Pillow 9.4) and the DejaVu Sans Bold font of
fonts-dejavu-core. The pictures are committed; the build never redraws them.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZE = 24
SCALE = 4  # drawn four times larger, then reduced, for smooth edges


def canvas():
    img = Image.new("RGBA", (SIZE * SCALE, SIZE * SCALE), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def finish(img):
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def s(v):
    return v * SCALE


def px(v):
    """A line width in drawing pixels (whole numbers only)."""
    return int(round(v * SCALE))


def letter(text, colour, star=False):
    img, d = canvas()
    font = ImageFont.truetype(FONT, s(15 if not star else 13))
    box = d.textbbox((0, 0), text, font=font)
    w, h = box[2] - box[0], box[3] - box[1]
    x = (s(SIZE) - w) / 2 - box[0] - (s(3) if star else 0)
    y = (s(SIZE) - h) / 2 - box[1] + (s(1) if star else 0)
    d.text((x, y), text, font=font, fill=colour)
    if star:
        small = ImageFont.truetype(FONT, s(10))
        d.text((x + w + s(0.5), s(2)), "*", font=small, fill=colour)
    return finish(img)


def arrow(angle_deg, colour, shaft=True):
    """A filled arrow pointing at angle_deg (0 = right, 90 = up)."""
    img, d = canvas()
    c = s(SIZE) / 2
    a = math.radians(angle_deg)
    ux, uy = math.cos(a), -math.sin(a)
    qx, qy = -uy, ux
    # A head alone is centred; with a shaft the head takes the front half.
    front, back = (9, 1) if shaft else (5, -4)
    tip = (c + ux * s(front), c + uy * s(front))
    base = (c + ux * s(back), c + uy * s(back))
    head = [tip, (base[0] + qx * s(7), base[1] + qy * s(7)),
            (base[0] - qx * s(7), base[1] - qy * s(7))]
    d.polygon(head, fill=colour)
    if shaft:
        tail = (c - ux * s(9), c - uy * s(9))
        w = px(2.2)
        d.polygon([(base[0] + qx * w, base[1] + qy * w), (base[0] - qx * w, base[1] - qy * w),
                   (tail[0] - qx * w, tail[1] - qy * w), (tail[0] + qx * w, tail[1] + qy * w)],
                  fill=colour)
    return finish(img)


def turn(clockwise, colour):
    """A three-quarter circle with an arrow head: rotation about z."""
    img, d = canvas()
    c = s(SIZE) / 2
    r = s(7.5)
    d.arc((c - r, c - r, c + r, c + r), start=-60, end=210, fill=colour, width=px(2.5))
    # The head sits at one end of the arc, pointing along it.
    end = math.radians(210 if not clockwise else -60)
    ex, ey = c + r * math.cos(end), c + r * math.sin(end)
    tx, ty = -math.sin(end), math.cos(end)  # tangent, increasing angle
    if not clockwise:
        tx, ty = -tx, -ty
    nx, ny = math.cos(end), math.sin(end)
    head = [(ex + tx * s(5), ey + ty * s(5)), (ex + nx * s(4.5), ey + ny * s(4.5)),
            (ex - nx * s(4.5), ey - ny * s(4.5))]
    d.polygon(head, fill=colour)
    return finish(img)


def magnifier(plus, colour):
    img, d = canvas()
    r = s(6.5)
    cx, cy = s(10), s(10)
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=colour, width=px(2.2))
    d.line((cx + r * 0.7, cy + r * 0.7, s(21), s(21)), fill=colour, width=px(3.2))
    d.line((cx - s(3.5), cy, cx + s(3.5), cy), fill=colour, width=px(2))
    if plus:
        d.line((cx, cy - s(3.5), cx, cy + s(3.5)), fill=colour, width=px(2))
    return finish(img)


def fit(colour):
    img, d = canvas()
    w = px(2.2)
    for (x, y, dx, dy) in [(3, 3, 1, 1), (21, 3, -1, 1), (3, 21, 1, -1), (21, 21, -1, -1)]:
        d.line((s(x), s(y), s(x + dx * 6), s(y)), fill=colour, width=w)
        d.line((s(x), s(y), s(x), s(y + dy * 6)), fill=colour, width=w)
    d.rectangle((s(8), s(8), s(16), s(16)), outline=colour, width=w)
    return finish(img)


def crystal(colour):
    """A small octahedron outline: the standard orientation of a shape."""
    img, d = canvas()
    top, bottom = (s(12), s(2)), (s(12), s(22))
    ring = [(s(3), s(12)), (s(9), s(15)), (s(21), s(12)), (s(15), s(9))]
    w = px(1.6)
    for p in ring:
        d.line((top, p), fill=colour, width=w)
        d.line((bottom, p), fill=colour, width=w)
    d.line(ring + [ring[0]], fill=colour, width=w)
    return finish(img)


def logo():
    size = 48
    img = Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    k = SCALE * 2
    d.rounded_rectangle((k, k, size * SCALE - k, size * SCALE - k), radius=10 * SCALE,
                        fill=(40, 70, 140, 255))
    c = size * SCALE / 2
    for (dx, dy, col) in [(-9, -9, (230, 80, 60)), (9, -9, (240, 240, 240)),
                          (-9, 9, (240, 240, 240)), (9, 9, (230, 80, 60))]:
        r = 6.5 * SCALE
        x, y = c + dx * SCALE, c + dy * SCALE
        d.ellipse((x - r, y - r, x + r, y + r), fill=col + (255,))
    return img.resize((size, size), Image.LANCZOS)


def pictures(colour):
    return {
        "a.png": letter("a", colour),
        "b.png": letter("b", colour),
        "c.png": letter("c", colour),
        "as.png": letter("a", colour, star=True),
        "bs.png": letter("b", colour, star=True),
        "cs.png": letter("c", colour, star=True),
        "btn_sh.png": crystal(colour),
        "up.png": arrow(90, colour, shaft=False),
        "down.png": arrow(270, colour, shaft=False),
        "left.png": arrow(180, colour, shaft=False),
        "right.png": arrow(0, colour, shaft=False),
        "btn_rc.png": turn(True, colour),
        "btn_cc.png": turn(False, colour),
        "arrow_u.png": arrow(90, colour),
        "arrow_d.png": arrow(270, colour),
        "arrow_l.png": arrow(180, colour),
        "arrow_r.png": arrow(0, colour),
        "zoom_in.png": magnifier(True, colour),
        "zoom_out.png": magnifier(False, colour),
        "btn_fit.png": fit(colour),
    }


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "img")
    for theme, colour in (("light", (48, 48, 48, 255)), ("dark", (224, 224, 224, 255))):
        folder = os.path.join(root, theme)
        os.makedirs(folder, exist_ok=True)
        for name, img in pictures(colour).items():
            img.save(os.path.join(folder, name), optimize=True)
    logo().save(os.path.join(root, "logo.png"), optimize=True)


if __name__ == "__main__":
    main()
