#!/usr/bin/python3
"""Writes the structure files of simulation codes that the format tests read
(tests/data/formats/sim/) with the programs and libraries that write them,
and the reference that ase (or, for files ase cannot read, the structure the
file was written from) gives for each: lattice parameters and fractional
coordinates of a crystal, Cartesian coordinates of a molecule.

Writers: ase 3.22.1 (POSCAR, CHGCAR, CASTEP cell, XSF, WIEN2k struct,
geometry.in, DL_POLY CONFIG, cube, GAMESS input), pymatgen 2022.11.7
(POSCAR, XSF, FEFF input), Open Babel 3.1.1 (POSCAR, CONFIG, cube, GAMESS
input) and a real Elk run (elk-lapw 8.4.30, GEOMETRY.OUT).

Run with /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/make_simcode_fixtures.py
The reference file reference.txt holds one block per fixture:
    file NAME
    cell a b c alpha beta gamma        (crystals)
    molecule                           (molecules)
    site SYMBOL x y z                  (fractional, or Cartesian angstrom)
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import ase
import ase.io
from ase import Atoms
from ase.calculators.vasp import VaspChargeDensity
from ase.geometry import cellpar_to_cell
import pymatgen
from pymatgen.core import Lattice, Structure, Molecule
from pymatgen.io.vasp import Poscar
from pymatgen.io.xcrysden import XSF
from pymatgen.io.feff.inputs import Atoms as FeffAtoms

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "formats", "sim")
BOHR = 0.52917721067


def rotation():
    # A general rotation, so that no lattice vector lies along an axis.
    a, b, c = 0.4, -0.7, 1.1
    rx = np.array([[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]])
    ry = np.array([[np.cos(b), 0, np.sin(b)], [0, 1, 0], [-np.sin(b), 0, np.cos(b)]])
    rz = np.array([[np.cos(c), -np.sin(c), 0], [np.sin(c), np.cos(c), 0], [0, 0, 1]])
    return rz @ ry @ rx


def crystal():
    cell = cellpar_to_cell([5.1, 6.2, 7.3, 81.0, 97.0, 104.0]) @ rotation().T
    frac = [[0.1, 0.2, 0.3], [0.6, 0.15, 0.85], [0.33, 0.71, 0.05],
            [0.9, 0.45, 0.55], [0.25, 0.95, 0.65]]
    return Atoms("SiO2FeSi", scaled_positions=frac, cell=cell, pbc=True)


def water():
    return Atoms("OH2", positions=[[0.0, 0.0, 0.1173], [0.0, 0.7572, -0.4692],
                                   [0.0, -0.7572, -0.4692]])


class Reference:
    def __init__(self):
        self.lines = []

    def crystal(self, name, atoms, shift=0.0):
        self.lines.append("file %s" % name)
        self.lines.append("cell " + " ".join("%.8f" % v for v in atoms.cell.cellpar()))
        for s, p in zip(atoms.get_chemical_symbols(), atoms.get_scaled_positions(wrap=False)):
            self.lines.append("site %s %.8f %.8f %.8f" % ((s,) + tuple(p + shift)))

    def molecule(self, name, symbols, positions):
        self.lines.append("file %s" % name)
        self.lines.append("molecule")
        for s, p in zip(symbols, positions):
            self.lines.append("site %s %.8f %.8f %.8f" % ((s,) + tuple(p)))

    def write(self):
        with open("reference.txt", "w") as f:
            f.write("# Written by tools/make_simcode_fixtures.py (ase %s, pymatgen %s)\n"
                    % (ase.__version__, pymatgen.__version__ if hasattr(pymatgen, "__version__")
                       else "2022.11.7"))
            f.write("\n".join(self.lines) + "\n")


def path(name):
    # Relative to OUT (the working folder while writing), so that no
    # absolute path ends up inside a file.
    return name


def obabel(src, fmt, dst, *extra):
    subprocess.run(["obabel", src, "-o" + fmt, "-O", dst] + list(extra), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    os.makedirs(OUT, exist_ok=True)
    os.chdir(OUT)
    ref = Reference()
    xtal = crystal()
    mol = water()

    # ---- VASP
    ase.io.write(path("ase.vasp"), xtal, format="vasp", direct=True, vasp5=True)
    ref.crystal("ase.vasp", ase.io.read(path("ase.vasp"), format="vasp"))
    ase.io.write(path("ase_cart.vasp"), xtal, format="vasp", direct=False, vasp5=True)
    ref.crystal("ase_cart.vasp", ase.io.read(path("ase_cart.vasp"), format="vasp"))
    Poscar(Structure(Lattice(xtal.cell[:]), xtal.get_chemical_symbols(),
                     xtal.get_scaled_positions())).write_file(path("pymatgen.vasp"))
    ref.crystal("pymatgen.vasp", ase.io.read(path("pymatgen.vasp"), format="vasp"))
    # A charge density: the structure head, then the grid.
    chg = VaspChargeDensity(None)
    chg.atoms = [xtal]
    grid = np.arange(4 * 5 * 6, dtype=float).reshape(4, 5, 6) / 7.0
    chg.chg = [grid]
    chg.write(path("CHGCAR"), format="chgcar")
    ref.crystal("CHGCAR", ase.io.read(path("CHGCAR"), format="vasp"))

    # ---- CASTEP
    ase.io.write(path("ase_abs.cell"), xtal, format="castep-cell", positions_frac=False)
    ref.crystal("ase_abs.cell", ase.io.read(path("ase_abs.cell"), format="castep-cell"))
    ase.io.write(path("ase_frac.cell"), xtal, format="castep-cell", positions_frac=True)
    ref.crystal("ase_frac.cell", ase.io.read(path("ase_frac.cell"), format="castep-cell"))

    # ---- XSF
    ase.io.write(path("ase.xsf"), xtal, format="xsf")
    ref.crystal("ase.xsf", ase.io.read(path("ase.xsf"), format="xsf"))
    with open(path("pymatgen.xsf"), "w") as f:
        f.write(XSF(Structure(Lattice(xtal.cell[:]), xtal.get_chemical_symbols(),
                              xtal.get_scaled_positions())).to_string())
    ref.crystal("pymatgen.xsf", ase.io.read(path("pymatgen.xsf"), format="xsf"))

    # ---- WIEN2k (the Bohr radius of these files is 0.529177)
    ase.io.write(path("ase.struct"), xtal, format="struct")
    ref.crystal("ase.struct", ase.io.read(path("ase.struct"), format="struct"))

    # ---- FHI-aims
    ase.io.write(path("geometry_frac.in"), xtal, format="aims", scaled=True)
    ref.crystal("geometry_frac.in", ase.io.read(path("geometry_frac.in"), format="aims"))
    ase.io.write(path("geometry_cart.in"), xtal, format="aims", scaled=False)
    ref.crystal("geometry_cart.in", ase.io.read(path("geometry_cart.in"), format="aims"))

    # ---- DL_POLY: positions from the cell centre, so the fractional
    # coordinates are ase's (which keeps the file's origin) plus 1/2.
    ase.io.write(path("ase_CONFIG"), xtal, format="dlp4")
    ref.crystal("ase_CONFIG", ase.io.read(path("ase_CONFIG"), format="dlp4"), shift=0.5)

    # ---- cube: atoms relative to the grid origin
    origin = np.array([-2.0, -1.5, -3.0])
    box = water()
    box.cell = [6.0, 5.0, 7.0]
    box.positions -= origin
    data = np.fromfunction(lambda i, j, k: np.sin(i + 2 * j) + 0.1 * k, (6, 5, 7))
    ase.io.write(path("ase.cube"), box, format="cube", data=data)
    back = ase.io.cube.read_cube(open(path("ase.cube")))
    ref.molecule("ase.cube", back["atoms"].get_chemical_symbols(),
                 back["atoms"].positions - back["origin"][:3])

    # ---- GAMESS (C1): the positions written
    ase.io.write(path("ase_gamess.inp"), mol, format="gamess-us-in")
    ref.molecule("ase_gamess.inp", mol.get_chemical_symbols(), mol.positions)

    # ---- FEFF: the cluster pymatgen writes around the absorbing atom
    st = Structure.from_spacegroup("Fm-3m", Lattice.cubic(5.64), ["Na", "Cl"],
                                   [[0, 0, 0], [0.5, 0.5, 0.5]])
    fa = FeffAtoms(st, "Na", 4.0)
    with open(path("pymatgen_feff.inp"), "w") as f:
        f.write("TITLE NaCl cluster\n\n")
        f.write(str(fa) + "\n")
    # The atom lines in the order written (by distance from the absorber).
    rows = fa.get_lines()
    ref.molecule("pymatgen_feff.inp", [r[4] for r in rows],
                 [[float(v) for v in r[:3]] for r in rows])

    # ---- Open Babel, from a CIF of the same crystal and an XYZ of water
    tmp = tempfile.mkdtemp()
    try:
        cif = os.path.join(tmp, "x.cif")
        ase.io.write(cif, xtal, format="cif")
        obabel(cif, "POSCAR", path("openbabel.vasp"))
        ref.crystal("openbabel.vasp", ase.io.read(path("openbabel.vasp"), format="vasp"))
        # Open Babel writes no cell lines (boundary key 0): the atoms come
        # back as a molecule, in the frame with a along x.
        obabel(cif, "CONFIG", path("openbabel_CONFIG"))
        std = Atoms(xtal.get_chemical_symbols(), cell=cellpar_to_cell(xtal.cell.cellpar()),
                    scaled_positions=xtal.get_scaled_positions())
        ref.molecule("openbabel_CONFIG", std.get_chemical_symbols(), std.positions)
        xyz = os.path.join(tmp, "w.xyz")
        ase.io.write(xyz, mol, format="xyz")
        obabel(xyz, "gamin", path("openbabel_gamess.inp"), "--title", "water")
        ref.molecule("openbabel_gamess.inp", mol.get_chemical_symbols(), mol.positions)
        obabel(xyz, "CONFIG", path("openbabel_water_CONFIG"), "--title", "water")
        ref.molecule("openbabel_water_CONFIG", mol.get_chemical_symbols(), mol.positions)
    finally:
        shutil.rmtree(tmp)

    # ---- Elk: a real run writes GEOMETRY.OUT as it starts
    run = tempfile.mkdtemp()
    try:
        with open(os.path.join(run, "elk.in"), "w") as f:
            f.write(ELK_INPUT)
        subprocess.run(["elk-lapw"], cwd=run, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
        shutil.copy(os.path.join(run, "GEOMETRY.OUT"), os.path.join(OUT, "elk_GEOMETRY.OUT"))
    finally:
        shutil.rmtree(run)
    ref.crystal("elk_GEOMETRY.OUT", ase.io.read(path("elk_GEOMETRY.OUT"), format="elk"))

    ref.write()


# Rock salt with a lattice that is not cubic, so that the vectors and the
# positions of two species are all checked; one SCF step is enough.
ELK_INPUT = """tasks
  0

maxscl
  1

sppath
  '/usr/share/elk-lapw/species/'

avec
  5.3  0.2  0.1
  0.4  5.6 -0.3
  0.0  0.5  6.1

scale
  1.0

atoms
  2
  'Na.in'
  1
  0.0  0.0  0.0
  'Cl.in'
  3
  0.5  0.5  0.5
  0.1  0.3  0.7
  0.6  0.2  0.4

ngridk
  1  1  1

rgkmax
  4.0

lmaxapw
  6
"""


if __name__ == "__main__":
    main()
