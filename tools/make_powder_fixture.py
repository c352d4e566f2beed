#!/usr/bin/python3
"""Reference powder patterns (stick positions and relative intensities) from
pymatgen's XRDCalculator for the powder-simulation tests.

Library: python3-pymatgen 2022.11.7 (Debian 12).

Writes tests/data/diffraction/powder_pymatgen.txt. The structures are those
of structure_factors_cctbx.txt: NaCl (Fm-3m, a = 5.6402) and Si (Fd-3m,
a = 5.431), with the same isotropic displacement parameters, passed to
pymatgen as Debye-Waller B = 8 pi^2 U per element. One wavelength,
1.5405929 angstrom, 2theta from 1 to 120 degrees, intensities scaled to 100.

pymatgen's Lorentz-polarisation factor is (1 + cos^2 2theta) /
(sin^2 theta cos theta), proportional to the simulation's default; it has no
anomalous dispersion and its own form-factor fit, and it merges peaks that
fall on the same 2theta (Si 333/511).

Format: "structure NAME", then "peaks N" and N lines "2theta intensity h k l".
"""
import math
import os

from pymatgen.analysis.diffraction.xrd import XRDCalculator
from pymatgen.core import Lattice, Structure

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                   "diffraction", "powder_pymatgen.txt")

B = lambda u: 8.0 * math.pi ** 2 * u

STRUCTURES = [
    ("NaCl", Structure.from_spacegroup("Fm-3m", Lattice.cubic(5.6402), ["Na", "Cl"],
                                       [[0, 0, 0], [0.5, 0.5, 0.5]]),
     {"Na": B(0.006332574), "Cl": B(0.010132118)}),
    # pymatgen takes Fd-3m in origin choice 1: the diamond sites 8a at 0, 0, 0.
    ("Si", Structure.from_spacegroup("Fd-3m", Lattice.cubic(5.431), ["Si"],
                                     [[0, 0, 0]]),
     {"Si": B(0.006)}),
]


def main():
    calc = XRDCalculator(wavelength=1.5405929, debye_waller_factors=None)
    with open(OUT, "w") as out:
        out.write("# pymatgen XRDCalculator, lambda 1.5405929, 2theta 1..120, scaled to 100\n")
        for name, s, dw in STRUCTURES:
            calc = XRDCalculator(wavelength=1.5405929, debye_waller_factors=dw)
            p = calc.get_pattern(s, scaled=True, two_theta_range=(1, 120))
            out.write("structure %s\n" % name)
            out.write("peaks %d\n" % len(p.x))
            for x, y, hkls in zip(p.x, p.y, p.hkls):
                h = hkls[0]["hkl"]
                out.write("%.8f %.6f %d %d %d\n" % (x, y, h[0], h[1], h[2]))


if __name__ == "__main__":
    main()
