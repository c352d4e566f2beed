#!/usr/bin/python3
"""CIF files written by outside programs, and what outside readers make of
every CIF under tests/data/formats/cif/.

Writes:
  tests/data/formats/cif/gen_*.cif   structures written by cctbx
      (xray.structure.as_cif_simple), pymatgen (CifWriter, also with
      magnetic moments), ase (io.write) and gemmi
      (SmallStructure.make_cif_block), over a spread of space groups and
      settings: origin choices, monoclinic cells on each unique axis,
      rhombohedral groups on hexagonal and rhombohedral axes;
  tests/data/formats/cif_reference.txt   for each file the first data
      block as gemmi.read_small_structure reads it (cell, sites with
      label, element, fractional coordinates, occupancy, U_iso and U_ij),
      and, where cctbx (iotbx.cif) reads the file, its space-group number
      and the sites expanded to P 1 (expand_to_p1, sites_mod_positive).

Run with the Debian packages: /usr/bin/python3 tools/make_cif_fixtures.py
"""
import glob
import io
import math
import os
import sys

import ase
import ase.io
import gemmi
import pymatgen.core
from ase.spacegroup import crystal as ase_crystal
from cctbx import crystal, xray
from cctbx.array_family import flex
from iotbx import cif as iotbx_cif
from pymatgen.core import Lattice, Structure
from pymatgen.io.cif import CifWriter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIR = os.path.join(ROOT, "tests", "data", "formats", "cif")
REF = os.path.join(ROOT, "tests", "data", "formats", "cif_reference.txt")


def cctbx_files():
    # (name, symbol, cell, sites as (label, xyz, u, occupancy, aniso?))
    general = [("Fe1", (0.1234, 0.2071, 0.3312), 0.011, 1.0, True),
               ("O1", (0.4102, 0.0377, 0.1893), 0.021, 0.75, False),
               ("O2", (0.0, 0.0, 0.0), 0.015, 1.0, False)]
    cases = [
        ("p21c_b", "P 1 21/c 1", (5.1, 6.2, 7.3, 90, 101.5, 90)),
        ("p21b_c", "P 1 1 21/b", (5.1, 6.2, 7.3, 90, 90, 104.2)),
        ("p21c_a", "P 21/c 1 1", (5.1, 6.2, 7.3, 96.3, 90, 90)),
        ("c2c", "C 1 2/c 1", (12.1, 5.2, 6.3, 90, 103.1, 90)),
        ("i2a", "I 1 2/a 1", (9.1, 5.2, 8.3, 90, 95.4, 90)),
        ("fd3m_1", "F d -3 m :1", (8.1, 8.1, 8.1, 90, 90, 90)),
        ("fd3m_2", "F d -3 m :2", (8.1, 8.1, 8.1, 90, 90, 90)),
        ("r3m_h", "R -3 m :H", (5.0, 5.0, 14.0, 90, 90, 120)),
        ("r3m_r", "R -3 m :R", (5.5, 5.5, 5.5, 71, 71, 71)),
        ("p4nbm_1", "P 4/n b m :1", (6.2, 6.2, 5.1, 90, 90, 90)),
        ("p4nbm_2", "P 4/n b m :2", (6.2, 6.2, 5.1, 90, 90, 90)),
        ("i41amd_2", "I 41/a m d :2", (4.1, 4.1, 9.3, 90, 90, 90)),
        ("p63mmc", "P 63/m m c", (3.1, 3.1, 5.2, 90, 90, 120)),
        ("p212121", "P 21 21 21", (5.1, 6.2, 7.3, 90, 90, 90)),
        ("cmce", "C m c e", (6.1, 7.2, 8.3, 90, 90, 90)),
        ("pnma", "P n m a", (6.1, 7.2, 8.3, 90, 90, 90)),
        ("p31_2_1", "P 31 2 1", (4.9, 4.9, 5.4, 90, 90, 120)),
        ("pa3", "P a -3", (5.4, 5.4, 5.4, 90, 90, 90)),
    ]
    for name, symbol, cell in cases:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        scatterers = flex.xray_scatterer()
        for label, xyz, u, occ, aniso in general:
            scatterers.append(xray.scatterer(label, site=xyz, u=u, occupancy=occ))
        xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
        xs.scatterers()[0].convert_to_anisotropic(xs.unit_cell())
        out = io.StringIO()
        xs.as_cif_simple(out=out, data_name="cctbx_" + name)
        yield "gen_cctbx_%s.cif" % name, out.getvalue()


def pymatgen_files():
    cases = [
        ("rutile", "P4_2/mnm", Lattice.tetragonal(4.594, 2.959), ["Ti", "O"],
         [[0, 0, 0], [0.3053, 0.3053, 0]]),
        ("nacl", "Fm-3m", Lattice.cubic(5.64), ["Na", "Cl"], [[0, 0, 0], [0.5, 0.5, 0.5]]),
        ("graphite", "P6_3/mmc", Lattice.hexagonal(2.46, 6.7), ["C", "C"],
         [[0, 0, 0.25], [1 / 3, 2 / 3, 0.25]]),
        ("corundum", "R-3c", Lattice.hexagonal(4.759, 12.99), ["Al", "O"],
         [[0, 0, 0.3523], [0.3064, 0, 0.25]]),
        ("monoclinic", "P2_1/c", Lattice.monoclinic(5.1, 6.2, 7.3, 101.5), ["Fe", "O"],
         [[0.1234, 0.2071, 0.3312], [0.4102, 0.0377, 0.1893]]),
    ]
    for name, sg, lattice, species, coords in cases:
        s = Structure.from_spacegroup(sg, lattice, species, coords)
        yield "gen_pymatgen_%s.cif" % name, str(CifWriter(s, symprec=0.01))
    # Magnetic moments along the axes (a P 1 cell with the moment loop).
    s = Structure(Lattice.orthorhombic(4.1, 5.2, 6.3), ["Fe", "Fe", "O"],
                  [[0, 0, 0], [0.5, 0.5, 0.5], [0.25, 0.25, 0.25]],
                  site_properties={"magmom": [[1.5, 0, 2.0], [-1.5, 0, -2.0], [0, 0, 0]]})
    yield "gen_pymatgen_magnetic.mcif", str(CifWriter(s, write_magmoms=True))


def ase_files(tmp):
    cases = [
        ("si", ase_crystal("Si", [(0, 0, 0)], spacegroup=227, cellpar=[5.43] * 3 + [90] * 3)),
        ("mgo_hex", ase_crystal(["Mg", "O"], [(0, 0, 0), (0.3, 0.1, 0.25)], spacegroup=194,
                                cellpar=[3.2, 3.2, 5.2, 90, 90, 120])),
    ]
    for name, atoms in cases:
        path = os.path.join(tmp, name + ".cif")
        ase.io.write(path, atoms, format="cif")
        with open(path) as f:
            yield "gen_ase_%s.cif" % name, f.read()


def gemmi_files():
    cases = [
        ("p21n", "P 1 21/n 1", (7.1, 8.2, 9.3, 90, 97.5, 90)),
        ("r3c_h", "R -3 c:H", (4.759, 4.759, 12.99, 90, 90, 120)),
        ("fm3m", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90)),
    ]
    general = [("Fe1", "Fe", (0.1234, 0.2071, 0.3312), 0.011),
               ("O1", "O", (0.4102, 0.0377, 0.1893), 0.021)]
    special = [("Na1", "Na", (0.0, 0.0, 0.0), 0.011), ("Cl1", "Cl", (0.5, 0.5, 0.5), 0.021)]
    for name, hm, cell in cases:
        st = gemmi.SmallStructure()
        st.cell = gemmi.UnitCell(*cell)
        st.spacegroup_hm = hm
        for label, el, xyz, u in (special if name == "fm3m" else general):
            site = gemmi.SmallStructure.Site()
            site.label = label
            site.type_symbol = el
            site.element = gemmi.Element(el)
            site.fract = gemmi.Fractional(*xyz)
            site.occ = 1.0
            site.u_iso = u
            st.add_site(site)
        block = st.make_cif_block()
        block.name = "gemmi_" + name
        doc = gemmi.cif.Document()
        doc.add_copied_block(block)
        yield "gen_gemmi_%s.cif" % name, doc.as_string()


def fmt(v):
    return "nan" if v is None or (isinstance(v, float) and math.isnan(v)) else "%.9g" % v


def reference(path):
    lines = ["file %s" % os.path.basename(path)]
    # The first block that gives a cell, as the reader makes its first phase.
    try:
        doc = gemmi.cif.read_file(path)
        blocks = [b for b in doc if b.find_value("_cell_length_a") or b.find_value("_cell.length_a")]
        st = gemmi.make_small_structure_from_block(blocks[0])
    except Exception as e:  # noqa: BLE001 - the malformed file, duplicate tags
        lines.append("# gemmi: %s" % str(e).replace(path, "").replace("\n", " "))
        st = None
    if st is not None:
        # gemmi gives 0 for an isotropic value the file does not give.
        block = blocks[0]
        iso = None
        for t in ("_atom_site_U_iso_or_equiv", "_atom_site.U_iso_or_equiv",
                  "_atom_site_B_iso_or_equiv", "_atom_site.B_iso_or_equiv"):
            if len(block.find_values(t)):
                iso = [v not in ("?", ".") for v in block.find_values(t)]
        c = st.cell
        cell = [c.a, c.b, c.c, c.alpha, c.beta, c.gamma]
        # The small-structure reader of this gemmi knows only the
        # underscore form of the cell tags; the dotted form is read from
        # the block by gemmi's CIF parser.
        if not block.find_value("_cell_length_a"):
            cell = [gemmi.cif.as_number(block.find_value("_cell." + t) or "90")
                    for t in ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta",
                              "angle_gamma")]
        lines.append("cell " + " ".join(fmt(v) for v in cell))
        for i, s in enumerate(st.sites):
            has_iso = iso is not None and i < len(iso) and iso[i]
            a = s.aniso
            u = [a.u11, a.u22, a.u33, a.u12, a.u13, a.u23] if a.nonzero() else [None] * 6
            lines.append("site %s %s %s %s %s" % (
                s.label.replace(" ", "_"), s.element.name,
                " ".join(fmt(v) for v in (s.fract.x, s.fract.y, s.fract.z)), fmt(s.occ),
                " ".join(fmt(v) for v in [s.u_iso if has_iso else None] + u)))
    try:
        structures = iotbx_cif.reader(file_path=path).build_crystal_structures()
        xs = list(structures.values())[0]
        lines.append("spg %d" % xs.space_group_info().type().number())
        p1 = xs.expand_to_p1(sites_mod_positive=True)
        for sc in p1.scatterers():
            lines.append("p1 %s %s" % (sc.element_symbol() or sc.scattering_type,
                                       " ".join(fmt(v) for v in sc.site)))
    except Exception as e:  # noqa: BLE001 - files cctbx does not read
        lines.append("# cctbx: %s" % str(e).replace(path, "").replace("\n", " ")[:200])
    lines.append("end")
    return lines


def main():
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        generated = list(cctbx_files()) + list(pymatgen_files()) + list(ase_files(tmp)) + list(gemmi_files())
    for name, text in generated:
        with open(os.path.join(DIR, name), "w") as f:
            f.write(text)
    out = ["# What outside readers make of the CIF files of tests/data/formats/cif/.",
           "# Made by tools/make_cif_fixtures.py with gemmi %s, cctbx (Debian python3-cctbx),"
           % gemmi.__version__,
           "# pymatgen %s and ase %s. Lines: file NAME; cell a b c alpha beta gamma;"
           % (pymatgen.core.__version__, ase.__version__),
           "# site label element x y z occupancy U_iso U11 U22 U33 U12 U13 U23 (gemmi,",
           "# nan: not given); spg N and p1 element x y z (cctbx expand_to_p1); end."]
    for path in sorted(glob.glob(os.path.join(DIR, "*.cif")) + glob.glob(os.path.join(DIR, "*.mcif"))):
        out += reference(path)
    with open(REF, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
