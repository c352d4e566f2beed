#!/usr/bin/python3
"""Writes the site-symmetry fixtures of tests/core/model:

tests/data/model/wyckoff_cctbx.txt
    For a set of space-group settings of the program's tables (number and
    setting index), the operators of the setting as cctbx builds them, and
    sites with the multiplicity, Wyckoff letter and exact special position
    that cctbx.sgtbx.site_symmetry and wyckoff_table().mapping() give:
      setting <number> <setting> <operator count> <cctbx symbol>
      op <x,y,z>
      site <kind> <x> <y> <z> <multiplicity> <letter> <exact x> <exact y> <exact z>
    kinds: 'exact' a point of the position (free parameters at random),
    'face' the same point moved by less than 1.5e-5 in every coordinate and
    wrapped into [0, 1) (coordinates 0 become 0.99999 or 0.00001),
    'snap' the point with its fixed coordinates that are twelfths (not
    eighths) moved by up to
    2.5e-4, which cctbx still places on the position; its exact columns
    hold the unmoved point.

tests/data/model/adp_cctbx.txt
    The displacement-parameter constraints that site_symmetry.adp_constraints()
    gives for one point of every Wyckoff position of the same settings:
      adp <number> <setting> <x> <y> <z> <n independent> <basis>
    basis: n vectors of six u_star components (11 22 33 12 13 23), the
    parameters all_params() makes from each unit vector of independent ones.

tests/data/model/moments_pymatgen.txt
    Magnetic-moment forms of the Wyckoff positions of some magnetic space
    groups from pymatgen's database (BNS setting):
      group <N> <M> <operator count> <BNS symbol>
      moment <x> <y> <z> <f00 f01 f02 f10 ... f22> <rank> <form>
    f: the form as a matrix, moment component i = sum_j f_ij m_j with
    (m_0, m_1, m_2) = (mx, my, mz); rank: the number of free components;
    form: pymatgen's text ("mx,2mx,mz").

Coordinates are written as single-precision values (the program stores
them as floats) and cctbx is given the same values. Run with /usr/bin/python3
(Debian python3-cctbx, python3-pymatgen, python3-numpy); the output is
deterministic.
"""
import os
import random
from fractions import Fraction

import numpy as np
from cctbx import sgtbx, uctbx
from fixture_versions import versions_line

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
OUT = os.path.join(ROOT, "tests", "data", "model")

# (number, setting index of the program's table, change of cell from the
# table's setting 1: new basis vectors in the old ones; origin shift).
SETTINGS = [
    (2, 1, "a,b,c", "0,0,0"),
    (14, 1, "a,b,c", "0,0,0"),
    (14, 4, "c,a,b", "0,0,0"),
    (15, 1, "a,b,c", "0,0,0"),
    (62, 1, "a,b,c", "0,0,0"),
    (62, 3, "c,a,b", "0,0,0"),
    (63, 1, "a,b,c", "0,0,0"),
    (139, 1, "a,b,c", "0,0,0"),
    (141, 2, "a,b,c", "0,-1/4,1/8"),
    (164, 1, "a,b,c", "0,0,0"),
    (166, 1, "a,b,c", "0,0,0"),
    (166, 2, "2/3a+1/3b+1/3c,-1/3a+1/3b+1/3c,-1/3a-2/3b+1/3c", "0,0,0"),
    (194, 1, "a,b,c", "0,0,0"),
    (221, 1, "a,b,c", "0,0,0"),
    (225, 1, "a,b,c", "0,0,0"),
    (227, 2, "a,b,c", "1/8,1/8,1/8"),
]
TWO_ORIGINS = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134, 137,
               138, 141, 142, 201, 203, 222, 224, 227, 228}

# Magnetic groups (BNS N.M): inversion with and without time reversal,
# a centred type IV group, an orthorhombic type III group, trigonal groups on
# hexagonal axes, hexagonal and cubic groups.
MAGNETIC = [(2, 4), (2, 6), (15, 90), (62, 443), (139, 537), (166, 97), (166, 101),
            (176, 147), (191, 238), (194, 268), (225, 120)]


def f32(v):
    return float(np.float32(v))


def parse_basis(text):
    """'2/3a+1/3b+1/3c,...' -> 3 x 3 Fractions, columns the new vectors."""
    cols = []
    for part in text.split(","):
        coef = {"a": Fraction(0), "b": Fraction(0), "c": Fraction(0)}
        term = ""
        for ch in part + "+":
            if ch in "+-" and term:
                name = term[-1]
                num = term[:-1]
                if num in ("", "+"):
                    val = Fraction(1)
                elif num == "-":
                    val = Fraction(-1)
                else:
                    val = Fraction(num)
                coef[name] += val
                term = ch
            else:
                term += ch
        cols.append([coef["a"], coef["b"], coef["c"]])
    return [[cols[j][i] for j in range(3)] for i in range(3)]


def inverse3(m):
    a = np.array([[float(x) for x in row] for row in m])
    inv = np.linalg.inv(a)
    return [[Fraction(v).limit_denominator(48) for v in row] for row in inv]


def change_of_basis(basis, shift):
    """cctbx change_of_basis_op for new coordinates x' = P^-1 (x - p)."""
    P = parse_basis(basis)
    p = [Fraction(s) for s in shift.split(",")]
    Q = inverse3(P)
    t = [-sum(Q[i][j] * p[j] for j in range(3)) for i in range(3)]
    rden, tden = 12, 24
    r = sgtbx.rot_mx([int(Q[i][j] * rden) for i in range(3) for j in range(3)], rden)
    tv = sgtbx.tr_vec([int(t[i] * tden) for i in range(3)], tden)
    return sgtbx.change_of_basis_op(sgtbx.rt_mx(r, tv))


def group_info(number, basis, shift):
    sym = "%d:1" % number if number in TWO_ORIGINS else str(number)
    sgi = sgtbx.space_group_info(symbol=sym)
    return sgi.change_basis(change_of_basis(basis, shift))


def fmt(v):
    return repr(f32(v))


def away_from_twelfths(rng):
    while True:
        v = rng.uniform(0.03, 0.97)
        if abs(v * 12 - round(v * 12)) > 0.05:
            return v


def wrap(v):
    v = v - np.floor(v)
    return 0.0 if v >= 1.0 else v


def main():
    rng = random.Random(20240611)
    wy = ["# made by tools/make_site_symmetry_fixtures.py with cctbx.sgtbx",
          versions_line("cctbx")]
    adp = ["# made by tools/make_site_symmetry_fixtures.py with cctbx.sgtbx adp_constraints",
           versions_line("cctbx")]
    for number, setting, basis, shift in SETTINGS:
        sgi = group_info(number, basis, shift)
        sg = sgi.group()
        uc = sgi.any_compatible_unit_cell(volume=600)
        wt = sgi.wyckoff_table()
        ops = [m.as_xyz() for m in sg.all_ops()]
        wy.append("setting %d %d %d %s" % (number, setting, len(ops), str(sgi).replace(" ", "_")))
        wy.extend("op " + o for o in ops)
        for k in range(wt.size()):
            pos = wt.position(k)
            so = pos.special_op()
            # Free parameters well away from any more special point, so that
            # the moved copies below stay on this position.
            while True:
                free = (away_from_twelfths(rng), away_from_twelfths(rng), away_from_twelfths(rng))
                exact = [f32(wrap(v)) for v in so * free]
                wide = sgtbx.site_symmetry(uc, sg, exact, min_distance_sym_equiv=0.2)
                if wide.multiplicity() == pos.multiplicity():
                    break
            ss = sgtbx.site_symmetry(uc, sg, exact, min_distance_sym_equiv=0.01)
            assert ss.multiplicity() == pos.multiplicity(), (sgi, pos.letter())
            letter = wt.mapping(ss).position().letter()
            assert letter == pos.letter()
            ex = ss.exact_site()
            wy.append("site exact %s %d %s %s" % (" ".join(fmt(v) for v in exact), ss.multiplicity(),
                                                 letter, " ".join(fmt(v) for v in ex)))

            # The same point within 1.5e-5 of where it belongs, across cell faces.
            face = [f32(wrap(v + rng.uniform(-1.5e-5, 1.5e-5))) for v in exact]
            ssf = sgtbx.site_symmetry(uc, sg, face, min_distance_sym_equiv=0.01)
            assert ssf.multiplicity() == pos.multiplicity()
            assert wt.mapping(ssf).position().letter() == letter
            wy.append("site face %s %d %s %s" % (" ".join(fmt(v) for v in face), ssf.multiplicity(),
                                                letter, " ".join(fmt(v) for v in ssf.exact_site())))

            # Fixed coordinates (rows of the representative without a
            # variable) that are twelfths, which the program snaps, moved by
            # up to 2.5e-4; the others stay exact.
            r = so.r().as_double()
            fixed = [all(r[3 * i + j] == 0 for j in range(3)) and
                     abs(exact[i] * 12 - round(exact[i] * 12)) < 1e-5 for i in range(3)]
            if any(fixed) and pos.multiplicity() < sg.order_z():
                snap = [f32(v + (rng.choice((-1, 1)) * rng.uniform(1.2e-4, 2.5e-4) if fixed[i] else 0.0))
                        for i, v in enumerate(exact)]
                sss = sgtbx.site_symmetry(uc, sg, snap, min_distance_sym_equiv=0.02)
                assert sss.multiplicity() == pos.multiplicity(), (sgi, pos.letter(), so, snap, sss.multiplicity(), pos.multiplicity())
                assert wt.mapping(sss).position().letter() == letter
                # Snapping the fixed coordinates gives back the exact point
                # (cctbx's own exact site may move a free coordinate too,
                # through the metric).
                wy.append("site snap %s %d %s %s" % (" ".join(fmt(v) for v in snap), sss.multiplicity(),
                                                    letter, " ".join(fmt(v) for v in exact)))

            ac = ss.adp_constraints()
            n = ac.n_independent_params()
            basis_vectors = []
            for j in range(n):
                unit = [0.0] * n
                unit[j] = 1.0
                basis_vectors.extend(ac.all_params(unit))
            adp.append("adp %d %d %s %d %s" % (number, setting, " ".join(fmt(v) for v in exact), n,
                                               " ".join(repr(float(v)) for v in basis_vectors)))
    with open(os.path.join(OUT, "wyckoff_cctbx.txt"), "w") as f:
        f.write("\n".join(wy) + "\n")
    with open(os.path.join(OUT, "adp_cctbx.txt"), "w") as f:
        f.write("\n".join(adp) + "\n")

    # Magnetic moments. pymatgen's core must be imported before its
    # magnetic groups.
    import pymatgen.core  # noqa: F401
    from pymatgen.symmetry.maggroups import MagneticSpaceGroup
    mag = ["# made by tools/make_site_symmetry_fixtures.py with pymatgen MagneticSpaceGroup",
           versions_line("pymatgen")]
    for N, M in MAGNETIC:
        g = MagneticSpaceGroup([N, M])
        d = g._data
        assert tuple(d["bns_number"]) == (N, M)
        # The lattice list holds the three basis vectors and then the
        # centring translations.
        nops = len(d["bns_operators"]) * (len(d["bns_lattice"]) - 2)
        mag.append("group %d %d %d %s" % (N, M, nops, d["bns_label"]))
        for w in d["bns_wyckoff"]:
            first = w["str"].split(")")[0].lstrip("(")
            triplet, form = first.split(";")
            free = (away_from_twelfths(rng), away_from_twelfths(rng), away_from_twelfths(rng))
            point = [f32(wrap(v)) for v in sgtbx.rt_mx(triplet) * free]
            # The form read as an operator in x, y, z gives its matrix.
            fm = sgtbx.rt_mx(form.replace("mx", "x").replace("my", "y").replace("mz", "z")
                             if form != "0,0,0" else "0,0,0")
            fr = [float(v) for v in fm.r().as_double()]
            if form == "0,0,0":
                fr = [0.0] * 9
            rank = int(np.linalg.matrix_rank(np.array(fr).reshape(3, 3)))
            mag.append("moment %s %s %d %s" % (" ".join(fmt(v) for v in point),
                                               " ".join(repr(v) for v in fr), rank, form))
    with open(os.path.join(OUT, "moments_pymatgen.txt"), "w") as f:
        f.write("\n".join(mag) + "\n")


if __name__ == "__main__":
    main()
