#!/usr/bin/python3
"""Writes legal files of shapes other programs write and read, which the
readers must take as they stand (tests/data/formats/legal/), and the
reference that ase gives for each: lattice parameters and fractional
coordinates of a crystal, Cartesian coordinates of a molecule.

- water_REVCON: a DL_POLY CONFIG of 140 SPC waters and one sodium ion, with
  record level 2 and the key line "2 1 917 0.5E-03" (levcfg, imcon, then a
  time step and its length, not an atom count), as DL_POLY test cases
  ship it;
- fragment_no_end.pdb: a PDB fragment without an END record;
- long_title_POSCAR: a POSCAR whose title line is 5000 characters long;
- wrapped_POSCAR: a POSCAR whose species names and counts run over two lines
  each, as writers with short lines write them (ase reads only one-line
  lists: its reference is that of the same structure written on one line).
- bom_*: the same files as others here with a UTF-8 byte-order mark before
  their first line, as some editors save them (the reference is that of the
  file without the mark).

Run with /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/make_legal_reader_fixtures.py
"""
import io
import os

import numpy as np
import ase
import ase.io
from ase import Atoms

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "formats", "legal")
BOM = b"\xef\xbb\xbf"


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def crystal_block(name, atoms, frac=None):
    lines = ["file " + name, "cell " + " ".join("%.8f" % v for v in atoms.cell.cellpar())]
    frac = atoms.get_scaled_positions(wrap=False) if frac is None else frac
    for s, x in zip(atoms.get_chemical_symbols(), frac):
        lines.append("site %s %.8f %.8f %.8f" % (s, x[0], x[1], x[2]))
    return lines


def molecule_block(name, atoms):
    lines = ["file " + name, "molecule"]
    for s, x in zip(atoms.get_chemical_symbols(), atoms.positions):
        lines.append("site %s %.8f %.8f %.8f" % (s, x[0], x[1], x[2]))
    return lines


def revcon():
    """140 SPC waters on a jittered grid and one Na+, in a cubic box."""
    rng = np.random.RandomState(917)
    box = 16.4
    lines = ["SPC water and one sodium ion", "%10d%10d%10d%20s" % (2, 1, 917, "0.5E-03")]
    for k in range(3):
        v = [0.0, 0.0, 0.0]
        v[k] = box
        lines.append("%20.10f%20.10f%20.10f" % tuple(v))
    n = 0
    sites = []
    for i in range(6):
        for j in range(6):
            for k in range(4):
                if len(sites) >= 140 * 3:
                    break
                o = np.array([(i + 0.5) * box / 6, (j + 0.5) * box / 6, (k + 0.5) * box / 4]) - box / 2
                o += rng.uniform(-0.3, 0.3, 3)
                h1 = o + np.array([0.8164, 0.5773, 0.0])
                h2 = o + np.array([-0.8164, 0.5773, 0.0])
                sites += [("OW", o), ("HW", h1), ("HW", h2)]
    sites.append(("Na+", np.array([0.1, 0.2, 0.05]) * box))
    for label, r in sites:
        n += 1
        lines.append("%-8s%10d" % (label, n))
        lines.append("%20.10f%20.10f%20.10f" % tuple(r))
        lines.append("%20.10f%20.10f%20.10f" % tuple(rng.uniform(-5, 5, 3)))
        lines.append("%20.10f%20.10f%20.10f" % tuple(rng.uniform(-900, 900, 3)))
    write("water_REVCON", ("\n".join(lines) + "\n").encode())
    atoms = ase.io.read(os.path.join(OUT, "water_REVCON"), format="dlp4")
    assert len(atoms) == 421, len(atoms)
    # DL_POLY centres the cell on the origin.
    frac = np.linalg.solve(atoms.cell.array.T, (atoms.positions + atoms.cell.array.sum(axis=0) / 2).T).T
    return crystal_block("water_REVCON", atoms, frac)


def pdb_without_end():
    mol = Atoms("CH3CH2OH", positions=[
        (0.000, 0.000, 0.000), (1.089, 0.000, 0.000), (-0.363, 1.027, 0.000), (-0.363, -0.513, 0.889),
        (-0.727, -0.727, -1.186), (-0.364, -1.755, -1.186), (-0.364, -0.213, -2.075),
        (-2.157, -0.727, -1.186), (-2.480, -1.640, -1.186)])
    buf = io.StringIO()
    ase.io.write(buf, mol, format="proteindatabank")
    text = "".join(l for l in buf.getvalue().splitlines(keepends=True) if not l.startswith("END"))
    assert "END" not in text
    write("fragment_no_end.pdb", text.encode())
    atoms = ase.io.read(os.path.join(OUT, "fragment_no_end.pdb"), format="proteindatabank")
    assert len(atoms) == len(mol)
    return molecule_block("fragment_no_end.pdb", atoms)


def structure():
    return Atoms("Si2O4FeAl", cell=ase.geometry.cellpar_to_cell([5.1, 6.2, 7.3, 81, 97, 104]), pbc=True,
                 scaled_positions=[(0.1, 0.2, 0.3), (0.25, 0.95, 0.65), (0.6, 0.15, 0.85), (0.33, 0.71, 0.05),
                                   (0.5, 0.5, 0.5), (0.05, 0.4, 0.75), (0.9, 0.45, 0.55), (0.7, 0.3, 0.1)])


def poscars():
    blocks = []
    atoms = structure()
    buf = io.StringIO()
    ase.io.write(buf, atoms, format="vasp", direct=True, vasp5=True, label="x" * 5000)
    write("long_title_POSCAR", buf.getvalue().encode())
    back = ase.io.read(os.path.join(OUT, "long_title_POSCAR"), format="vasp")
    blocks.append(crystal_block("long_title_POSCAR", back))

    buf = io.StringIO()
    ase.io.write(buf, atoms, format="vasp", direct=True, vasp5=True, label="wrapped lists")
    write("oneline_POSCAR", buf.getvalue().encode())
    back = ase.io.read(os.path.join(OUT, "oneline_POSCAR"), format="vasp")
    lines = buf.getvalue().splitlines()
    names, counts = lines[5].split(), lines[6].split()
    assert len(names) == 4
    wrapped = lines[:5] + ["  " + " ".join(names[:2]), "  " + " ".join(names[2:]),
                           "  " + " ".join(counts[:2]), "  " + " ".join(counts[2:])] + lines[7:]
    write("wrapped_POSCAR", ("\n".join(wrapped) + "\n").encode())
    os.remove(os.path.join(OUT, "oneline_POSCAR"))
    blocks.append(crystal_block("wrapped_POSCAR", back))
    return blocks


def with_marks(blocks):
    """bom_ copies of the PDB and POSCAR files, and an XYZ and a CSSR file."""
    out = []
    for name in ("fragment_no_end.pdb", "wrapped_POSCAR"):
        with open(os.path.join(OUT, name), "rb") as f:
            write("bom_" + name, BOM + f.read())
        block = next(b for b in blocks if b[0] == "file " + name)
        out.append(["file bom_" + name] + block[1:])
    mol = Atoms("OH2", positions=[(0.0, 0.0, 0.119), (0.0, 0.763, -0.477), (0.0, -0.763, -0.477)])
    buf = io.StringIO()
    ase.io.write(buf, mol, format="xyz")
    # Line ends of both other kinds too.
    write("bom_water.xyz", BOM + buf.getvalue().replace("\n", "\r\n").encode())
    write("bom_cr_water.xyz", BOM + buf.getvalue().replace("\n", "\r").encode())
    atoms = ase.io.read(io.StringIO(buf.getvalue()), format="xyz")
    out.append(molecule_block("bom_water.xyz", atoms))
    out.append(molecule_block("bom_cr_water.xyz", atoms))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    blocks = [revcon(), pdb_without_end()] + poscars()
    blocks += with_marks(blocks)
    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("# Written by tools/make_legal_reader_fixtures.py (ase %s)\n" % ase.__version__)
        for b in blocks:
            f.write("\n".join(b) + "\n")


if __name__ == "__main__":
    main()
