#!/usr/bin/python3
"""A CIF whose sites are given in Cartesian coordinates without a
transformation of their own, and what ase makes of it.

Writes:
  tests/data/formats/cif_cartesian/cartesian_triclinic.cif   a triclinic
      cell (all six parameters free) with sites in _atom_site_Cartn_x/y/z
      (angstrom), the second of them with uncertainties;
  tests/data/formats/cif_cartesian/cartesian_ase.txt   one line per site:
      label, the fractional coordinates ase.io.read gives (its cell has a
      along x and b in the x-y plane, the CIF dictionary's default
      orientation; ase wraps them into the cell) and the uncertainties of
      the written Cartesian ones carried through the inverse of ase's cell.

Run with the Debian packages: /usr/bin/python3 tools/make_cif_cartesian_fixture.py
"""
import os

import ase
import ase.io
import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "formats", "cif_cartesian")

CIF = """# Made by tools/make_cif_cartesian_fixture.py: sites in Cartesian coordinates,
# no _atom_sites_fract_transf.
data_cartesian
_cell_length_a 5.4321
_cell_length_b 6.789
_cell_length_c 8.0123
_cell_angle_alpha 78.5
_cell_angle_beta 102.25
_cell_angle_gamma 115.75
_symmetry_space_group_name_H-M 'P 1'
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_Cartn_x
_atom_site_Cartn_y
_atom_site_Cartn_z
Fe1 Fe 0.5 0 0.25
O1 O 1.2345(12) 2.3456(10) 3.4567(20)
Si1 Si -1.75 4.125 6.5
O2 O 3.0 -0.5 1.0
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, "cartesian_triclinic.cif")
    with open(path, "w") as f:
        f.write(CIF)
    atoms = ase.io.read(path)
    labels = ["Fe1", "O1", "Si1", "O2"]
    with open(os.path.join(OUT, "cartesian_ase.txt"), "w") as f:
        f.write("# Fractional coordinates of cartesian_triclinic.cif as ase %s reads it\n" % ase.__version__)
        f.write("# (ase.io.read, get_scaled_positions), and their uncertainties; made by\n")
        f.write("# tools/make_cif_cartesian_fixture.py. label x y z su_x su_y su_z\n")
        # frac = cart . inv(cell), cell rows the lattice vectors.
        inverse = numpy.linalg.inv(numpy.array(atoms.cell))
        sus = {"O1": (0.0012, 0.0010, 0.0020)}
        for label, p in zip(labels, atoms.get_scaled_positions()):
            s = numpy.array(sus.get(label, (0.0, 0.0, 0.0)))
            su = numpy.sqrt(((inverse * s[:, None]) ** 2).sum(axis=0))
            f.write("%s %.9f %.9f %.9f %.9g %.9g %.9g\n" % (label, p[0], p[1], p[2], su[0], su[1], su[2]))


if __name__ == "__main__":
    main()
