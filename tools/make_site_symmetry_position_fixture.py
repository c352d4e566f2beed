#!/usr/bin/python3
"""Writes tests/data/model/site_symmetry_positions_cctbx.txt: sites a little off
their special positions, with the multiplicity, Wyckoff letter, exact site
and number of atoms after expansion to P 1 that cctbx gives.

The cases are those that a pairwise comparison of symmetry copies gets
wrong: trigonal and hexagonal groups (whose operators move an offset
coordinate by up to three times the offset), coordinates tied together by
the site symmetry (y = 2x) with one of them near a twelfth and the other not,
four-decimal coordinates as files give them, and offsets of 2e-5 to 9e-5
(random, and along directions that the operators stretch). A few cubic and
tetragonal groups cover the groups below 142 and the centred cells.

Lines (blank-separated):
  group <number> <setting> <a b c alpha beta gamma> <cctbx symbol>
  site <kind> <x> <y> <z> <multiplicity> <letter> <P 1 atoms> <exact x y z>
kinds: 'four' the exact point rounded to four decimals; 'nudge' the exact
point moved by 2e-5 to 9e-5 in every coordinate with random signs; 'along'
moved by d (2e-5 to 9e-5) along (1, -1, 0), (1, 1, 1) or (1, 2, 0); 'issue'
a case written out by hand. Coordinates are single-precision values (the
program stores floats); cctbx gets the same values. Multiplicity and exact
site from cctbx.sgtbx.site_symmetry (min_distance_sym_equiv 0.01 angstrom,
far above the offsets here and far below any distance between copies),
the letter from wyckoff_table().mapping(), the P 1 count from
xray.structure.expand_to_p1() with the same tolerance.

Run with /usr/bin/python3 (Debian python3-cctbx 2022.9, python3-numpy
1.24); the output is deterministic.
"""
import os
import random

import numpy as np
from cctbx import crystal, sgtbx, uctbx, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "model", "site_symmetry_positions_cctbx.txt")

HEX = (7.1, 7.1, 9.7, 90, 90, 120)
# (number, cctbx symbol of the program's first setting, cell)
GROUPS = [
    (147, "P -3", HEX), (148, "R -3 :H", HEX), (150, "P 3 2 1", HEX), (162, "P -3 1 m", HEX),
    (164, "P -3 m 1", HEX), (166, "R -3 m :H", HEX), (174, "P -6", HEX), (176, "P 63/m", HEX),
    (178, "P 61 2 2", HEX), (180, "P 62 2 2", HEX), (181, "P 64 2 2", HEX),
    (182, "P 63 2 2", HEX), (187, "P -6 m 2", HEX), (189, "P -6 2 m", HEX),
    (191, "P 6/m m m", HEX), (192, "P 6/m c c", HEX), (194, "P 63/m m c", HEX),
    (136, "P 42/m n m", (4.6, 4.6, 2.96, 90, 90, 90)),
    (139, "I 4/m m m", (4.1, 4.1, 9.3, 90, 90, 90)),
    (221, "P m -3 m", (5.6, 5.6, 5.6, 90, 90, 90)),
    (225, "F m -3 m", (5.6, 5.6, 5.6, 90, 90, 90)),
]

# Written out by hand: four-decimal coordinates of real files and nudges
# that two and three times larger copies split.
ISSUE = {
    194: [(0.2918, 0.5836, 0.25)],
    191: [(0.29175, 0.5835, 0.5)],
    147: [(0.50004, -0.00004, 0.50004), (-0.00004, 0.00004, 0.00004)],
    189: [(-0.000087697, 0.0, 0.208567294)],
}

TOL = 0.01  # angstrom


def f32(v):
    return float(np.float32(v))


def fmt(v):
    return repr(f32(v))


def reference(sgi, uc, site):
    sg = sgi.group()
    ss = sgtbx.site_symmetry(uc, sg, site, min_distance_sym_equiv=TOL)
    letter = sgi.wyckoff_table().mapping(ss).position().letter()
    sym = crystal.symmetry(unit_cell=uc, space_group_info=sgi)
    sps = crystal.special_position_settings(sym, min_distance_sym_equiv=TOL)
    xs = xray.structure(sps, scatterers=flex.xray_scatterer(
        [xray.scatterer("Fe1", site=site, scattering_type="Fe")]))
    n_p1 = xs.expand_to_p1().scatterers().size()
    assert n_p1 == ss.multiplicity(), (str(sgi), site)
    return ss.multiplicity(), letter, n_p1, ss.exact_site()


def line(kind, site, ref):
    mult, letter, n_p1, exact = ref
    return "site %s %s %d %s %d %s" % (kind, " ".join(fmt(v) for v in site), mult, letter, n_p1,
                                       " ".join(fmt(v) for v in exact))


def main():
    rng = random.Random(20261217)
    out = ["# made by tools/make_site_symmetry_position_fixture.py with cctbx 2022.9 (sgtbx, xray)"]
    for number, symbol, cell in GROUPS:
        sgi = sgtbx.space_group_info(symbol)
        assert sgi.type().number() == number
        uc = uctbx.unit_cell(cell)
        wt = sgi.wyckoff_table()
        out.append("group %d 1 %s %s" % (number, " ".join(str(v) for v in cell),
                                         str(sgi).replace(" ", "_")))
        for site in ISSUE.get(number, []):
            site = [f32(v) for v in site]
            out.append(line("issue", site, reference(sgi, uc, site)))
        for k in range(wt.size()):
            pos = wt.position(k)
            if pos.multiplicity() == sgi.group().order_z():
                continue  # the general position
            so = pos.special_op()
            # Free parameters at odd 24ths: a coordinate that the position
            # doubles (y = 2x) then lies at a twelfth, the free one does not.
            while True:
                free = [(2 * rng.randrange(12) + 1) / 24.0 + rng.uniform(-1.4e-4, 1.4e-4)
                        for _ in range(3)]
                exact = [v for v in so * free]
                ss = sgtbx.site_symmetry(uc, sgi.group(), exact, min_distance_sym_equiv=0.3)
                if ss.multiplicity() == pos.multiplicity():
                    break
            four = [f32(round(v, 4)) for v in exact]
            ref = reference(sgi, uc, four)
            assert ref[0] == pos.multiplicity() and ref[1] == pos.letter(), (symbol, pos.letter())
            out.append(line("four", four, ref))

            nudge = [f32(v + rng.choice((-1, 1)) * rng.uniform(2e-5, 9e-5)) for v in exact]
            ref = reference(sgi, uc, nudge)
            assert ref[0] == pos.multiplicity() and ref[1] == pos.letter()
            out.append(line("nudge", nudge, ref))

            direction = rng.choice(((1, -1, 0), (1, 1, 1), (1, 2, 0)))
            d = rng.choice((-1, 1)) * rng.uniform(2e-5, 9e-5) / max(abs(c) for c in direction)
            along = [f32(v + d * c) for v, c in zip(exact, direction)]
            ref = reference(sgi, uc, along)
            assert ref[0] == pos.multiplicity() and ref[1] == pos.letter()
            out.append(line("along", along, ref))
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
