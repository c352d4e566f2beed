#!/usr/bin/python3
"""Writes tests/data/volume/grids/spin_CHGCAR: a spin-polarised VASP grid
file as pymatgen writes it (the total grid, then the difference grid with
its own point counts, no augmentation lines between them), 4 x 5 x 6 points
in a triclinic cell of two atoms, values from a seeded generator.

    make_spin_grid_fixture.py

Made with pymatgen 2022.11.7 and numpy 1.24.2 (Debian 12).
"""
import os

import numpy as np
import pymatgen.core as mg
from pymatgen.io.vasp.inputs import Poscar
from pymatgen.io.vasp.outputs import Chgcar

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "volume", "grids", "spin_CHGCAR")


def main():
    lattice = mg.Lattice.from_parameters(3.0, 3.2, 3.4, 80, 95, 100)
    structure = mg.Structure(lattice, ["Li", "O"], [[0, 0, 0], [0.5, 0.4, 0.3]])
    rng = np.random.default_rng(7)
    total = rng.uniform(0.1, 2.0, (4, 5, 6))
    diff = rng.uniform(-0.2, 0.2, (4, 5, 6))
    Chgcar(Poscar(structure), {"total": total, "diff": diff}).write_file(OUT)


if __name__ == "__main__":
    main()
