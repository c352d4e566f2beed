#!/usr/bin/python3
"""Writes tests/data/model/unitcell_refs.txt: for a few cells, the factors
between anisotropic displacement parameters U_ij (the CIF form) and beta_ij,
as cctbx.adptbx.u_cif_as_beta computes them (beta_ij = 2 pi^2 a_i* a_j* U_ij),
in the order 11, 22, 33, 12, 13, 23.

Line format (tests/support/Fixture.h): name rows cols values, column-major.
Run with /usr/bin/python3 (Debian python3-cctbx, python3-numpy).
"""
import os

import numpy as np
from cctbx import adptbx, uctbx
from fixture_versions import versions_line

CELLS = [
    ("cubic", (5.64, 5.64, 5.64, 90, 90, 90)),
    ("hexagonal", (4, 4, 5, 90, 90, 120)),
    ("monoclinic", (5.43, 7.12, 6.08, 90, 103.4, 90)),
    ("triclinic", (5.1, 6.3, 7.7, 81.2, 97.5, 110.3)),
    ("rhombohedral", (5.02, 5.02, 5.02, 55.3, 55.3, 55.3)),
]

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "tests", "data", "model", "unitcell_refs.txt")

with open(out, "w") as f:
    f.write("# made by tools/make_unitcell_fixtures.py with cctbx.adptbx\n")
    f.write(versions_line("cctbx") + "\n")
    f.write("# beta.<cell>.params: a b c alpha beta gamma as float32\n")
    f.write("# beta.<cell>.coef: beta_ij / U_ij for 11 22 33 12 13 23\n")
    for name, params in CELLS:
        # The program keeps cell parameters as floats: give cctbx the same
        # rounded values.
        p = tuple(float(np.float32(v)) for v in params)
        uc = uctbx.unit_cell(p)
        coef = []
        for k in range(6):
            u = [0.0] * 6
            u[k] = 1.0
            coef.append(adptbx.u_cif_as_beta(uc, u)[k])
        f.write("beta.%s.params 6 1 %s\n" % (name, " ".join(repr(v) for v in p)))
        f.write("beta.%s.coef 6 1 %s\n" % (name, " ".join(repr(v) for v in coef)))
