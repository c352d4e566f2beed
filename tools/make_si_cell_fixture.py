#!/usr/bin/python3
"""Writes tests/data/gui/si_diamond.cell, the primitive cell of diamond-type
silicon (a = 5.431 angstrom, two atoms) as a CASTEP cell file with
fractional positions, through ase's CASTEP writer, and prints the Si-Si
nearest-neighbour distance and count that ase's neighbour list finds (the
bond dialog test expects four neighbours at that distance).

Run with /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/make_si_cell_fixture.py
Made with ase 3.22.1 (Debian's python3-ase).
"""
import os
import warnings

import ase
import ase.io
from ase.build import bulk
from ase.neighborlist import neighbor_list

warnings.simplefilter("ignore")
HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "..", "tests", "data", "gui")

atoms = bulk("Si", "diamond", a=5.431)
# Written from the output folder, so the file's header names it alone.
os.chdir(OUT_DIR)
ase.io.write("si_diamond.cell", atoms, format="castep-cell", positions_frac=True)
i, j, d = neighbor_list("ijd", atoms, 2.6)
counts = [int((i == k).sum()) for k in range(len(atoms))]
print("ase", ase.__version__, "neighbours within 2.6 A:", counts, "distance %.4f" % d.min())
