#!/usr/bin/python3
"""Writes tests/data/scene/crystal_shapes.txt: crystal shapes cut out by
crystal forms, from scipy.spatial.HalfspaceIntersection.

Each form {hkl} at central distance d (angstrom) is expanded over the point
group (Miller indices transform as W^T h) to its distinct planes; a plane is
n . x <= d with n the unit Cartesian normal o2c^T h / |o2c^T h|, the
Cartesian frame having a along x and b in the xy plane. Cell parameters are
rounded to single precision, as the program stores them.

Format, one record per case:
  case NAME
  cell a b c alpha beta gamma
  group NUMBER             space-group number whose point group expands forms
  forms K
  form h k l d             K lines, every form expanded over the point group
  faces F                  the distinct planes, forms in order
  face h k l nx ny nz d V AREA
  v x y z                  V corners of that face (any order); V = 0 when the
                           plane does not touch the shape
  end
"""
import itertools
import os

import numpy as np
from scipy.spatial import ConvexHull, HalfspaceIntersection

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "scene", "crystal_shapes.txt")


def close_group(gens):
    ops = [np.eye(3, dtype=int)]
    changed = True
    while changed:
        changed = False
        for g in gens:
            for o in list(ops):
                p = g @ o
                if not any((p == q).all() for q in ops):
                    ops.append(p)
                    changed = True
    return ops


def cubic_ops():
    ops = []
    for perm in itertools.permutations(range(3)):
        for signs in itertools.product((1, -1), repeat=3):
            m = np.zeros((3, 3), dtype=int)
            for r, c in enumerate(perm):
                m[r, c] = signs[r]
            ops.append(m)
    return ops


def hex_ops():
    six = np.array([[1, -1, 0], [1, 0, 0], [0, 0, 1]])
    mirror = np.array([[0, 1, 0], [1, 0, 0], [0, 0, 1]])
    return close_group([six, mirror, -np.eye(3, dtype=int)])


GROUPS = {221: cubic_ops(), 191: hex_ops(), 2: [np.eye(3, dtype=int), -np.eye(3, dtype=int)]}


def c2o(p):
    a, b, c, al, be, ga = [float(np.float32(x)) for x in p]
    ca, cb, cg = np.cos(np.radians([al, be, ga]))
    sg = np.sin(np.radians(ga))
    v = np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, c * v / sg]])


def planes(cell, group, forms):
    o2c = np.linalg.inv(c2o(cell))
    out = []
    for h, k, l, d in forms:
        hkl = np.array([h, k, l], dtype=float)
        for w in GROUPS[group]:
            t = w.T @ hkl
            if any(np.allclose(t, q[0]) for q in out):
                continue
            n = o2c.T @ t
            out.append((t, n / np.linalg.norm(n), float(np.float32(d))))
    return out


def polygon_area(pts, n):
    c = pts.mean(axis=0)
    e1 = pts[0] - c
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(n, e1)
    xy = np.array([[(p - c) @ e1, (p - c) @ e2] for p in pts])
    return ConvexHull(xy).volume


def write_case(f, name, cell, group, forms):
    pl = planes(cell, group, forms)
    hs = np.array([np.concatenate([n, [-d]]) for _, n, d in pl])
    hi = HalfspaceIntersection(hs, np.zeros(3))
    verts = []
    for v in hi.intersections:
        if not any(np.linalg.norm(v - q) < 1e-7 for q in verts):
            verts.append(v)
    verts = np.array(verts)
    f.write("case %s\n" % name)
    f.write("cell %s\n" % " ".join("%.6f" % x for x in cell))
    f.write("group %d\n" % group)
    f.write("forms %d\n" % len(forms))
    for h, k, l, d in forms:
        f.write("form %d %d %d %.6f\n" % (h, k, l, d))
    f.write("faces %d\n" % len(pl))
    for t, n, d in pl:
        on = verts[np.abs(verts @ n - d) < 1e-7]
        area = polygon_area(on, n) if len(on) >= 3 else 0.0
        if len(on) < 3:
            on = on[:0]
        f.write("face %d %d %d %.12f %.12f %.12f %.9f %d %.9f\n"
                % (t[0], t[1], t[2], n[0], n[1], n[2], d, len(on), area))
        for v in on:
            f.write("v %.9f %.9f %.9f\n" % tuple(v))
    f.write("end\n")


def main():
    with open(OUT, "w") as f:
        write_case(f, "cube", (4, 4, 4, 90, 90, 90), 221, [(1, 0, 0, 1.0)])
        write_case(f, "octahedron", (4, 4, 4, 90, 90, 90), 221, [(1, 1, 1, 1.0)])
        write_case(f, "cube_octahedron", (4, 4, 4, 90, 90, 90), 221,
                   [(1, 0, 0, 1.0), (1, 1, 1, 1.5)])
        write_case(f, "hexagonal_prism", (3, 3, 5, 90, 90, 120), 191,
                   [(1, 0, 0, 2.0), (0, 0, 1, 3.0)])
        write_case(f, "triclinic", (5, 6, 7, 80, 95, 105), 2,
                   [(1, 0, 0, 1.0), (0, 1, 0, 1.2), (0, 0, 1, 1.5), (1, 1, 1, 1.3),
                    (1, -1, 1, 40.0)])


if __name__ == "__main__":
    main()
