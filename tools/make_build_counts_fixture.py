#!/usr/bin/python3
"""Writes tests/data/render/build_counts.txt: structures read from the
shared test files by gemmi, with the number of atoms inside the drawing
range 0..1 along each axis (copies on the cell faces included) and of the
bonds of one rule between them, counted by a scipy KD-tree, so that a scene
build with a drawing context can be checked against an independent count.

Lines:
  case NAME PATH            the structure and the file it was read from
  cell a b c alpha beta gamma
  group N                   space-group number (the operators come from the
                            program's own tables for that number, first setting)
  site LABEL SYMBOL x y z   the sites as gemmi reads them
  spec A B MAXLENGTH        bond rule: A-B pairs up to MAXLENGTH angstrom
  counts ATOMS BONDS

Versions: gemmi 0.5.7, scipy 1.10, numpy 1.24 (Debian 12).
"""
import itertools
import os

import gemmi
import numpy as np
from scipy.spatial import cKDTree

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "render", "build_counts.txt")
TESTDATA = "/work/shared/testdata/cif"
# The slack the atom generation allows at the faces of the drawing range.
SLACK = 2e-5

cases = [("LaCl3", "LaCl3.cif", ("La", "Cl", 3.2)),
         ("MAPbBr3", "CCDC_1446529_Pm-3m.cif", ("Pb", "Br", 3.2))]

with open(OUT, "w") as f:
    f.write("# written by tools/make_build_counts_fixture.py (gemmi, scipy cKDTree)\n")
    for name, path, (a1, a2, dmax) in cases:
        st = gemmi.read_small_structure(os.path.join(TESTDATA, path))
        sg = st.find_spacegroup()
        cell = st.cell
        f.write("case %s %s\n" % (name, path))
        f.write("cell %.8f %.8f %.8f %.8f %.8f %.8f\n" % (cell.a, cell.b, cell.c, cell.alpha,
                                                           cell.beta, cell.gamma))
        f.write("group %d\n" % sg.number)
        for s in st.sites:
            f.write("site %s %s %.8f %.8f %.8f\n" % (s.label, s.type_symbol, s.fract.x,
                                                      s.fract.y, s.fract.z))
        f.write("spec %s %s %g\n" % (a1, a2, dmax))
        # Every image of every site in the range, each position once: a site
        # on the position of an earlier site (disorder) adds no atom of its
        # own but shares that atom.
        atoms = []
        ops = sg.operations()
        for s in st.sites:
            images = []
            for op in ops:
                p = np.array(op.apply_to_xyz([s.fract.x, s.fract.y, s.fract.z]))
                p -= np.floor(p)
                p[np.abs(p - 1.0) < 1e-6] = 0.0
                if not any(np.allclose(p, q, atol=1e-4) for q in images):
                    images.append(p)
            for p in images:
                for t in itertools.product((-1, 0, 1), repeat=3):
                    q = p + np.array(t)
                    if np.all(q >= -SLACK) and np.all(q <= 1 + SLACK):
                        if not any(np.allclose(q, r, atol=1e-4) for _, r in atoms):
                            atoms.append((s.type_symbol, q))
        frac = np.array([q for _, q in atoms])
        cart = np.array([cell.orthogonalize(gemmi.Fractional(*q)).tolist() for q in frac])
        tree = cKDTree(cart)
        bonds = 0
        for i, j in tree.query_pairs(dmax):
            pair = {atoms[i][0], atoms[j][0]}
            if pair == {a1, a2}:
                bonds += 1
        f.write("counts %d %d\n" % (len(atoms), bonds))
print("wrote", OUT)
