#!/usr/bin/python3
"""How pdftoppm paints the shaded triangle meshes a PDF picture is made of,
against the screen, which paints the pixels whose centres a face covers.

The PDF export writes its faces as gl2ps writes them, smoothly shaded
triangles in mesh shadings (type 4), and moves their outlines in so that a
renderer painting every pixel a face touches paints the pixels whose centres
it covers. This script checks that assumption on pdftoppm as installed: it
writes small one-page PDFs, each one mesh on a white page, renders them at
72 dpi in pdftoppm's default mode and counts the pixels painted otherwise
than the pixel-centre rule paints the same shape:

- a disc of 36 fan triangles, shaded, outlines as drawn and moved in by half
  a pixel times (|nx| + |ny|) of each edge's normal (the export's rule);
- the same disc in one colour (pdftoppm takes another road for meshes whose
  colours do not vary, which the export's faces never are);
- sticks 0.6 to 2.6 pixels wide, 40 long, at random angles, moved in the
  same way on all four sides, and squeezed to a twentieth of a pixel across
  where the two sides would pass each other: under about 1.4 pixels across no shape painted by
  touched pixels matches the centre rule, and what is left there is the
  floor of the PDF figures of `vector_export_fidelity.py`.

    tools/checks/pdf_mesh_painting.py [--seed N]
"""
import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vector_export_fidelity import read_ppm  # noqa: E402

SIZE = 64  # page and picture, in points and pixels


def write_pdf(path, triangles, colour_of):
    """One mesh shading of `triangles` (pixel coordinates, y down) on a white
    page; colour_of(x, y) gives each vertex's colour (0..255 each)."""
    data = b""
    for tri in triangles:
        for x, y in tri:
            data += struct.pack(">BHHBBB", 0, int(round(x / SIZE * 65535)),
                                int(round((SIZE - y) / SIZE * 65535)), *colour_of(x, y))
    shading = (b"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 "
               b"/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 %d 0 %d 0 1 0 1 0 1] "
               b"/Length %d >>\nstream\n" % (SIZE, SIZE, len(data)) + data + b"\nendstream")
    content = b"1 1 1 rg 0 0 %d %d re f\n/Sh0 sh\n" % (SIZE, SIZE)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R "
               b"/Resources << /Shading << /Sh0 5 0 R >> >> >>" % (SIZE, SIZE),
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
               shading]
    out, offsets = b"%PDF-1.4\n", []
    for n, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (n + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def painted(triangles, colour_of, scratch):
    pdf = os.path.join(scratch, "mesh.pdf")
    write_pdf(pdf, triangles, colour_of)
    stem = os.path.join(scratch, "mesh")
    subprocess.run(["pdftoppm", "-r", "72", "-singlefile", pdf, stem], check=True)
    return read_ppm(stem + ".ppm")[:, :, 1] < 128  # the meshes are red on white


def centre_rule(polygon):
    ys, xs = np.mgrid[0:SIZE, 0:SIZE]
    px, py = xs + 0.5, ys + 0.5
    inside = np.zeros((SIZE, SIZE), bool)
    for k in range(len(polygon)):
        (x1, y1), (x2, y2) = polygon[k], polygon[(k + 1) % len(polygon)]
        if y1 == y2:
            continue
        inside ^= ((y1 > py) != (y2 > py)) & (px < x1 + (py - y1) * (x2 - x1) / (y2 - y1))
    return inside


def moved_in(polygon, smallest=None):
    """Convex polygon with each edge moved in by 0.5 (|nx| + |ny|)."""
    n = len(polygon)
    twice = sum(polygon[k][0] * polygon[(k + 1) % n][1] - polygon[(k + 1) % n][0] * polygon[k][1]
                for k in range(n))
    turn = 1.0 if twice > 0 else -1.0
    lines = []
    for k in range(n):
        (x1, y1), (x2, y2) = polygon[k], polygon[(k + 1) % n]
        length = math.hypot(x2 - x1, y2 - y1)
        nx, ny = -(y2 - y1) / length * turn, (x2 - x1) / length * turn
        move = 0.5 * (abs(nx) + abs(ny))
        lines.append((nx, ny, nx * x1 + ny * y1 + move))
    out = []
    for k in range(n):
        (ax, ay, ac), (bx, by, bc) = lines[k - 1], lines[k]
        det = ax * by - ay * bx
        out.append(((ac * by - ay * bc) / det, (ax * bc - ac * bx) / det))
    return out


def stick(cx, cy, angle, width, half_length=20.0):
    ux, uy = math.cos(angle), math.sin(angle)
    vx, vy = -uy * width / 2, ux * width / 2
    return [(cx - ux * half_length - vx, cy - uy * half_length - vy),
            (cx + ux * half_length - vx, cy + uy * half_length - vy),
            (cx + ux * half_length + vx, cy + uy * half_length + vy),
            (cx - ux * half_length + vx, cy - uy * half_length + vy)]


def fan(polygon, centre):
    return [(centre, polygon[k], polygon[(k + 1) % len(polygon)]) for k in range(len(polygon))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = np.random.default_rng(args.seed)
    shaded = lambda x, y: (255, int(x * 2) % 50, 0)  # noqa: E731
    flat = lambda x, y: (255, 0, 0)  # noqa: E731
    with tempfile.TemporaryDirectory(prefix="norix-pdf-mesh-") as scratch:
        print("%-44s %8s %10s" % ("shape", "centres", "off"))
        counts = {}
        for _ in range(4):
            cx, cy, r = 32 + rng.random(), 32 + rng.random(), 14 + 8 * rng.random()
            phase = rng.random()
            disc = [(cx + r * math.cos(2 * math.pi * (k + phase) / 36),
                     cy + r * math.sin(2 * math.pi * (k + phase) / 36)) for k in range(36)]
            want = centre_rule(disc)
            for name, shape, colour in (("disc, shaded, as drawn", disc, shaded),
                                        ("disc, shaded, outline moved in", moved_in(disc), shaded),
                                        ("disc, one colour, outline moved in", moved_in(disc), flat)):
                got = painted(fan(shape, (cx, cy)), colour, scratch)
                c = counts.setdefault(name, [0, 0])
                c[0] += int(want.sum())
                c[1] += int((got != want).sum())
        for low, high in ((0.6, 0.9), (0.9, 1.2), (1.2, 1.5), (1.5, 2.0), (2.0, 2.6)):
            name = "sticks %.1f to %.1f px, moved in" % (low, high)
            c = counts.setdefault(name, [0, 0])
            for _ in range(12):
                angle, width = rng.random() * math.pi, low + rng.random() * (high - low)
                cx, cy = 32 + rng.random(), 32 + rng.random()
                want = centre_rule(stick(cx, cy, angle, width))
                across = 0.5 * (abs(math.cos(angle)) + abs(math.sin(angle)))
                # Both sides and both ends move in by the same amount: the
                # normals of sides and ends swap their components.
                shape = stick(cx, cy, angle, max(width - 2 * across, 0.05), 20.0 - across)
                got = painted([(shape[0], shape[1], shape[2]), (shape[0], shape[2], shape[3])],
                              shaded, scratch)
                c[0] += int(want.sum())
                c[1] += int((got != want).sum())
        for name, (centres, off) in counts.items():
            print("%-44s %8d %9.1f %%" % (name, centres, 100.0 * off / max(centres, 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
