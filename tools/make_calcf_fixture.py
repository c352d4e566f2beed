#!/usr/bin/python3
"""Reference |F| of a real structure for the structure-factor command test.

Reads tests/data/formats/cif/cu3182sup1.cif with cctbx (iotbx.cif), takes the
wk1995 X-ray form factors without anomalous dispersion, and writes
tests/data/commands/calcf_cu3182_cctbx.txt: one line "h k l d |F|" for every
reflection of the full sphere (Friedel mates included) with d >= 2.5 A.
"""
import os
import sys

import iotbx.cif
from cctbx import miller

import fixture_versions

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CIF = os.path.join(ROOT, "tests", "data", "formats", "cif", "cu3182sup1.cif")
OUT = os.path.join(ROOT, "tests", "data", "commands", "calcf_cu3182_cctbx.txt")
D_MIN = 2.5


def main():
    structures = iotbx.cif.reader(file_path=CIF).build_crystal_structures()
    xs = list(structures.values())[0]
    xs.scattering_type_registry(table="wk1995")
    unique = miller.build_set(xs, anomalous_flag=True, d_min=D_MIN)
    f = unique.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().expand_to_p1()
    d = f.d_spacings().data()
    with open(OUT, "w") as out:
        out.write("# written by tools/make_calcf_fixture.py\n")
        out.write(fixture_versions.versions_line("cctbx") + "\n")
        out.write("# cu3182sup1.cif, wk1995 X-ray form factors, no dispersion, d >= {}\n"
                  .format(D_MIN))
        out.write("# h k l d |F|\n")
        for h, dh, fh in zip(f.indices(), d, f.data()):
            out.write("{} {} {} {:.6f} {:.6f}\n".format(h[0], h[1], h[2], dh, abs(fh)))


if __name__ == "__main__":
    main()
