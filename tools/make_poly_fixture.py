#!/usr/bin/python3
"""Writes the polyhedron fixtures of the model tests:

tests/data/model/poly_electrons.txt
  A phase with coordination polyhedra (convex hulls of distorted ligand
  shells, made with scipy.spatial.ConvexHull), a grid of values given by a
  formula, and the per-site sums that the electron count inside the
  polyhedra must give. Whether a grid point lies inside a polyhedron is
  decided independently with scipy.spatial.Delaunay.find_simplex; grid points
  within 1e-3 angstrom of a polyhedron's surface are avoided so that both tests
  agree.

tests/data/model/face_areas.txt
  Convex polygons in space (corners in order) with their areas from the 2-D
  scipy.spatial.ConvexHull of the corners in the polygon's plane.
"""
import math
import os

import numpy as np
from scipy.spatial import ConvexHull, Delaunay
from fixture_versions import versions_line

HERE = os.path.dirname(os.path.abspath(__file__))
OUTDIR = os.path.join(HERE, "..", "tests", "data", "model")

rng = np.random.default_rng(7)


def orth(a, b, c, al, be, ga):
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    ca, cb, cg, sg = math.cos(al), math.cos(be), math.cos(ga), math.sin(ga)
    v = math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb],
                     [0, b * sg, c * (ca - cb * cg) / sg],
                     [0, 0, c * v / sg]])


def density(fx, fy, fz):
    # The same formula is evaluated by the test; stored as float.
    return np.float32(math.cos(2 * math.pi * fx) + 0.7 * math.sin(2 * math.pi * (fy + 2 * fz)) + 0.4)


cell = (6.0, 7.0, 8.0, 90.0, 100.0, 90.0)
O = orth(*cell)
shift = np.array([0.3, -0.2, 0.1])  # origin of the drawing frame
n = (16, 18, 20)

# Sites: label, multiplicity, flags (0x10: forms polyhedra).
sites = [("Ti1", 4, 0x10 | 0x201), ("Si1", 2, 0x10 | 0x201), ("O1", 8, 0x201),
         ("Fe1", 4, 0x10 | 0x201)]

octa = np.array([[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1]], float)
tetra = np.array([[1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]], float) / math.sqrt(3)

# (site, fractional centre, shell, radius): two Ti polyhedra, one Si
# polyhedron overlapping the first Ti one, one Fe polyhedron.
centres = [(0, (0.30, 0.35, 0.40), octa, 2.0), (0, (0.75, 0.70, 0.20), octa, 1.9),
           (1, (0.52, 0.42, 0.47), tetra, 1.7), (3, (0.20, 0.80, 0.75), octa, 2.1)]


def build():
    atoms, polys = [], []
    for site, frac, shell, r in centres:
        c = O @ np.array(frac) + shift
        ci = len(atoms)
        atoms.append((site, c))
        pts = c + r * (shell + rng.uniform(-0.12, 0.12, shell.shape))
        first = len(atoms)
        for p in pts:
            atoms.append((2, p))  # ligands belong to the O site
        hull = ConvexHull(pts)
        faces = []
        for simplex, eq in zip(hull.simplices, hull.equations):
            scale = rng.uniform(0.5, 3.0)  # normals need not be unit
            faces.append((eq[:3] * scale, [first + int(k) for k in simplex]))
        polys.append((ci, faces, pts, hull))
    return atoms, polys


for attempt in range(100):
    atoms, polys = build()
    ok = True
    for x in range(n[0]):
        for y in range(n[1]):
            for z in range(n[2]):
                p = O @ np.array([x / n[0], y / n[1], z / n[2]]) + shift
                for _, _, _, hull in polys:
                    # Inside exactly when the largest signed distance to a
                    # face plane is not positive.
                    d = hull.equations[:, :3] @ p + hull.equations[:, 3]
                    if abs(np.max(d)) < 1e-3:
                        ok = False
    if ok:
        break
else:
    raise SystemExit("no arrangement without grid points on faces")

pos = np.zeros(len(sites))
neg = np.zeros(len(sites))
delaunays = [Delaunay(pts) for _, _, pts, _ in polys]
for x in range(n[0]):
    for y in range(n[1]):
        for z in range(n[2]):
            f = (x / n[0], y / n[1], z / n[2])
            p = O @ np.array(f) + shift
            inside = [k for k, d in enumerate(delaunays) if d.find_simplex(p) >= 0]
            if not inside:
                continue
            marked = sorted({atoms[polys[k][0]][0] for k in inside})
            s = sum(sites[atoms[polys[k][0]][0]][1] for k in inside)
            v = float(density(*f))
            for l in marked:
                share = v * sites[l][1] / s
                if v > 0:
                    pos[l] += share
                else:
                    neg[l] += share

e = np.linalg.det(O) / (n[0] * n[1] * n[2])

with open(os.path.join(OUTDIR, "poly_electrons.txt"), "w") as fp:
    fp.write("# Electron count inside polyhedra; reference from scipy "
             "(tools/make_poly_fixture.py)\n")
    fp.write(versions_line("numpy", "scipy") + "\n")
    fp.write("c2o %s\n" % " ".join("%.17g" % v for v in O.flatten()))
    fp.write("shift %s\n" % " ".join("%.17g" % v for v in shift))
    fp.write("grid %d %d %d\n" % n)
    fp.write("sites %d\n" % len(sites))
    for label, mult, flags in sites:
        fp.write("%s %d %d\n" % (label, mult, flags))
    fp.write("atoms %d\n" % len(atoms))
    for site, p in atoms:
        fp.write("%d %.9g %.9g %.9g\n" % (site, p[0], p[1], p[2]))
    fp.write("polyhedra %d\n" % len(polys))
    for ci, faces, _, _ in polys:
        fp.write("%d %d\n" % (ci, len(faces)))
        for normal, verts in faces:
            fp.write("%.9g %.9g %.9g %d %d %d\n" % (normal[0], normal[1], normal[2], *verts))
    fp.write("expect\n")
    for l, (label, mult, flags) in enumerate(sites):
        tp, tn = pos[l] / mult, neg[l] / mult
        fp.write("%s %.12g %.12g %.12g\n" % (label, (tp + tn) * e, tp * e, tn * e))

# Face areas.
with open(os.path.join(OUTDIR, "face_areas.txt"), "w") as fp:
    fp.write("# corner count, corners (x y z ...), area from scipy ConvexHull "
             "(tools/make_poly_fixture.py)\n")
    fp.write(versions_line("numpy", "scipy") + "\n")
    for k in range(8):
        m = 3 + k
        ang = np.sort(rng.uniform(0, 2 * math.pi, m))
        rad = rng.uniform(0.5, 3.0, m) if k % 2 else np.full(m, 2.0)
        # Keep the polygon convex: corners on an ellipse.
        ax, ay = rng.uniform(0.5, 3.0, 2)
        pts2 = np.column_stack([ax * np.cos(ang), ay * np.sin(ang)])
        area = ConvexHull(pts2).volume
        # Into a random plane in space.
        q, _ = np.linalg.qr(rng.normal(size=(3, 3)))
        origin = rng.uniform(-5, 5, 3)
        pts3 = origin + pts2[:, :1] * q[:, 0] + pts2[:, 1:] * q[:, 1]
        fp.write("%d %s %.12g\n" % (m, " ".join("%.9g" % v for v in pts3.flatten()), area))
print("wrote fixtures; attempt", attempt)
print("points inside:", [sum(1 for x in range(n[0]) for y in range(n[1]) for z in range(n[2]) if d.find_simplex(O @ np.array([x / n[0], y / n[1], z / n[2]]) + shift) >= 0) for d in delaunays])
print("points shared by two polyhedra:",
      sum(1 for x in range(n[0]) for y in range(n[1]) for z in range(n[2])
          if sum(d.find_simplex(O @ np.array([x / n[0], y / n[1], z / n[2]]) + shift) >= 0
                 for d in delaunays) > 1))
