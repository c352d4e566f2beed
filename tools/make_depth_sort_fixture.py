#!/usr/bin/python3
"""Writes tests/data/scene/depth_sort.txt: a random isosurface (vertices and
triangles), polyhedron centres, crystal-shape face planes and a view matrix,
with the back-to-front orders computed by numpy (argsort of the depth keys,
in single precision like the library for the isosurface keys).

Keys are drawn so that no two are equal, so the order is unique.
"""
import os
import numpy as np
from fixture_versions import versions_line

rng = np.random.default_rng(20261216)


def rotation(axis, angle):
    axis = np.asarray(axis, float)
    axis /= np.linalg.norm(axis)
    x, y, z = axis
    c, s = np.cos(angle), np.sin(angle)
    C = 1 - c
    return np.array([[c + x * x * C, x * y * C - z * s, x * z * C + y * s],
                     [y * x * C + z * s, c + y * y * C, y * z * C - x * s],
                     [z * x * C - y * s, z * y * C + x * s, c + z * z * C]])


M = np.eye(4)
M[:3, :3] = rotation([0.3, -0.8, 0.5], 0.9)
M[:3, 3] = [0.4, -1.5, -7.25]

nv, nt, npoly, nface = 60, 150, 9, 12
verts = rng.uniform(-5, 5, (nv, 3)).astype(np.float32)
tris = rng.integers(0, nv, (nt, 3))
w = M[2, :3].astype(np.float32)
zv = (w[0] * verts[:, 0] + w[1] * verts[:, 1] + w[2] * verts[:, 2]).astype(np.float32)
keys = (zv[tris[:, 0]] + zv[tris[:, 1]] + zv[tris[:, 2]]).astype(np.float32)
assert len(np.unique(keys)) == nt
tri_order = np.argsort(keys, kind="stable")

centres = rng.uniform(-6, 6, (npoly, 3)).astype(np.float32)
pdepth = centres.astype(float) @ M[2, :3] + M[2, 3]
poly_order = np.argsort(pdepth, kind="stable")

normals = rng.normal(size=(nface, 3))
normals /= np.linalg.norm(normals, axis=1)[:, None]
dists = rng.uniform(0.5, 3.0, nface)
fdepth = (normals @ M[2, :3] + M[2, 3]) * dists
face_order = np.argsort(fdepth, kind="stable")

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "scene",
                   "depth_sort.txt")
with open(out, "w") as f:
    f.write("# made by tools/make_depth_sort_fixture.py (numpy argsort of depth keys)\n")
    f.write(versions_line("numpy") + "\n")
    f.write("view " + " ".join("%.17g" % v for v in M.flatten()) + "\n")
    f.write("vertices %d\n" % nv)
    for v in verts:
        f.write(" ".join("%.9g" % x for x in v) + "\n")
    f.write("triangles %d\n" % nt)
    for t in tris:
        f.write("%d %d %d\n" % tuple(t))
    f.write("triangle_order " + " ".join(str(i) for i in tri_order) + "\n")
    f.write("centres %d\n" % npoly)
    for c in centres:
        f.write(" ".join("%.9g" % x for x in c) + "\n")
    f.write("polyhedron_order " + " ".join(str(i) for i in poly_order) + "\n")
    f.write("faces %d\n" % nface)
    for n, d in zip(normals, dists):
        f.write(" ".join("%.17g" % x for x in n) + " %.17g\n" % d)
    f.write("face_order " + " ".join(str(i) for i in face_order) + "\n")
