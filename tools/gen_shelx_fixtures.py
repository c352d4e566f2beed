#!/usr/bin/python3
"""Writes the SHELX fixtures of the format tests with cctbx.

For each structure below, iotbx.shelx.writer.generator writes
tests/data/formats/shelx/<name>.ins, and the values cctbx holds for it go to
tests/data/formats/shelx/reference.txt as named matrices (tests/support/
Fixture.h): <name>_sg (space-group number), <name>_cell (a b c alpha beta
gamma), <name>_sites (one row per site: x y z occupancy Uiso, Uiso being the
equivalent isotropic U of an anisotropic site) and <name>_uaniso (one row
per site: U11 U22 U33 U12 U13 U23 in the CIF convention, zeros for an
isotropic site).
"""
import os
import sys

import cctbx
from cctbx import adptbx, crystal, xray
from cctbx.array_family import flex
import iotbx.shelx
import libtbx

CCTBX = "cctbx 2022.9 (Debian python3-cctbx 2022.9+ds2+~3.11.2+ds1-6+b1)"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "formats", "shelx")

# name, cell, space-group symbol, sites: label, site, occupancy, Uiso or
# U_cif (six values, CIF order 11 22 33 12 13 23)
STRUCTURES = [
    ("p21c", (7.512, 8.233, 9.107, 90, 105.31, 90), "P 1 21/c 1", [
        ("Fe1", (0.1021, 0.2177, 0.3012), 1.0, (0.011, 0.013, 0.015, 0.001, 0.002, -0.0015)),
        ("O1", (0.0, 0.5, 0.5), 1.0, 0.021),
        ("O2", (0.2543, 0.1518, 0.4047), 0.75, 0.018),
    ]),
    ("i42d", (6.211, 6.211, 12.884, 90, 90, 90), "I -4 2 d", [
        ("Cu1", (0.0, 0.0, 0.0), 1.0, 0.009),
        ("S1", (0.2596, 0.25, 0.125), 1.0, (0.010, 0.011, 0.012, 0.0, 0.0, 0.0011)),
        ("Fe1", (0.0, 0.0, 0.5), 1.0, 0.008),
    ]),
    ("r3m", (4.9589, 4.9589, 17.0613, 90, 90, 120), "R -3 m :H", [
        ("Bi1", (0.0, 0.0, 0.4008), 1.0, 0.012),
        ("Te1", (0.0, 0.0, 0.0), 1.0, 0.010),
        ("Te2", (0.0, 0.0, 0.2095), 0.5, 0.011),
    ]),
    ("fd3m", (10.28, 10.28, 10.28, 90, 90, 90), "F d -3 m :2", [
        ("Mg1", (0.125, 0.125, 0.125), 1.0, 0.007),
        ("Al1", (0.5, 0.5, 0.5), 1.0, 0.006),
        ("O1", (0.2624, 0.2624, 0.2624), 1.0, 0.009),
    ]),
    ("p212121", (5.4, 7.9, 11.3, 90, 90, 90), "P 21 21 21", [
        ("N1", (0.1234, 0.3456, 0.0789), 1.0, 0.025),
        ("C1", (0.4321, 0.1111, 0.9012), 0.5, (0.020, 0.025, 0.030, 0.002, -0.003, 0.004)),
    ]),
    ("c2c", (9.71, 8.89, 5.25, 90, 105.8, 90), "C 1 2/c 1", [
        ("Ca1", (0.0, 0.3019, 0.25), 1.0, 0.011),
        ("Si1", (0.2866, 0.0931, 0.2294), 1.0, 0.008),
    ]),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    ref = ["# Written by tools/gen_shelx_fixtures.py with %s (python %s)"
           % (CCTBX, sys.version.split()[0])]
    for name, cell, symbol, sites in STRUCTURES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        scs = flex.xray_scatterer()
        for label, site, occ, u in sites:
            if isinstance(u, tuple):
                sc = xray.scatterer(label, site, u=adptbx.u_cif_as_u_star(cs.unit_cell(), u),
                                    occupancy=occ)
                sc.flags.set_use_u_aniso(True)
                sc.flags.set_use_u_iso(False)
            else:
                sc = xray.scatterer(label, site, u=u, occupancy=occ)
            scs.append(sc)
        xs = xray.structure(crystal_symmetry=cs, scatterers=scs)
        with open(os.path.join(OUT, name + ".ins"), "w") as f:
            f.write("REM Written by tools/gen_shelx_fixtures.py with %s\n" % CCTBX)
            for line in iotbx.shelx.writer.generator(xs, full_matrix_least_squares_cycles=4,
                                                       overall_scale_factor=0.5, sort_scatterers=False):
                f.write(line)
        uc = xs.unit_cell()
        ref.append("%s_sg 1 1 %d" % (name, xs.space_group_info().type().number()))
        ref.append("%s_cell 1 6 %s" % (name, " ".join("%.6f" % v for v in uc.parameters())))
        rows, aniso = [], []
        for sc in xs.scatterers():
            if sc.flags.use_u_aniso():
                ucif = adptbx.u_star_as_u_cif(uc, sc.u_star)
                uiso = adptbx.u_star_as_u_iso(uc, sc.u_star)
            else:
                ucif = (0.0,) * 6
                uiso = sc.u_iso
            rows.append(list(sc.site) + [sc.occupancy, uiso])
            aniso.append(list(ucif))
        n = len(rows)
        # Column-major, as Fixture.h reads them.
        ref.append("%s_sites %d 5 %s" % (name, n, " ".join("%.8f" % rows[i][j] for j in range(5) for i in range(n))))
        ref.append("%s_uaniso %d 6 %s" % (name, n, " ".join("%.8f" % aniso[i][j] for j in range(6) for i in range(n))))
    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("\n".join(ref) + "\n")


if __name__ == "__main__":
    main()
