#!/usr/bin/python3
"""Writes tests/data/render/ellipsoids.txt: displacement ellipsoids of atoms
made by symmetry operators, from cctbx's adptbx and numpy's symmetric
eigen-solver, and the radii of the three-dimensional normal distribution
from scipy, so that the drawing code's ellipsoid matrices and probability
radii can be checked against independent implementations.

Each "ellipsoid" line holds, blank-separated:
  a b c alpha beta gamma       lattice parameters (angstrom, degrees)
  kind                         0: the six values are U_cif, 1: beta
  v11 v22 v33 v12 v13 v23      the six displacement values
  R00 R01 ... R22              rotation part of the operator (fractional), row by row
  l0 l1 l2                     eigenvalues of the Cartesian U of the image (ascending)
  e00 e10 e20 e01 ... e22      the unit eigenvectors, column k for l_k, in column order
The "radius" line holds r[1] .. r[99]: P(chi_3 <= r[p]) = p / 100.

Versions: written with cctbx from Debian 12 (python3-cctbx), numpy 1.24 and
scipy 1.10.
"""
import os

import numpy as np
import scipy.stats
from cctbx import adptbx, uctbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "render", "ellipsoids.txt")

cases = [
    # cell, kind, values, operator rotation (fractional, row-major)
    ((5.0, 5.0, 5.0, 90, 90, 90), 0, (0.010, 0.020, 0.030, 0.0, 0.0, 0.0),
     ((1, 0, 0), (0, 1, 0), (0, 0, 1))),
    ((5.43, 7.21, 9.87, 90, 103.4, 90), 0, (0.012, 0.018, 0.025, 0.0, 0.004, 0.0),
     ((-1, 0, 0), (0, 1, 0), (0, 0, -1))),
    ((6.1, 7.3, 8.2, 78.5, 85.2, 101.7), 0, (0.021, 0.015, 0.032, 0.003, -0.002, 0.005),
     ((-1, 0, 0), (0, -1, 0), (0, 0, -1))),
    ((4.0, 4.0, 6.5, 90, 90, 120), 0, (0.015, 0.015, 0.022, 0.0075, 0.0, 0.0),
     ((0, -1, 0), (1, -1, 0), (0, 0, 1))),
    ((4.0, 4.0, 6.5, 90, 90, 120), 1, (0.004, 0.005, 0.002, 0.001, 0.0003, -0.0002),
     ((-1, 1, 0), (-1, 0, 0), (0, 0, 1))),
]

with open(OUT, "w") as f:
    f.write("# written by tools/make_ellipsoid_fixture.py (cctbx adptbx, numpy eigh, scipy chi)\n")
    for cell, kind, values, rot in cases:
        uc = uctbx.unit_cell(cell)
        if kind == 0:
            u_star = adptbx.u_cif_as_u_star(uc, values)
        else:
            u_star = adptbx.beta_as_u_star(values)
        R = np.array(rot, dtype=float)
        # u* of the image: R u* R^T (u* is contravariant, like x).
        U = np.array([[u_star[0], u_star[3], u_star[4]],
                      [u_star[3], u_star[1], u_star[5]],
                      [u_star[4], u_star[5], u_star[2]]])
        Ui = R @ U @ R.T
        img = (Ui[0, 0], Ui[1, 1], Ui[2, 2], Ui[0, 1], Ui[0, 2], Ui[1, 2])
        u_cart = adptbx.u_star_as_u_cart(uc, img)
        C = np.array([[u_cart[0], u_cart[3], u_cart[4]],
                      [u_cart[3], u_cart[1], u_cart[5]],
                      [u_cart[4], u_cart[5], u_cart[2]]])
        w, v = np.linalg.eigh(C)
        row = list(cell) + [kind] + list(values) + list(R.flatten()) + list(w) + list(v.T.flatten())
        f.write("ellipsoid " + " ".join("%.12g" % x for x in row) + "\n")
    radii = [scipy.stats.chi.ppf(p / 100.0, 3) for p in range(1, 100)]
    f.write("radius " + " ".join("%.10f" % r for r in radii) + "\n")
print("wrote", OUT)
