#!/usr/bin/python3
"""Writes the PDB files that the format tests read (tests/data/formats/pdb/)
with the libraries and programs that write them, and what those tools read
back from each: gemmi for the crystals (cell, space group, atoms with their
fractional coordinates, occupancies and B), Open Babel for the molecules
(Cartesian coordinates and, from the same molecule written as an MDL
molfile, its bonds).

Writers and readers: gemmi 0.5.7 (python3-gemmi), Open Babel 3.1.1
(obabel, Debian package openbabel).

Run with /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/make_pdb_fixtures.py
reference.txt holds one block per fixture:
    file NAME
    cell a b c alpha beta gamma        (crystals)
    spacegroup NUMBER                   (crystals)
    molecule                            (molecules)
    atom NAME ELEMENT x y z occ B       (fractional, or Cartesian angstrom)
    bond I J                            (0-based atom indices, molecules)
"""
import os
import subprocess
import tempfile

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "formats", "pdb")


def add_residue(chain, name, seq, atoms):
    res = gemmi.Residue()
    res.name = name
    res.seqid = gemmi.SeqId(seq, " ")
    for aname, elem, pos, occ, b in atoms:
        a = gemmi.Atom()
        a.name = aname
        a.element = gemmi.Element(elem)
        a.pos = gemmi.Position(*pos)
        a.occ = occ
        a.b_iso = b
        res.add_atom(a)
    chain.add_residue(res)


def crystal(cell, hm, chains):
    st = gemmi.Structure()
    st.cell = gemmi.UnitCell(*cell)
    st.spacegroup_hm = hm
    model = gemmi.Model("1")
    for cname, residues in chains:
        ch = gemmi.Chain(cname)
        for r in residues:
            add_residue(ch, *r)
        model.add_chain(ch)
    st.add_model(model)
    st.setup_entities()
    return st


class Reference:
    def __init__(self):
        self.lines = []

    def crystal_from(self, name, path):
        st = gemmi.read_structure(path)
        c = st.cell
        self.lines.append("file %s" % name)
        self.lines.append("cell %.6f %.6f %.6f %.6f %.6f %.6f" %
                          (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
        sg = st.find_spacegroup()
        self.lines.append("spacegroup %d" % (sg.number if sg else 0))
        for cra in st[0].all():
            f = st.cell.fractionalize(cra.atom.pos)
            self.lines.append("atom %s %s %.7f %.7f %.7f %.4f %.4f" % (
                cra.atom.name, cra.atom.element.name, f.x, f.y, f.z,
                cra.atom.occ, cra.atom.b_iso))

    def molecule_from(self, name, pdb, mol):
        st = gemmi.read_structure(pdb)
        self.lines.append("file %s" % name)
        self.lines.append("molecule")
        for cra in st[0].all():
            p = cra.atom.pos
            self.lines.append("atom %s %s %.4f %.4f %.4f %.4f %.4f" % (
                cra.atom.name, cra.atom.element.name, p.x, p.y, p.z,
                cra.atom.occ, cra.atom.b_iso))
        # The bond table of the molfile Open Babel writes for the same
        # molecule: counts line, atom block, then "aaabbbttt" rows.
        with open(mol) as f:
            lines = f.read().splitlines()
        natoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
        for line in lines[4 + natoms:4 + natoms + nbonds]:
            i, j = int(line[0:3]), int(line[3:6])
            self.lines.append("bond %d %d" % (i - 1, j - 1))


def main():
    os.makedirs(OUT, exist_ok=True)
    ref = Reference()

    # A monoclinic crystal of two chains (TER records between them), atoms
    # whose names hide their element (CA, OG, SD) and a metal ion.
    mono = crystal(
        [12.345, 8.765, 15.432, 90.0, 103.7, 90.0], "P 1 21/c 1",
        [("A", [("SER", 1, [("N", "N", (1.234, 2.345, 3.456), 1.0, 12.5),
                            ("CA", "C", (2.111, 2.987, 4.321), 1.0, 13.25),
                            ("OG", "O", (3.5, 1.25, 5.75), 0.5, 20.0)]),
                ("MET", 2, [("SD", "S", (-1.5, 4.25, 7.125), 1.0, 15.0),
                            ("CE", "C", (-2.75, 5.5, 8.0), 1.0, 18.75)])]),
         ("B", [("FE", 3, [("FE", "Fe", (6.0, 7.0, 8.0), 1.0, 9.5)]),
                ("HOH", 4, [("O", "O", (9.125, -3.5, 11.0), 0.75, 30.0)])])])
    path = os.path.join(OUT, "gemmi_mono.pdb")
    mono.write_pdb(path)
    ref.crystal_from("gemmi_mono.pdb", path)

    # A rhombohedral group on hexagonal axes, written "H 3" by gemmi.
    rhomb = crystal(
        [10.0, 10.0, 24.0, 90.0, 90.0, 120.0], "R 3:H",
        [("A", [("ZN", 1, [("ZN", "Zn", (1.0, 2.0, 3.0), 1.0, 10.0)]),
                ("CL", 2, [("CL", "Cl", (4.5, -1.25, 6.0), 1.0, 11.0)])])])
    path = os.path.join(OUT, "gemmi_rhomb.pdb")
    rhomb.write_pdb(path)
    ref.crystal_from("gemmi_rhomb.pdb", path)

    # Molecules with CONECT records from Open Babel.
    with tempfile.TemporaryDirectory() as tmp:
        xyz = os.path.join(tmp, "m.xyz")
        with open(xyz, "w") as f:
            f.write("9\nethanol\n"
                    "C -0.0017 1.0093 0.0000\nC -0.0017 -0.5107 0.0000\n"
                    "O 1.3513 -0.9457 0.0000\nH -1.0256 1.3904 0.0000\n"
                    "H 0.5112 1.3889 0.8876\nH 0.5112 1.3889 -0.8876\n"
                    "H -0.5225 -0.8928 0.8834\nH -0.5225 -0.8928 -0.8834\n"
                    "H 1.3592 -1.9187 0.0000\n")
        for name, fmt in (("openbabel_ethanol.pdb", "pdb"), ("openbabel_ethanol.mol", "mol")):
            subprocess.run(["obabel", "-ixyz", xyz, "-o" + fmt, "-O", os.path.join(OUT, name)],
                           check=True, capture_output=True)
    ref.molecule_from("openbabel_ethanol.pdb", os.path.join(OUT, "openbabel_ethanol.pdb"),
                      os.path.join(OUT, "openbabel_ethanol.mol"))
    os.remove(os.path.join(OUT, "openbabel_ethanol.mol"))

    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("\n".join(ref.lines) + "\n")


if __name__ == "__main__":
    main()
