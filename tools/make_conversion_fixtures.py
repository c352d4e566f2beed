#!/usr/bin/python3
"""Writes tests/data/model/p1_expansion_cctbx.txt: the cell content in P 1 of
a few structures, from cctbx (xray.structure.expand_to_p1 with positions
reduced into [0, 1)), and isotropic B values of U values (adptbx.u_as_b), for
the structure-conversion tests.

The anisotropic U values given to cctbx are first made to obey the site
symmetry (site_symmetry.average_u_star), so that every image of a position
carries the same tensor whichever operator made it; the file holds the
averaged values as the input.

Lines (blank-separated):
  structure NAME
  cell a b c alpha beta gamma
  group NUMBER SETTING ORDER         the table setting (number, 1-based
                                     setting) and the number of operators of
                                     the group in this cell, centring included
  site LABEL SYMBOL x y z U11 U22 U33 U12 U13 U23
                                     the asymmetric unit as the program gets
                                     it; x y z may be the four-decimal form of
                                     a third (cctbx got the exact value)
  p1 LABEL x y z U11 U22 U33 U12 U13 U23
                                     one line per site of the cell in P 1
  uiso U B                           B = 8 pi^2 U
U values are U_cif in angstrom^2.

Run from anywhere: /usr/bin/python3 tools/make_conversion_fixtures.py
"""

import os
import random
from fractions import Fraction as Fr

from cctbx import adptbx, crystal, xray
from cctbx.array_family import flex
from fixture_versions import versions_line

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "model", "p1_expansion_cctbx.txt")

T3, T23 = Fr(1, 3), Fr(2, 3)

# name, cell, cctbx symbol, (number, setting) in the program's table, sites:
# (label, symbol, exact position, position as written for the program).
STRUCTURES = [
    ("NaCl_Fm-3m", (5.64, 5.64, 5.64, 90, 90, 90), "F m -3 m", (225, 1), [
        ("Na1", "Na", (0, 0, 0), None),
        ("Cl1", "Cl", (Fr(1, 2), Fr(1, 2), Fr(1, 2)), None),
    ]),
    ("rutile_P42/mnm", (4.5937, 4.5937, 2.9587, 90, 90, 90), "P 42/m n m", (136, 1), [
        ("Ti1", "Ti", (0, 0, 0), None),
        ("O1", "O", (0.30478, 0.30478, 0), None),
    ]),
    ("monoclinic_P21/c", (7.3, 5.6, 9.1, 90, 112.3, 90), "P 1 21/c 1", (14, 1), [
        ("C1", "C", (0.13, 0.27, 0.41), None),
        ("C2", "C", (0.6213, 0.0871, 0.2466), None),
        ("O1", "O", (0, 0, 0), None),
        ("N1", "N", (Fr(1, 2), 0, Fr(1, 2)), None),
    ]),
    ("wurtzite_P63mc", (3.2498, 3.2498, 5.2066, 90, 90, 120), "P 63 m c", (186, 1), [
        ("Zn1", "Zn", (T3, T23, 0), (0.3333, 0.6667, 0)),
        ("O1", "O", (T3, T23, 0.3819), (0.3333, 0.6667, 0.3819)),
    ]),
    ("diamond_Fd-3m_origin2", (5.431, 5.431, 5.431, 90, 90, 90), "F d -3 m :2", (227, 2), [
        ("Si1", "Si", (Fr(1, 8), Fr(1, 8), Fr(1, 8)), None),
    ]),
    ("rhombohedral_R-3m_hexagonal", (4.386, 4.386, 30.497, 90, 90, 120), "R -3 m :H",
     (166, 1), [
        ("Bi1", "Bi", (0, 0, 0.4001), None),
        ("Te1", "Te", (0, 0, 0), None),
        ("Te2", "Te", (0, 0, 0.7877), None),
    ]),
]

UISO = [0.0, 0.005, 0.0127, 0.05, 0.25]


def random_u_cif(rng):
    return (rng.uniform(0.006, 0.03), rng.uniform(0.006, 0.03), rng.uniform(0.006, 0.03),
            rng.uniform(-0.004, 0.004), rng.uniform(-0.004, 0.004), rng.uniform(-0.004, 0.004))


def fmt(values):
    # Rounding noise of the symmetry averaging (1e-36) is written as 0.
    return " ".join("%.10g" % (float(v) if abs(float(v)) > 1e-15 else 0.0) for v in values)


def main():
    rng = random.Random(20240611)
    out = ["# The cell content in P 1 from cctbx xray.structure.expand_to_p1",
           "# (tools/make_conversion_fixtures.py); U values are U_cif in angstrom^2.",
           versions_line("cctbx")]
    for name, cell, symbol, (number, setting), sites in STRUCTURES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        uc = cs.unit_cell()
        scatterers = flex.xray_scatterer()
        for label, elem, pos, _ in sites:
            u_star = adptbx.u_cif_as_u_star(uc, random_u_cif(rng))
            scatterers.append(xray.scatterer(label=label, site=tuple(float(x) for x in pos),
                                             u=u_star, scattering_type=elem))
        xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
        table = xs.site_symmetry_table()
        for i, sc in enumerate(xs.scatterers()):
            sc.u_star = table.get(i).average_u_star(sc.u_star)

        out.append("structure %s" % name)
        out.append("cell " + fmt(cell))
        out.append("group %d %d %d" % (number, setting, cs.space_group().order_z()))
        for (label, elem, pos, written), sc in zip(sites, xs.scatterers()):
            given = written if written is not None else pos
            u_cif = adptbx.u_star_as_u_cif(uc, sc.u_star)
            out.append("site %s %s %s %s" % (label, elem, fmt(given), fmt(u_cif)))
        p1 = xs.expand_to_p1(sites_mod_positive=True)
        puc = p1.unit_cell()
        for sc in p1.scatterers():
            x = [v - int(v) if v < 1 else v - 1 for v in sc.site]
            out.append("p1 %s %s %s" % (sc.label, fmt(x),
                                        fmt(adptbx.u_star_as_u_cif(puc, sc.u_star))))
    for u in UISO:
        out.append("uiso %s %s" % (fmt([u]), fmt([adptbx.u_as_b(u)])))
    with open(OUT, "w") as fp:
        fp.write("\n".join(out) + "\n")
    print("wrote", OUT, len(out), "lines")


if __name__ == "__main__":
    main()
