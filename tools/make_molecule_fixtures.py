#!/usr/bin/python3
"""Writes the XYZ and Chem3D molecule files that the molecule-format tests
read (tests/data/formats/molecule/), with the libraries and programs that
write them, and the reference each gives: element symbols and Cartesian
coordinates (angstrom) from ase, and bonded pairs from Open Babel.

Writers: ase 3.22.1 (XYZ, with its extended comment line; molecules from
ase.build.molecule), Open Babel 3.1.1 (`obabel`: XYZ and Chem3D Cartesian 1,
the ".cc1" layout; bonds perceived by Open Babel and read from its SDF
output, an independent text from the Chem3D file).

Run with /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/make_molecule_fixtures.py
The reference file reference.txt holds one block per fixture:
    file NAME
    atom SYMBOL x y z        (Cartesian, angstrom, file order)
    bond I J                 (0-based atom indices, I < J; Chem3D only)
"""
import os
import subprocess
import tempfile

import ase
import ase.build
import ase.io
from ase import Atoms

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "formats", "molecule")


def obabel(src, fmt, title="molecule"):
    return subprocess.run(["obabel", src, "-o" + fmt, "--title", title], check=True,
                          capture_output=True, text=True).stdout


def sdf_bonds(text):
    lines = text.splitlines()
    counts = lines[3]
    natoms, nbonds = int(counts[0:3]), int(counts[3:6])
    bonds = []
    for line in lines[4 + natoms:4 + natoms + nbonds]:
        i, j = int(line[0:3]) - 1, int(line[3:6]) - 1
        bonds.append((min(i, j), max(i, j)))
    return sorted(bonds)


def reference_block(name, atoms, bonds=None):
    out = ["file %s" % name]
    for s, p in zip(atoms.get_chemical_symbols(), atoms.positions):
        out.append("atom %s %.8f %.8f %.8f" % (s, p[0], p[1], p[2]))
    for i, j in bonds or []:
        out.append("bond %d %d" % (i, j))
    return "\n".join(out) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    blocks = []
    with tempfile.TemporaryDirectory() as tmp:
        # ase writes its extended XYZ (a Properties=... comment line).
        ethanol = ase.build.molecule("CH3CH2OH")
        ethanol.info.clear()
        path = os.path.join(OUT, "ethanol_ase.xyz")
        ase.io.write(path, ethanol, format="xyz")
        blocks.append(reference_block("ethanol_ase.xyz", ase.io.read(path)))

        # Open Babel: plain XYZ and Chem3D from the same molecule, with the
        # bonds it perceives.
        for mol in ("C6H6", "CH3COOH"):
            atoms = ase.build.molecule(mol)
            src = os.path.join(tmp, mol + ".xyz")
            ase.io.write(src, atoms, format="xyz")
            xyz = obabel(src, "xyz", mol + " from Open Babel")
            name = "%s_obabel.xyz" % mol.lower()
            with open(os.path.join(OUT, name), "w") as f:
                f.write(xyz)
            blocks.append(reference_block(name, ase.io.read(os.path.join(OUT, name))))
            cc1 = obabel(src, "c3d1")
            name = "%s_obabel.cc1" % mol.lower()
            with open(os.path.join(OUT, name), "w") as f:
                f.write(cc1)
            # The Chem3D file keeps four decimals.
            rounded = atoms.copy()
            rounded.positions = atoms.positions.round(4)
            blocks.append(reference_block(name, rounded, sdf_bonds(obabel(src, "sdf"))))

        # One atom, and two atoms at one point.
        for name, atoms in (("lone_ase.xyz", Atoms("Ar", positions=[(1.5, -2.0, 0.25)])),
                            ("coincident_ase.xyz",
                             Atoms("NaCl", positions=[(0.5, 0.5, 0.5), (0.5, 0.5, 0.5)]))):
            path = os.path.join(OUT, name)
            ase.io.write(path, atoms, format="xyz")
            blocks.append(reference_block(name, ase.io.read(path)))

    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("# made by tools/make_molecule_fixtures.py with ase %s and %s\n"
                % (ase.__version__, subprocess.run(["obabel", "-V"], capture_output=True,
                                                   text=True).stdout.strip()))
        f.write("".join(blocks))


if __name__ == "__main__":
    main()
