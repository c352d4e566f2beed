#!/usr/bin/python3
"""Writes tests/data/gui/adp_kinds_cctbx.txt: displacement parameters of a
few sites in a triclinic and a monoclinic cell as U_cif, as beta
(2 pi^2 u_star, from cctbx adptbx.u_cif_as_u_star) and the isotropic U with
its B (adptbx.u_as_b), for the tests of the displacement-kind choices of the
structure editor.

Lines (blank-separated):
  cell a b c alpha beta gamma        starts a case
  site U11 U22 U33 U12 U13 U23 beta11 beta22 beta33 beta12 beta13 beta23 Uiso B
The lattice parameters and U values are rounded to float32 first.

Run from anywhere: /usr/bin/python3 tools/make_adp_kind_fixture.py
"""

import math
import os

import numpy
from cctbx import adptbx, uctbx
from fixture_versions import versions_line

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "gui", "adp_kinds_cctbx.txt")

CASES = [
    ((5.125, 6.25, 7.5, 81.5, 97.25, 104.75),
     [(0.0125, 0.015625, 0.009765625, 0.001953125, -0.0009765625, 0.00048828125, 0.0125),
      (0.03125, 0.021484375, 0.0185546875, -0.00390625, 0.0029296875, 0.0, 0.0234375)]),
    ((9.5, 4.75, 11.25, 90.0, 110.5, 90.0),
     [(0.0078125, 0.01171875, 0.013671875, 0.0, 0.0025390625, 0.0, 0.0107421875)]),
]


def f32(x):
    return float(numpy.float32(x))


def main():
    lines = [versions_line("cctbx", "numpy")]
    for params, sites in CASES:
        params = tuple(f32(p) for p in params)
        cell = uctbx.unit_cell(params)
        lines.append("cell " + " ".join("%.9g" % p for p in params))
        for s in sites:
            u_cif = tuple(f32(v) for v in s[:6])
            u_star = adptbx.u_cif_as_u_star(cell, u_cif)
            beta = [2.0 * math.pi ** 2 * v for v in u_star]
            uiso = f32(s[6])
            b = adptbx.u_as_b(uiso)
            lines.append("site " + " ".join("%.9g" % v for v in u_cif) + " " +
                         " ".join("%.9g" % v for v in beta) + " %.9g %.9g" % (uiso, b))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
