#!/usr/bin/python3
"""Writes tests/data/scene/best_planes.txt: least-squares planes through
selected atoms, from numpy's singular value decomposition.

The atoms are given in phase order; the program collects them last first,
as rows (x, y, z, -1) of single-precision positions. For two atoms a third
row t * n is added, n the current normal and t the mean of the two heights
n . x / |n|^2. The plane (a, b, c, d) is the right singular vector of the
smallest singular value (row 3 of V^T, unit 4-vector, sign as LAPACK gives).

Format, one record per case:
  case NAME N
  normal a b c             the plane's normal on entry
  p x y z                  N lines, atom order
  s s0 .. sk               singular values, descending
  plane a b c d
  result R                 3, 2 or N as the program returns
  end
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "scene", "best_planes.txt")
rng = np.random.default_rng(7)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def case(f, name, pts, normal):
    pts = f32(pts)
    normal = np.asarray(normal, dtype=float)
    rows = [np.append(p, -1.0) for p in pts[::-1]]
    added = False
    if len(pts) == 2:
        nn = normal @ normal
        t = 0.5 * (normal @ rows[0][:3] + normal @ rows[1][:3]) / nn
        rows.append(np.append(t * normal, -1.0))
        added = True
    a = np.array(rows)
    u, s, vt = np.linalg.svd(a, full_matrices=True)
    plane = vt[3]
    result = 2 if added or s[2] < 1e-6 else len(pts)
    f.write("case %s %d\n" % (name, len(pts)))
    f.write("normal %.12g %.12g %.12g\n" % tuple(normal))
    for p in pts:
        f.write("p %.9g %.9g %.9g\n" % tuple(p))
    f.write("s %s\n" % " ".join("%.12e" % x for x in s))
    f.write("plane %.12e %.12e %.12e %.12e\n" % tuple(plane))
    f.write("result %d\n" % result)
    f.write("end\n")


def main():
    with open(OUT, "w") as f:
        case(f, "triangle", [[1.0, 0.2, 0.3], [0.1, 2.0, 0.5], [0.4, 0.3, 3.0]], [0, 0, 1])
        # Four points of the plane x + 2y - z = 1.5, so its fit is exact.
        quad = [[x, y, x + 2 * y - 1.5] for x, y in [(0, 0), (2, 0.5), (1, 3), (-1, 2)]]
        case(f, "coplanar_four", quad, [0, 0, 1])
        noisy = rng.normal(size=(7, 3)) * [3.0, 2.0, 0.2] + [1.0, -2.0, 4.0]
        case(f, "noisy_seven", noisy, [0, 0, 1])
        case(f, "collinear_three", [[0, 0, 0], [1, 1, 1], [2.5, 2.5, 2.5]], [0, 0, 1])
        case(f, "two_atoms", [[0, 0, 1], [1, 2, 3]], [0, 0, 2])


if __name__ == "__main__":
    main()
