#!/usr/bin/python3
"""Writes the MDL molfile and CSSR fixtures of the format tests
(tests/data/formats/records/) with Open Babel, from structures defined here,
and the reference the tests compare with: the structure each file was
written from (Cartesian coordinates of a molecule, fractional coordinates
and cell of a crystal) and the bonds that Open Babel perceives for the
molecule, taken from its Tinker XYZ output (an independent bond table).

Writer: Open Babel 3.1.1 (obabel, Debian package openbabel).

Run with /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/make_record_format_fixtures.py
reference.txt holds one block per fixture:
    file NAME
    cell a b c alpha beta gamma        (crystals)
    molecule                           (molecules)
    site SYMBOL x y z                  (fractional, or Cartesian angstrom)
    bond I J                           (atoms numbered from 1)
"""
import math
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "formats", "records")

# 2-chloroethanol: a molecule with C, Cl and O, hydrogens included.
MOLECULE = [
    ("C", -0.0012, 1.4240, 0.0108),
    ("C", 0.0021, -0.0894, 0.0021),
    ("O", 1.3533, -0.5535, -0.0066),
    ("Cl", -0.8543, 2.1187, 1.3897),
    ("H", -0.5086, 1.7816, -0.8882),
    ("H", 1.0255, 1.7897, 0.0357),
    ("H", -0.5113, -0.4503, 0.8998),
    ("H", -0.5087, -0.4410, -0.8980),
    ("H", 1.3320, -1.5201, -0.0119),
]

# A triclinic crystal (no symmetry) with fractional coordinates: its CSSR
# file holds Cartesian coordinates of a cell with three oblique angles.
CELL = (6.4191, 6.5231, 7.0447, 91.7795, 103.9742, 118.8366)
CRYSTAL = [
    ("Re", 0.941765, 0.689477, 0.508074),
    ("Re", 0.512504, 0.714417, 0.502091),
    ("S", 0.747986, 0.132548, 0.675884),
    ("S", 0.731273, 0.347810, 0.266796),
    ("S", 0.250000, 0.900000, 0.100000),
]


def obabel(args):
    return subprocess.run(["obabel"] + args, check=True, capture_output=True, text=True).stdout


def version():
    return obabel(["-V"]).split("--")[0].strip()


def write_xyz(path, atoms):
    with open(path, "w") as f:
        f.write("%d\n2-chloroethanol\n" % len(atoms))
        for s, x, y, z in atoms:
            f.write("%-2s %10.4f %10.4f %10.4f\n" % (s, x, y, z))


def write_cif(path):
    with open(path, "w") as f:
        f.write("data_triclinic\n")
        names = ["a", "b", "c", "alpha", "beta", "gamma"]
        for i, v in enumerate(CELL):
            kind = "length" if i < 3 else "angle"
            f.write("_cell_%s_%s %.4f\n" % (kind, names[i], v))
        f.write("_symmetry_space_group_name_H-M 'P 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n")
        f.write("loop_\n_atom_site_label\n_atom_site_type_symbol\n")
        f.write("_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n")
        for i, (s, x, y, z) in enumerate(CRYSTAL):
            f.write("%s%d %s %.6f %.6f %.6f\n" % (s, i + 1, s, x, y, z))


def tinker_bonds(xyz):
    """Bonds (i < j) from Open Babel's Tinker XYZ output of the molecule."""
    bonds = set()
    lines = obabel([xyz, "-otxyz"]).splitlines()
    for line in lines[1:]:
        w = line.split()
        if len(w) < 6:
            continue
        i = int(w[0])
        for j in map(int, w[6:]):
            bonds.add((min(i, j), max(i, j)))
    return sorted(bonds)


def main():
    os.makedirs(OUT, exist_ok=True)
    ref = ["# versions: %s" % version()]
    with tempfile.TemporaryDirectory() as tmp:
        xyz = os.path.join(tmp, "chloroethanol.xyz")
        write_xyz(xyz, MOLECULE)
        for name, fmt in (("chloroethanol.mol", "mol"), ("chloroethanol.cssr", "cssr")):
            text = obabel([xyz, "-o" + fmt])
            with open(os.path.join(OUT, name), "w") as f:
                f.write(text)
            ref.append("file %s" % name)
            ref.append("molecule")
            for s, x, y, z in MOLECULE:
                ref.append("site %s %.4f %.4f %.4f" % (s, x, y, z))
            if fmt == "mol":
                for i, j in tinker_bonds(xyz):
                    ref.append("bond %d %d" % (i, j))
        cif = os.path.join(tmp, "triclinic.cif")
        write_cif(cif)
        text = obabel([cif, "-ocssr"])
        with open(os.path.join(OUT, "triclinic.cssr"), "w") as f:
            f.write(text)
        ref.append("file triclinic.cssr")
        ref.append("cell " + " ".join("%.4f" % v for v in CELL))
        for s, x, y, z in CRYSTAL:
            ref.append("site %s %.6f %.6f %.6f" % (s, x, y, z))
    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("\n".join(ref) + "\n")


if __name__ == "__main__":
    main()
