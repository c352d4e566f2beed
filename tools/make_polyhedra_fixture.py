#!/usr/bin/python3
"""Writes tests/data/scene/polyhedra_hulls.txt: coordination shells (a centre
and its ligands, Cartesian angstrom, single precision) with the faces of
their convex hull from scipy.spatial.ConvexHull.

Triangular facets of one plane are merged into one face. Per face: the
outward unit normal and the vertex numbers (0 the centre, v the ligand v) in
counter-clockwise order seen from outside. The hull is that of the centre and
the ligands together, so a centre outside its ligands' hull contributes faces
through itself; a centre inside (or on the surface) is no vertex. A flat
shell (all points in one plane) gets one face with every ligand and a volume
of 0; its normal sign is left open.

Format, one record per shell:
  case NAME C            C ligands
  p X Y Z                C + 1 lines, the centre first
  volume V
  faces N
  f NX NY NZ K V1 .. VK  N lines
  end
"""
import itertools
import os

import numpy as np
from scipy.spatial import ConvexHull
from scipy.spatial.transform import Rotation
from fixture_versions import versions_line

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "scene", "polyhedra_hulls.txt")

rng = np.random.default_rng(20240611)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def shell(ligands, centre=(0, 0, 0), rot=None, shift=(0, 0, 0), scale=1.0):
    """Ligands relative to the centre, optionally rotated, then moved."""
    lig = np.asarray(ligands, dtype=np.float64) * scale
    c = np.asarray(centre, dtype=np.float64)
    if rot is not None:
        lig = rot.apply(lig)
    pts = np.vstack([c, c + lig]) + np.asarray(shift, dtype=np.float64)
    return f32(pts)


def plane_basis(n):
    a = np.array([1.0, 0, 0]) if abs(n[0]) < 0.9 else np.array([0, 1.0, 0])
    e1 = np.cross(n, a)
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(n, e1)
    return e1, e2


def ccw(points, idx, n):
    """Vertex numbers idx ordered counter-clockwise seen from +n."""
    e1, e2 = plane_basis(n)
    g = points[idx].mean(axis=0)
    ang = [np.arctan2(np.dot(points[v] - g, e2), np.dot(points[v] - g, e1)) for v in idx]
    return [v for _, v in sorted(zip(ang, idx))]


def s4(points, quad):
    m = np.hstack([points[list(quad)], -np.ones((4, 1))])
    return np.linalg.svd(m, compute_uv=False)[3]


def faces_of(points):
    """Merged hull faces: list of (normal, ccw vertex numbers), and volume."""
    centred = points - points.mean(axis=0)
    sv = np.linalg.svd(centred, compute_uv=False)
    if sv[2] < 1e-5:  # flat shell
        _, _, vt = np.linalg.svd(centred)
        n = vt[2]
        idx = list(range(1, len(points)))
        return [(n, ccw(points, idx, n))], 0.0, True
    hull = ConvexHull(points)
    groups = []  # [normal, offset, set of vertices]
    for simplex, eq in zip(hull.simplices, hull.equations):
        for g in groups:
            if np.all(np.abs(g[0] - eq[:3]) < 1e-4) and abs(g[1] - eq[3]) < 1e-4:
                g[2].update(int(v) for v in simplex)
                break
        else:
            groups.append([eq[:3].copy(), eq[3], set(int(v) for v in simplex)])
    faces = []
    for n, _, verts in groups:
        verts = sorted(verts)
        # The merged faces must be coplanar in the test's sense too.
        for quad in itertools.combinations(verts, 4):
            assert s4(points, quad) < 1e-6, (quad, s4(points, quad))
        faces.append((n / np.linalg.norm(n), ccw(points, verts, n)))
    return faces, hull.volume, False


def general_position(points, face_verts):
    """No four points nearly coplanar unless they share a merged face, and
    no three nearly collinear: the test's thresholds then decide nothing."""
    shared = [set(f) for f in face_verts]
    for tri in itertools.combinations(range(len(points)), 3):
        a, b, c = points[list(tri)]
        if np.linalg.norm(np.cross(b - a, c - a)) < 0.05:
            return False
    for quad in itertools.combinations(range(len(points)), 4):
        if any(set(quad) <= f for f in shared):
            continue
        a, b, c, d = points[list(quad)]
        n = np.cross(b - a, c - a)
        if abs(np.dot(n / np.linalg.norm(n), d - a)) < 0.02:
            return False
    return True


def random_shell(cn, radius=2.0, jitter=0.25):
    while True:
        v = rng.normal(size=(cn, 3))
        v /= np.linalg.norm(v, axis=1)[:, None]
        v *= radius + rng.uniform(-jitter, jitter, size=(cn, 1))
        pts = shell(v, shift=rng.uniform(-6, 6, size=3))
        hull = ConvexHull(pts)
        # The centre strictly inside, far from every face.
        if np.max(hull.equations[:, :3] @ pts[0] + hull.equations[:, 3]) > -0.3:
            continue
        if general_position(pts, []):
            return pts


s2 = np.sqrt(2.0)
s3 = np.sqrt(3.0)
tetra = np.array([[1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]]) / s3
octa = np.array([[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1]])
cube = np.array(list(itertools.product([-1, 1], repeat=3))) / s3
sqpyr = np.array([[1, 0, -0.3], [0, 1, -0.3], [-1, 0, -0.3], [0, -1, -0.3], [0, 0, 1]])
prism = np.array([[np.cos(a), np.sin(a), h] for h in (-0.8, 0.8)
                  for a in (0, 2 * np.pi / 3, 4 * np.pi / 3)])
antiprism = np.array([[np.cos(a + o), np.sin(a + o), h] for h, o in ((-0.6, 0), (0.6, np.pi / 4))
                      for a in np.arange(4) * np.pi / 2])
cubocta = np.unique(np.array([[sx * x, sy * y, sz * z] for x, y, z in
                              {(1, 1, 0), (1, 0, 1), (0, 1, 1)}
                              for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]),
                    axis=0) / s2
phi = (1 + np.sqrt(5)) / 2
icosa = np.array([p for x in (-1, 1) for y in (-phi, phi)
                  for p in ([0, x, y], [x, y, 0], [y, 0, x])]) / np.sqrt(1 + phi * phi)
hexbipy = np.vstack([[[np.cos(a), np.sin(a), 0] for a in np.arange(6) * np.pi / 3],
                     [[0, 0, 1.1], [0, 0, -1.1]]])
pentbipy = np.vstack([[[np.cos(a), np.sin(a), 0] for a in np.arange(5) * 2 * np.pi / 5],
                      [[0, 0, 1.0], [0, 0, -1.0]]])
hexprism = np.array([[np.cos(a), np.sin(a), h] for h in (-0.7, 0.7)
                     for a in np.arange(6) * np.pi / 3])
# Body-centred cubic: 8 neighbours at sqrt(3)/2 a and 6 at a; the hull is a
# rhombic dodecahedron whose faces join both shells.
bcc = np.vstack([np.array(list(itertools.product([-0.5, 0.5], repeat=3))),
                 octa.astype(np.float64)])
dodeca = np.array(list(itertools.product([-1, 1], repeat=3)) +
                  [p for x in (-1, 1) for y in (-1, 1)
                   for p in ([0, x / phi, y * phi], [x / phi, y * phi, 0], [y * phi, 0, x / phi])])
square = np.array([[1, 0, 0], [0, 1, 0], [-1, 0, 0], [0, -1, 0]])
trigonal = np.array([[np.cos(a), np.sin(a), 0] for a in (0.1, 2.2, 4.3)])

R = [Rotation.random(random_state=s) for s in (11, 12, 13, 14, 15, 16, 17)]

cases = [
    # name, points
    ("tetrahedron_SiO4", shell(tetra, centre=(2.31, -1.07, 4.42), scale=1.62)),
    ("tetrahedron_rotated", shell(tetra, rot=R[0], shift=(-3.2, 5.1, 0.7), scale=1.62)),
    ("octahedron", shell(octa, scale=2.0)),
    ("octahedron_rotated", shell(octa, rot=R[1], shift=(4.4, 1.3, -2.2), scale=1.95)),
    ("octahedron_distorted",
     shell(octa * (1 + 0.06 * rng.standard_normal((6, 1))) + 0.05 * rng.standard_normal((6, 3)),
           shift=(1.0, 2.0, 3.0), scale=2.05)),
    ("cube", shell(cube, shift=(0.5, 0.5, 0.5), scale=2.4)),
    ("cube_rotated", shell(cube, rot=R[2], shift=(-1.5, 2.5, 3.5), scale=2.4)),
    ("square_pyramid", shell(sqpyr, shift=(1.2, -0.4, 0.9), scale=2.0)),
    ("square_pyramid_centre_in_base",
     shell(np.array([[1, 0, 0], [0, 1, 0], [-1, 0, 0], [0, -1, 0], [0, 0, 1.1]]),
           shift=(3.0, 3.0, 3.0), scale=2.0)),
    ("square_pyramid_with_base_centre",
     shell(np.array([[0, 0, -0.4], [1, 0, -0.4], [0, 1, -0.4], [-1, 0, -0.4], [0, -1, -0.4],
                     [0, 0, 1.0]]), shift=(0.25, 0.75, -1.5), scale=2.0)),
    ("square_pyramid_folded_base",
     shell(np.array([[1, 0, -0.3], [0, 1, -0.3 + 0.002], [-1, 0, -0.3], [0, -1, -0.3 + 0.002],
                     [0, 0, 1]]), scale=2.0)),
    ("trigonal_prism", shell(prism, shift=(2.0, -1.0, 0.0), scale=2.1)),
    ("trigonal_prism_rotated", shell(prism, rot=R[3], shift=(-2.0, 1.0, 4.0), scale=2.1)),
    ("square_antiprism", shell(antiprism, rot=R[4], shift=(0.3, 0.2, 0.1), scale=2.4)),
    ("cuboctahedron", shell(cubocta, scale=2.7)),
    ("icosahedron", shell(icosa, rot=R[5], shift=(1.5, 1.5, 1.5), scale=2.6)),
    ("hexagonal_bipyramid", shell(hexbipy, shift=(0.0, 0.0, 2.0), scale=2.3)),
    ("pentagonal_bipyramid", shell(pentbipy, rot=R[6], shift=(3.3, -2.2, 1.1), scale=2.2)),
    ("body_centred_cubic_cn14", shell(bcc, rot=R[1], shift=(2.0, 2.0, -2.0), scale=3.3)),
    ("pentagonal_dodecahedron_cn20", shell(dodeca, rot=R[2], shift=(-4.0, 0.0, 1.0), scale=1.6)),
    ("hexagonal_prism", shell(hexprism, shift=(-0.6, 0.4, 0.2), scale=2.8)),
    ("trigonal_pyramid_centre_outside",
     shell(np.array([[1, 0, -0.6], [-0.5, 0.866, -0.6], [-0.5, -0.866, -0.6]]),
           shift=(1.0, 1.0, 1.0), scale=1.8)),
    ("square_planar", shell(square, shift=(1.0, 2.0, 3.0), scale=2.0)),
    ("square_planar_rotated", shell(square, rot=R[0], shift=(-1.0, 0.5, 2.5), scale=2.0)),
    ("trigonal_planar", shell(trigonal, shift=(0.7, 0.7, 0.7), scale=1.3)),
    ("random_cn7", random_shell(7)),
    ("random_cn9", random_shell(9)),
    ("random_cn10", random_shell(10, radius=2.4)),
    ("random_cn12", random_shell(12, radius=2.8, jitter=0.2)),
]

os.makedirs(os.path.dirname(OUT), exist_ok=True)
with open(OUT, "w") as out:
    out.write("# Written by tools/make_polyhedra_fixture.py (scipy.spatial.ConvexHull).\n")
    out.write(versions_line("scipy") + "\n")
    for name, pts in cases:
        faces, volume, flat = faces_of(pts)
        out.write("case %s %d\n" % (name, len(pts) - 1))
        for p in pts:
            out.write("p %.9g %.9g %.9g\n" % tuple(np.float32(p)))
        out.write("volume %.10g\n" % volume)
        out.write("faces %d\n" % len(faces))
        for n, verts in faces:
            out.write("f %.9f %.9f %.9f %d %s\n" % (n[0], n[1], n[2], len(verts),
                                                     " ".join(str(v) for v in verts)))
        out.write("end\n")
        print("%-34s CN %2d faces %2d volume %.4f%s" % (name, len(pts) - 1, len(faces), volume,
                                                         " (flat)" if flat else ""))
