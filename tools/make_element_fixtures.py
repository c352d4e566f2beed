#!/usr/bin/python3
"""Reference values for the element tests, from cctbx and xraylib.

Writes tests/data/model/element_refs.txt with lines
  ff   species Z s f_wk1995(s) f_it1992(s)   (cctbx xray_scattering, at_stol)
  bc   species Z bc                           (cctbx neutron, fm)
  disp Z lambda_nm f' f'' mu_rho              (xraylib Fi, -Fii, CS_Total)
The wavelengths are Cu K-alpha1 and Mo K-alpha1 as single-precision floats,
and the energies are formed from them the way the program does:
E = 1.23984244 / lambda (keV). CI only reads the committed output.
"""

import os

import numpy as np
import xraylib as xl
from cctbx.eltbx import neutron
from cctbx.eltbx import xray_scattering as xs

SPECIES = [("C", 6), ("O", 8), ("Si", 14), ("Fe", 26), ("U", 92),
           ("O2-", 8), ("Si4+", 14), ("Fe3+", 26), ("Cl1-", 17), ("H", 1)]
STOL = [0.0, 0.1, 0.25, 0.5, 1.0, 1.5, 2.0]
DISP_Z = [1, 6, 8, 14, 20, 26, 29, 38, 42, 56, 64, 79, 92]
WAVELENGTHS = {"CuKa1": 0.15405929, "MoKa1": 0.07093171}  # nm


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "tests", "data", "model", "element_refs.txt")
    lines = ["# Made by tools/make_element_fixtures.py (cctbx 2022.9, xraylib %s)"
             % xl.__version__]
    for label, z in SPECIES:
        wk = xs.wk1995(label, True).fetch()
        it = xs.it1992(label, True).fetch()
        for s in STOL:
            lines.append("ff %s %d %.3f %.8f %.8f" % (label, z, s, wk.at_stol(s), it.at_stol(s)))
        element = "".join(c for c in label[:2] if c.isalpha())
        b = neutron.neutron_news_1992_table(element, True).bound_coh_scatt_length().real
        lines.append("bc %s %d %.6f" % (label, z, b))
    for name, lam in WAVELENGTHS.items():
        lam32 = float(np.float32(lam))
        e = 1.23984244 / lam32
        for z in DISP_Z:
            lines.append("disp %d %.8f %.8f %.8f %.8g  # %s"
                         % (z, lam32, xl.Fi(z, e), -xl.Fii(z, e), xl.CS_Total(z, e), name))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
