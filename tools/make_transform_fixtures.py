#!/usr/bin/python3
"""Writes tests/data/model/cell_transform_refs.txt: reference results of
changes of unit cell for the structure-transformation tests.

The cases from cctbx (sgtbx.change_of_basis_op, uctbx.unit_cell.change_basis,
adptbx.c_u_c_transpose): for a few changes of cell (P, p) (new basis = old
basis times P, new origin at p), the new lattice parameters, fractional
coordinates, Miller indices and anisotropic U values (U_cif, angstrom^2).

The esd_ cases, from numpy: standard uncertainties of the lattice parameters after a
change of cell, propagated to first order (the Jacobian of the new parameters
by central differences, the six old parameters independent). A Monte-Carlo
run of the same transformation checks each value before it is written.

Lines (blank-separated numbers, P row by row):
  case NAME
  P p11 p12 p13 p21 p22 p23 p31 p32 p33 shift p1 p2 p3
  cell a b c alpha beta gamma -> a' b' c' alpha' beta' gamma'
  site x y z -> x' y' z'
  hkl h k l -> h' k' l'
  adp U11 U22 U33 U12 U13 U23 -> U11' U22' U33' U12' U13' U23'
  esd s_a s_b s_c s_alpha s_beta s_gamma -> s_a' ... s_gamma'
An esd line belongs to the cell line before it; angles and their
uncertainties in degrees.

Run from anywhere: /usr/bin/python3 tools/make_transform_fixtures.py
"""

import os
import random
import sys
from fractions import Fraction as Fr

import numpy as np
from cctbx import adptbx, sgtbx, uctbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from symtab import inverse, mat, op_text  # noqa: E402
from fixture_versions import versions_line

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "model", "cell_transform_refs.txt")

T3 = Fr(1, 3)
CASES = [
    # name, cell, P (rows), origin shift
    ("triclinic_mixed", (5.1, 6.3, 7.4, 81.2, 97.5, 103.9),
     [(1, 0, 1), (-1, 1, 1), (0, -1, 1)], (0, 0, 0)),
    ("c_centred_to_primitive", (9.7, 8.9, 5.3, 90, 105.6, 90),
     [(Fr(1, 2), Fr(1, 2), 0), (Fr(-1, 2), Fr(1, 2), 0), (0, 0, 1)], (0, 0, 0)),
    ("origin_shift", (5.0, 6.0, 7.0, 90, 90, 90),
     [(1, 0, 0), (0, 1, 0), (0, 0, 1)], (Fr(1, 4), Fr(-1, 4), Fr(1, 8))),
    ("hexagonal_to_rhombohedral", (4.9, 4.9, 13.6, 90, 90, 120),
     [(2 * T3, -T3, -T3), (T3, T3, -2 * T3), (T3, T3, T3)], (0, 0, 0)),
    ("monoclinic_cell_choice_shifted", (7.3, 5.6, 9.1, 90, 112.3, 90),
     [(-1, 0, 1), (0, 1, 0), (-1, 0, 0)], (0, Fr(1, 4), Fr(1, 2))),
    ("supercell_sheared", (6.2, 7.7, 5.9, 95.0, 101.0, 88.0),
     [(2, 1, 0), (0, 1, 0), (0, 0, 1)], (Fr(1, 2), 0, 0)),
]

# Miller indices to carry, chosen so that P^T h stays integral where the new
# cell is smaller (reflections the centring allows).
HKL = {
    "c_centred_to_primitive": [(1, 1, 0), (2, 0, 1), (1, 3, -2)],
    "hexagonal_to_rhombohedral": [(1, 0, 1), (0, 1, 2), (1, 1, 3)],
}
HKL_DEFAULT = [(1, 0, 0), (1, 2, 3), (-2, 1, 4)]

ESD_CASES = [
    ("identity", (5.1, 6.3, 7.4, 81.2, 97.5, 103.9), (0.002, 0.003, 0.001, 0.03, 0.02, 0.05),
     [(1, 0, 0), (0, 1, 0), (0, 0, 1)]),
    ("doubled", (5.1, 6.3, 7.4, 81.2, 97.5, 103.9), (0.002, 0.003, 0.001, 0.03, 0.02, 0.05),
     [(2, 0, 0), (0, 2, 0), (0, 0, 2)]),
    ("permuted", (5.1, 6.3, 7.4, 81.2, 97.5, 103.9), (0.002, 0.003, 0.001, 0.03, 0.02, 0.05),
     [(0, 0, 1), (1, 0, 0), (0, 1, 0)]),
    ("triclinic_mixed", (5.1, 6.3, 7.4, 81.2, 97.5, 103.9), (0.002, 0.003, 0.001, 0.03, 0.02, 0.05),
     [(1, 0, 1), (-1, 1, 1), (0, -1, 1)]),
    ("c_centred_to_primitive", (9.7, 8.9, 5.3, 90, 105.6, 90), (0.004, 0.003, 0.002, 0, 0.04, 0),
     [(0.5, 0.5, 0), (-0.5, 0.5, 0), (0, 0, 1)]),
    ("hexagonal_to_rhombohedral", (4.9, 4.9, 13.6, 90, 90, 120), (0.001, 0.001, 0.005, 0, 0, 0),
     [(2 / 3, -1 / 3, -1 / 3), (1 / 3, 1 / 3, -2 / 3), (1 / 3, 1 / 3, 1 / 3)]),
]


def num(x):
    return "%.17g" % float(x)


def nums(v):
    return " ".join(num(x) for x in v)


def cb_op(P, p):
    """cctbx change-of-basis operator whose c() maps old fractional
    coordinates to new ones: the inverse of the change of cell (P, p)."""
    cell = (mat(P), tuple(Fr(x) for x in p))
    return sgtbx.change_of_basis_op(sgtbx.rt_mx(op_text(inverse(cell)), "", 12, 144))


def random_u_cif(uc, rng):
    while True:
        u_cif = (rng.uniform(0.005, 0.05), rng.uniform(0.005, 0.05), rng.uniform(0.005, 0.05),
                 rng.uniform(-0.01, 0.01), rng.uniform(-0.01, 0.01), rng.uniform(-0.01, 0.01))
        u_star = adptbx.u_cif_as_u_star(uc, u_cif)
        if adptbx.is_positive_definite(adptbx.u_star_as_u_cart(uc, u_star)):
            return u_cif


# ---------------------------------------------------------------- numpy, uncertainties

def new_params(p, P):
    """New lattice parameters (angles in degrees) for arrays of parameters
    p[..., 6] and the 3 x 3 P."""
    a, b, c = p[..., 0], p[..., 1], p[..., 2]
    al, be, ga = (np.radians(p[..., k]) for k in (3, 4, 5))
    G = np.empty(p.shape[:-1] + (3, 3))
    G[..., 0, 0] = a * a
    G[..., 1, 1] = b * b
    G[..., 2, 2] = c * c
    G[..., 0, 1] = G[..., 1, 0] = a * b * np.cos(ga)
    G[..., 0, 2] = G[..., 2, 0] = a * c * np.cos(be)
    G[..., 1, 2] = G[..., 2, 1] = b * c * np.cos(al)
    Gn = np.einsum("ki,...kl,lj->...ij", P, G, P)
    ln = np.sqrt(np.stack([Gn[..., 0, 0], Gn[..., 1, 1], Gn[..., 2, 2]], axis=-1))
    ang = [np.degrees(np.arccos(Gn[..., i, j] / (ln[..., i] * ln[..., j])))
           for i, j in ((1, 2), (0, 2), (0, 1))]
    return np.concatenate([ln, np.stack(ang, axis=-1)], axis=-1)


def linear_esd(p, s, P):
    p = np.asarray(p, float)
    J = np.empty((6, 6))
    for k in range(6):
        h = 1e-6 * (1.0 if k >= 3 else p[k])
        d = np.zeros(6)
        d[k] = h
        J[:, k] = (new_params(p + d, P) - new_params(p - d, P)) / (2 * h)
    cov = J @ np.diag(np.square(s)) @ J.T
    return np.sqrt(np.diag(cov))


def monte_carlo_esd(p, s, P, rng, n=400000):
    samples = np.asarray(p, float) + rng.standard_normal((n, 6)) * np.asarray(s, float)
    return new_params(samples, P).std(axis=0)


def main():
    rng = random.Random(1130)
    out = ["# changes of cell: cctbx (cases), numpy (esd_ cases);"
           " made by tools/make_transform_fixtures.py",
           versions_line("cctbx", "numpy")]
    for name, cell, P, p in CASES:
        out.append("case " + name)
        out.append("P " + nums(x for row in P for x in row) + " shift " + nums(p))
        cb = cb_op(P, p)
        uc = uctbx.unit_cell(cell)
        uc2 = uc.change_basis(cb)
        out.append("cell " + nums(cell) + " -> " + nums(uc2.parameters()))
        for _ in range(3):
            x = tuple(round(rng.uniform(-0.2, 1.2), 4) for _ in range(3))
            out.append("site " + nums(x) + " -> " + nums(cb.c() * x))
        for h in HKL.get(name, HKL_DEFAULT):
            out.append("hkl " + nums(h) + " -> " + nums(cb.apply(h)))
        r = cb.c().r().as_double()
        for _ in range(2):
            u_cif = random_u_cif(uc, rng)
            u_star = adptbx.c_u_c_transpose(r, adptbx.u_cif_as_u_star(uc, u_cif))
            out.append("adp " + nums(u_cif) + " -> " + nums(adptbx.u_star_as_u_cif(uc2, u_star)))

    nrng = np.random.default_rng(1132)
    for name, cell, s, P in ESD_CASES:
        P = np.array(P, float)
        out.append("case esd_" + name)
        out.append("P " + nums(P.ravel()) + " shift 0 0 0")
        out.append("cell " + nums(cell) + " -> " + nums(new_params(np.array(cell, float), P)))
        lin = linear_esd(cell, s, P)
        mc = monte_carlo_esd(cell, s, P, nrng)
        for k in range(6):
            if lin[k] > 1e-9 or mc[k] > 1e-9:
                if abs(lin[k] - mc[k]) > 0.02 * max(lin[k], mc[k]):
                    raise RuntimeError("%s: parameter %d: linear %g, Monte Carlo %g"
                                       % (name, k, lin[k], mc[k]))
        out.append("esd " + nums(s) + " -> " + nums(lin))

    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
