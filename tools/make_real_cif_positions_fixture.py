#!/usr/bin/python3
"""Writes tests/data/scene/cif_positions_cctbx.txt: for every real CIF of
tests/data/formats/cif/ that cctbx reads, each site's coordinates as the
file gives them (single precision, as the program stores them), the
site's multiplicity and its exact position from cctbx's site symmetry.

The program moves a site onto its special position only where the site
lies within its tolerance of it and never moves a site on a general
position; the test (tests/core/scene/CifPositions_test.cpp) reads each file, builds it and
compares the sites' coordinates and multiplicities with these. The
tolerance here is 0.01 angstrom (min_distance_sym_equiv): far above the
rounding of four-decimal coordinates of these files and far below any
distance between symmetry copies of a site.

Lines:
  file <name> <block> <space-group number> <sites>
  site <label> <x> <y> <z> <multiplicity> <exact x> <exact y> <exact z>

Run with /usr/bin/python3 (Debian python3-cctbx 2022.9, python3-numpy
1.24); the output is deterministic.
"""
import glob
import os

import numpy as np
import iotbx.cif

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "formats", "cif")
OUT = os.path.join(HERE, "..", "tests", "data", "scene", "cif_positions_cctbx.txt")
TOL = 0.01  # angstrom


def f32(v):
    return float(np.float32(v))


def number(text):
    """A CIF number without its uncertainty ("0.1234(5)"), or a fraction."""
    text = text.split("(")[0]
    if "/" in text:
        a, b = text.split("/")
        return float(a) / float(b)
    return float(text)


def raw_sites(path, block):
    """(label, single-precision fractional site) of each row of the site loop."""
    model = iotbx.cif.reader(file_path=path).model()
    b = model[block]
    try:
        labels = list(b["_atom_site_label"])
        xyz = [list(b["_atom_site_fract_" + a]) for a in "xyz"]
    except KeyError:
        return None
    return [(labels[i], tuple(f32(number(c[i])) for c in xyz)) for i in range(len(labels))]


def main():
    out = ["# made by tools/make_real_cif_positions_fixture.py with cctbx 2022.9 (iotbx.cif, sgtbx)"]
    for path in sorted(glob.glob(os.path.join(DATA, "*.cif"))):
        name = os.path.basename(path)
        try:
            structures = iotbx.cif.reader(file_path=path).build_crystal_structures()
        except Exception:  # files cctbx does not read (damaged on purpose, mmCIF, ...)
            continue
        # One block per file is compared: the files here hold one structure.
        if len(structures) != 1:
            continue
        block, xs = next(iter(structures.items()))
        sps = xs.crystal_symmetry().special_position_settings(min_distance_sym_equiv=TOL)
        # The coordinates as the file writes them: the structure cctbx builds
        # has its sites moved onto special positions already (within 0.5 A).
        rows = raw_sites(path, block)
        if rows is None or len(rows) != xs.scatterers().size():
            continue
        out.append("file %s %s %d %d" % (name, block, xs.space_group_info().type().number(), len(rows)))
        for label, site in rows:
            ss = sps.site_symmetry(site)
            out.append("site %s %s %d %s" % (label, " ".join(repr(v) for v in site), ss.multiplicity(),
                                             " ".join(repr(f32(v)) for v in ss.exact_site())))
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
