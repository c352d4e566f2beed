#!/usr/bin/python3
# Reference numbers for a distorted octahedron (cubic cell, a = 10 A): the
# polyhedral volume, quadratic elongation, bond-angle variance, distortion
# index and effective coordination number, computed with numpy in double
# precision. Writes tests/data/scene/poly_distorted_octahedron.txt.
import numpy as np

a = 10.0
centre = np.array([0.5, 0.5, 0.5])
# +x, -x, +y, -y, +z, -z ligands, each pushed off its axis a little.
ligands = np.array([
    [0.71, 0.51, 0.50],
    [0.31, 0.50, 0.49],
    [0.50, 0.72, 0.52],
    [0.49, 0.30, 0.50],
    [0.51, 0.50, 0.69],
    [0.50, 0.48, 0.30],
])
c = centre * a
x = ligands * a
# Faces: one ligand from each axis pair.
faces = [(i, j, k) for i in (0, 1) for j in (2, 3) for k in (4, 5)]

vol = sum(abs(np.linalg.det(np.array([x[i] - c, x[j] - c, x[k] - c]))) / 6 for i, j, k in faces)
d = np.linalg.norm(x - c, axis=1)
lav = d.mean()
dist_index = np.mean(np.abs(d - lav) / lav)
e = (3 * vol / np.sqrt(2)) ** (1 / 3)
r0sq = 0.5 * e * e
elong = np.mean(d ** 2 / r0sq)
# Each of the 12 edges once.
edges = set()
for f in faces:
    for m in range(3):
        edges.add(tuple(sorted((f[m], f[(m + 1) % 3]))))
angles = []
for i, j in edges:
    u, v = x[i] - c, x[j] - c
    angles.append(np.degrees(np.arccos(u @ v / np.linalg.norm(u) / np.linalg.norm(v))))
var = np.sum((np.array(angles) - 90.0) ** 2) / (len(edges) - 1)
lmin = d.min()
w0 = np.exp(1 - (d / lmin) ** 6)
lw = np.sum(d * w0) / np.sum(w0)
econ = np.sum(np.exp(1 - (d / lw) ** 6))

with open("tests/data/scene/poly_distorted_octahedron.txt", "w") as out:
    out.write("# centre x y z, then six ligands x y z (fractional, a = 10)\n")
    out.write("%.2f %.2f %.2f\n" % tuple(centre))
    for l in ligands:
        out.write("%.2f %.2f %.2f\n" % tuple(l))
    out.write("# volume elongation variance distortion econ\n")
    out.write("%.10f %.10f %.10f %.10f %.10f\n" % (vol, elong, var, dist_index, econ))
