#!/usr/bin/python3
"""Reference distances, angles, torsions and plane angles from numpy for the
geometry measurements. Writes tests/data/scene/geometry_reference.txt.

Each line: kind n x0 y0 z0 ... value, with kind "G" (points, n = 2, 3, 4)
or "P" (two face normals, n = 2). Torsions are unsigned (0 cis, 180 trans).
"""
import os
import numpy as np
from fixture_versions import versions_line

rng = np.random.default_rng(20261216)


def angle(u, v):
    c = np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))
    return np.degrees(np.arccos(np.clip(c, -1.0, 1.0)))


def value(p):
    if len(p) == 2:
        return np.linalg.norm(p[0] - p[1])
    if len(p) == 3:
        return angle(p[0] - p[1], p[2] - p[1])
    a = np.cross(p[0] - p[1], p[2] - p[1])
    b = np.cross(p[1] - p[2], p[3] - p[2])
    return angle(a, b)


rows = []
for n in (2, 3, 4):
    for _ in range(6):
        p = rng.uniform(-5.0, 5.0, size=(n, 3))
        rows.append(("G", p, value(p)))
for _ in range(4):
    u = rng.normal(size=(2, 3))
    u /= np.linalg.norm(u, axis=1)[:, None]
    rows.append(("P", u, angle(u[0], u[1])))

out = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "scene",
                   "geometry_reference.txt")
with open(out, "w") as f:
    f.write("# kind n coordinates... value (numpy)\n")
    f.write(versions_line("numpy") + "\n")
    for kind, p, v in rows:
        f.write("%s %d %s %.15g\n" % (kind, len(p), " ".join("%.15g" % x for x in p.ravel()), v))
