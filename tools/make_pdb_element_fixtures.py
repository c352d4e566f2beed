#!/usr/bin/python3
"""Writes what gemmi makes of the elements of real PDB files and of atom
names whose element columns are blank, for the PDB element tests
(tests/data/formats/pdb/):

  archive/*.pdb        copies of the real files of SOURCE (entries of the
                       archive and the test files of gemmi and Open Babel;
                       README there names each file's origin and licence);
  names.pdb            one record per atom-name layout, element columns
                       blank, in the residues where those names occur;
  nmr_ensemble.pdb     an ensemble of three models as gemmi writes a
                       structure without a cell (the CRYST1 record of a
                       1 A cube that stands for none), its element columns
                       then blanked, as in older NMR entries;
  elements_gemmi.txt   per file: "file NAME", "models N" (models in the
                       file), "cell" or "molecule" (gemmi's is_crystal), and
                       "elements E1 E2 ..." of the first model in file
                       order, as gemmi 0.5.7 (python3-gemmi) infers them.

A file gemmi refuses only for its columns 79 and 80 (old files number their
lines in columns 73 to 80, which gemmi takes for a charge) is given to gemmi
with those two columns blanked; the block then says "blanked 79-80".

Run with /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/make_pdb_element_fixtures.py [SOURCE]
SOURCE defaults to /work/shared/testdata/formats/pdb.
"""
import glob
import os
import shutil
import sys

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "formats", "pdb")

# (record, name in columns 13-16, residue): the layouts of the format and
# the ones writers of fragments and ligands use.
NAMES = [
    ("ATOM", " N  ", "ALA"), ("ATOM", " CA ", "ALA"), ("ATOM", " HA ", "ALA"),
    ("ATOM", " HB1", "ALA"), ("ATOM", " OXT", "ALA"), ("ATOM", " HG ", "SER"),
    ("ATOM", " HE1", "MET"), ("ATOM", " SD ", "MET"), ("ATOM", "HG21", "THR"),
    ("ATOM", "1HG2", "THR"), ("ATOM", "HE21", "GLN"), ("ATOM", " SG ", "CYS"),
    ("ATOM", " NZ ", "LYS"), ("ATOM", "SE  ", "MSE"), ("ATOM", " P  ", " DA"),
    ("ATOM", " OP1", " DA"), ("ATOM", " O5'", " DA"), ("ATOM", "H5'1", " DA"),
    ("ATOM", " H61", " DA"), ("HETATM", "HG  ", " HG"), ("HETATM", "CL15", "LIG"),
    ("HETATM", "CL1 ", "FRG"), ("HETATM", " CL1", "FRG"), ("HETATM", "FE  ", "HEM"),
    ("HETATM", "FE1 ", "FES"), ("HETATM", "MG  ", " MG"), ("HETATM", "ZN  ", " ZN"),
    ("HETATM", "NA  ", " NA"), ("HETATM", "CA  ", " CA"), ("HETATM", "BR1 ", "LIG"),
    ("HETATM", "Br1 ", "LIG"), ("HETATM", "C210", "LIG"), ("HETATM", "H12 ", "LIG"),
    ("HETATM", "HO5 ", "LIG"), ("HETATM", "HE21", "LIG"), ("HETATM", "1C4A", "LIG"),
    ("HETATM", " O  ", "HOH"), ("HETATM", "O   ", "HOH"), ("HETATM", " C1 ", "LIG"),
]


def atom_line(serial, record, name, residue):
    return "%-6s%5d %-4s %3s A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s" % (
        record, serial, name, residue, serial, serial * 1.5, 2.0, 3.0, 1.0, 20.0, "")


def nmr_ensemble(path):
    st = gemmi.Structure()
    residues = [("THR", [("N", "N"), ("CA", "C"), ("CB", "C"), ("OG1", "O"), ("CG2", "C"),
                         ("H", "H"), ("HA", "H"), ("HB", "H"), ("HG1", "H"), ("HG21", "H"),
                         ("HG22", "H"), ("HG23", "H")]),
                ("SER", [("N", "N"), ("CA", "C"), ("OG", "O"), ("HG", "H")]),
                ("MET", [("SD", "S"), ("CE", "C"), ("HE1", "H"), ("HE2", "H")]),
                ("GLN", [("NE2", "N"), ("HE21", "H"), ("HE22", "H")])]
    for m in range(3):
        model = gemmi.Model(str(m + 1))
        chain = gemmi.Chain("A")
        k = 0
        for seq, (rname, atoms) in enumerate(residues):
            res = gemmi.Residue()
            res.name = rname
            res.seqid = gemmi.SeqId(seq + 1, " ")
            for aname, elem in atoms:
                a = gemmi.Atom()
                a.name = aname
                a.element = gemmi.Element(elem)
                a.pos = gemmi.Position(1.1 * k + 0.1 * m, 0.7 * (k % 5), 0.3 * k)
                a.occ = 1.0
                a.b_iso = 0.0
                res.add_atom(a)
                k += 1
            chain.add_residue(res)
        model.add_chain(chain)
        st.add_model(model)
    st.setup_entities()
    st.write_pdb(path)
    with open(path) as f:
        text = f.read()
    lines = [l[:76] + "  " + l[78:] if l.startswith(("ATOM", "HETATM")) else l
             for l in text.splitlines()]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def read(path):
    """gemmi's structure, and whether columns 79-80 had to be blanked."""
    try:
        return gemmi.read_structure(path), False
    except RuntimeError as e:
        if "charge" not in str(e):
            raise
    with open(path) as f:
        lines = f.read().splitlines()
    fixed = [l[:78] if l.startswith(("ATOM", "HETATM")) else l for l in lines]
    return gemmi.read_pdb_string("\n".join(fixed) + "\n"), True


def block(name, path):
    st, blanked = read(path)
    out = ["file " + name, "models %d" % len(st)]
    if blanked:
        out.append("blanked 79-80")
    out.append("cell" if st.cell.is_crystal() else "molecule")
    out.append("elements " + " ".join(cra.atom.element.name for cra in st[0].all()))
    return out


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/testdata/formats/pdb"
    archive = os.path.join(OUT, "archive")
    os.makedirs(archive, exist_ok=True)
    for path in sorted(glob.glob(os.path.join(source, "*.pdb"))):
        shutil.copyfile(path, os.path.join(archive, os.path.basename(path)))
    names = os.path.join(OUT, "names.pdb")
    with open(names, "w") as f:
        for i, (record, name, residue) in enumerate(NAMES):
            f.write(atom_line(i + 1, record, name, residue) + "\n")
        f.write("END\n")
    lines = block("names.pdb", names)
    nmr = os.path.join(OUT, "nmr_ensemble.pdb")
    nmr_ensemble(nmr)
    lines += block("nmr_ensemble.pdb", nmr)
    for path in sorted(glob.glob(os.path.join(archive, "*.pdb"))):
        lines += block("archive/" + os.path.basename(path), path)
    with open(os.path.join(OUT, "elements_gemmi.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
