#!/usr/bin/python3
"""Writes tests/data/scene/charge_distribution.txt: the charge distribution
of the polyhedron report for rutile and rock salt, computed here from the
definitions with numpy.

For a cation c with ligands k at distances l_k (the atoms of the other kind
closer than the bond rule's length):
  l_av = sum l_k exp(1 - (l_k/l_min)^6) / sum exp(1 - (l_k/l_min)^6)
  w_k = exp(1 - (l_k/l_av)^6),  E = sum w_k   (effective coordination number)
  delta_k = -z_c w_k / E        (the charge c passes to ligand k)
  Q_k = the sum of the delta that every cation bonded to ligand k passes it
  Qc = z_c sum_k (z_k w_k / Q_k) / E
The cell content comes from cctbx (xray.structure.expand_to_p1), the
neighbours from a numpy distance search over the 5 x 5 x 5 cells around the
centre.

Lines:
  structure <name>
  ligand <bond length> <-delta> <Q>      one line per ligand, shortest first
  centre <E> <Qc>

Run with /usr/bin/python3 (Debian python3-cctbx 2022.9, python3-numpy 1.24).
"""
import os

import numpy as np
from cctbx import crystal, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "scene", "charge_distribution.txt")

# name, cell, symbol, sites (label, element, position, formal charge), the
# cation and anion of the bond rule and its length (the test phases of
# tests/data/scene/atoms_bonds.txt).
STRUCTURES = [
    ("rutile", (4.594, 4.594, 2.959, 90, 90, 90), "P 42/m n m",
     [("Ti1", "Ti", (0, 0, 0), 4.0), ("O1", "O", (0.3053, 0.3053, 0), -2.0)], "Ti", "O", 2.1),
    ("nacl", (5.64, 5.64, 5.64, 90, 90, 90), "F m -3 m",
     [("Na1", "Na", (0, 0, 0), 1.0), ("Cl1", "Cl", (0.5, 0.5, 0.5), -1.0)], "Na", "Cl", 3.0),
]


def f32(v):
    return float(np.float32(v))


def main():
    out = ["# made by tools/make_charge_distribution_fixture.py with cctbx 2022.9 and numpy 1.24"]
    for name, cell, symbol, sites, cation, anion, length in STRUCTURES:
        sym = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        scatterers = flex.xray_scatterer()
        charge = {}
        for label, element, pos, z in sites:
            scatterers.append(xray.scatterer(label, site=tuple(f32(v) for v in pos),
                                             scattering_type=element))
            charge[element] = z
        p1 = xray.structure(crystal.special_position_settings(sym), scatterers).expand_to_p1()
        uc = p1.unit_cell()
        frac = np.array([list(s.site) for s in p1.scatterers()]) % 1.0
        elem = [s.scattering_type for s in p1.scatterers()]
        # Atoms of the 5 x 5 x 5 cells around the origin cell.
        pos, kind = [], []
        for i in range(-2, 3):
            for j in range(-2, 3):
                for k in range(-2, 3):
                    for f, e in zip(frac, elem):
                        pos.append(uc.orthogonalize(tuple(f + (i, j, k))))
                        kind.append(e)
        pos = np.array(pos)

        def ligands(a):
            want = anion if kind[a] == cation else cation
            d = np.linalg.norm(pos - pos[a], axis=1)
            return [b for b in np.argsort(d, kind="stable")
                    if b != a and kind[b] == want and d[b] <= length]

        def weights(a):
            ls = ligands(a)
            lk = np.array([np.linalg.norm(pos[b] - pos[a]) for b in ls])
            lmin = lk.min()
            e = np.exp(1 - (lk / lmin) ** 6)
            lav = (lk * e).sum() / e.sum()
            w = np.exp(1 - (lk / lav) ** 6)
            return ls, lk, w, w.sum()

        # The centre: the first cation of the middle cell.
        centre = next(a for a in range(len(pos)) if kind[a] == cation and
                      np.allclose(uc.fractionalize(tuple(pos[a])), frac[elem.index(cation)]))
        ls, lk, w, E = weights(centre)
        zc = charge[cation]
        out.append("structure %s" % name)
        qc = 0.0
        for b, l, wk in zip(ls, lk, w):
            delta = -zc * wk / E
            Q = 0.0
            for m in ligands(b):
                lm, _, wm, Em = weights(m)
                Q += -charge[kind[m]] * wm[lm.index(b)] / Em
            qc += charge[kind[b]] * wk / Q
            out.append("ligand %.6f %.6f %.6f" % (l, -delta, Q))
        out.append("centre %.6f %.6f" % (E, zc * qc / E))
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
