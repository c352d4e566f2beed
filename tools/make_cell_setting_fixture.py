#!/usr/bin/python3
"""Writes tests/data/gui/cell_settings_cctbx.txt: structures carried into
another setting of their space group with the 3D structure kept, for the
Edit Data dialog's unit-cell page.

For each case, cctbx (iotbx.cif, sgtbx.change_of_basis_op) reads a CIF of
tests/data/gui/ and applies the change of basis from the table's first
setting to the named setting; the file gives the new lattice parameters and
the new fractional coordinates of every site in file order (not reduced), and
for the checks of the Cartesian geometry the length in angstrom of the
vector from the first site to each other site as the file places them (no
image taken: a change of basis leaves it as it is).

Lines:
  case FILE GROUP SETTING CHANGE_OF_BASIS
  cell a b c alpha beta gamma
  site LABEL x y z
  distance LABEL d
Run from anywhere: /usr/bin/python3 tools/make_cell_setting_fixture.py
"""
import os
import sys

from cctbx import sgtbx
import iotbx.cif

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_versions import versions_line  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "gui")
OUT = os.path.join(DATA, "cell_settings_cctbx.txt")

# file, group, setting number in the program's table, new basis in the old
# one (the table's change from setting 1 to that setting)
CASES = [
    ("AFLOW_mC24.cif", 15, 2, "-a-c,b,a"),            # C 1 2/c 1 -> A 1 2/n 1
    ("needs_to_be_wrapped.cif", 62, 2, "b,a,-c"),     # P n m a -> P m n b
    ("no42.cif", 166, 2,                              # hexagonal -> rhombohedral axes
     "2/3*a+1/3*b+1/3*c,-1/3*a+1/3*b+1/3*c,-1/3*a-2/3*b+1/3*c"),
]


def main():
    lines = ["# made by tools/make_cell_setting_fixture.py from cctbx "
             "(iotbx.cif, sgtbx.change_of_basis_op, uctbx)",
             versions_line("cctbx")]
    for name, group, setting, abc in CASES:
        xs = list(iotbx.cif.reader(file_path=os.path.join(DATA, name))
                  .build_crystal_structures().values())[0]
        assert xs.space_group_info().type().number() == group, name
        cb = sgtbx.change_of_basis_op(abc)
        new = xs.change_basis(cb)
        lines.append("case %s %d %d %s" % (name, group, setting, abc))
        lines.append("cell " + " ".join("%.6f" % v for v in new.unit_cell().parameters()))
        for sc_old, sc in zip(xs.scatterers(), new.scatterers()):
            # change_basis reduces nothing away: the site stays the same
            # point, only its coordinates change.
            x = cb.c() * sc_old.site
            lines.append("site %s %.7f %.7f %.7f" % ((sc.label,) + tuple(x)))
        first = xs.scatterers()[0].site
        for sc in xs.scatterers()[1:]:
            d = xs.unit_cell().distance(first, sc.site)
            lines.append("distance %s %.6f" % (sc.label, d))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
