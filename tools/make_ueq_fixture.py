#!/usr/bin/python3
"""Writes tests/data/model/ueq_cctbx.txt: equivalent isotropic displacement
parameters computed by cctbx's adptbx for a set of cells and anisotropic U
values, with the cell matrices cctbx uses, so that the C++ Ueq code can be
checked against an independent implementation.

Each data line holds, blank-separated:
  a b c alpha beta gamma            lattice parameters (angstrom, degrees)
  U11 U22 U33 U12 U13 U23           U_cif (angstrom^2)
  b11 b22 b33 b12 b13 b23           the same as beta (dimensionless)
  Ueq                               u_iso of the tensor (angstrom^2)
  O00 O01 O02 O10 ... O22           orthogonalisation matrix, row by row
  F00 F01 F02 F10 ... F22           fractionalisation matrix, row by row
"""
import os
import random

from cctbx import adptbx, uctbx
from fixture_versions import versions_line

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "model", "ueq_cctbx.txt")

cells = [
    (5.0, 5.0, 5.0, 90, 90, 90),
    (4.0, 4.0, 6.5, 90, 90, 120),
    (5.43, 7.21, 9.87, 90, 103.4, 90),
    (6.1, 7.3, 8.2, 78.5, 85.2, 101.7),
    (12.3, 4.1, 9.6, 90, 90, 90),
    (7.5, 7.5, 7.5, 63.0, 63.0, 63.0),
]

random.seed(20131101)
lines = []
for cell in cells:
    uc = uctbx.unit_cell(cell)
    for _ in range(3):
        # A positive-definite Cartesian tensor: eigenvalues 0.005 .. 0.05
        # in a random orientation, then expressed as U_cif.
        while True:
            u_cif = (random.uniform(0.005, 0.05), random.uniform(0.005, 0.05),
                     random.uniform(0.005, 0.05), random.uniform(-0.01, 0.01),
                     random.uniform(-0.01, 0.01), random.uniform(-0.01, 0.01))
            u_star = adptbx.u_cif_as_u_star(uc, u_cif)
            if adptbx.is_positive_definite(adptbx.u_star_as_u_cart(uc, u_star)):
                break
        beta = adptbx.u_star_as_beta(u_star)
        ueq = adptbx.u_star_as_u_iso(uc, u_star)
        o = uc.orthogonalization_matrix()
        f = uc.fractionalization_matrix()
        vals = list(cell) + list(u_cif) + list(beta) + [ueq] + list(o) + list(f)
        lines.append(" ".join("%.17g" % v for v in vals))

with open(OUT, "w") as fp:
    fp.write("# Ueq from cctbx adptbx (tools/make_ueq_fixture.py)\n")
    fp.write(versions_line("cctbx") + "\n")
    fp.write("# cell(6) U_cif(6) beta(6) Ueq orthogonalisation(9, row-major) "
             "fractionalisation(9, row-major)\n")
    for line in lines:
        fp.write(line + "\n")
print("wrote", OUT, len(lines), "rows")
