#!/usr/bin/python3
"""Reference structure factors with anomalous dispersion from cctbx for the
powder-simulation test of f' and f''.

Library: python3-cctbx 2022.9 (Debian 12).

Writes tests/data/diffraction/powder_dispersion_cctbx.txt in the format of
structure_factors_cctbx.txt (tools/make_sf_fixtures.py), one structure block
per wavelength with a line "wavelength L" (angstrom) after its name. The
structure is pyrite, FeS2 (P a -3, a = 5.417, S at x = 0.385), which has a
centre of symmetry, so that F(h) and F(-h) have the same modulus and a powder
line has one |F|^2. The wavelengths are Cu K-alpha1 (just above the iron K
edge: f'' of Fe about 3.2) and Mo K-alpha1. f' and f'' of each element are
cctbx's Henke table at the wavelength (eltbx.henke); the form factors are
the five-Gaussian fit (wk1995) that the element file of the block gives.
Every F(h) with d >= 1 angstrom is listed, expanded to P 1.

Also writes the same structure as tests/data/diffraction/pyrite.cif, for the
structure-factor table of the batch command.
"""
import math
import os
import sys

from cctbx import crystal, sgtbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import henke, tiny_pse, xray_scattering, neutron

DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                   "diffraction")
OUT = os.path.join(DIR, "powder_dispersion_cctbx.txt")
CIF = os.path.join(DIR, "pyrite.cif")

SYMBOL = "P a -3"
CELL = (5.417, 5.417, 5.417, 90, 90, 90)
SITES = [("Fe1", "Fe", 0.0, 0.0, 0.0, 1.0, 0.0045),
         ("S1", "S", 0.385, 0.385, 0.385, 1.0, 0.0055)]
WAVELENGTHS = [("CuKa1", 1.5405929), ("MoKa1", 0.7093171)]
D_MIN = 1.0


def ops_of(sg):
    ident = sgtbx.rt_mx().as_xyz()
    ops = [op.as_xyz() for op in sg.all_ops()]
    ops.remove(ident)
    return [ident] + ops


def main():
    sgi = sgtbx.space_group_info(SYMBOL)
    cs = crystal.symmetry(unit_cell=CELL, space_group_info=sgi)
    elements = []
    for s in SITES:
        if s[1] not in elements:
            elements.append(s[1])
    with open(OUT, "w") as f:
        f.write("# written by tools/make_powder_dispersion_fixture.py with python3-cctbx, python {}\n"
                .format(sys.version.split()[0]))
        f.write("# structure <name>; wavelength (angstrom); the rest as in structure_factors_cctbx.txt,\n"
                "# fp fdp from cctbx eltbx.henke at the wavelength\n")
        for name, lam in WAVELENGTHS:
            disp = {el: henke.table(el).at_angstrom(lam) for el in elements}
            scatterers = []
            for label, el, x, y, z, occ, u in SITES:
                sc = xray.scatterer(label=label, site=(x, y, z), occupancy=occ, u=u)
                sc.scattering_type = el
                sc.fp, sc.fdp = disp[el].fp(), disp[el].fdp()
                scatterers.append(sc)
            xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scatterers))
            xs.scattering_type_registry(table="wk1995")
            f.write("structure pyrite_{}\n".format(name))
            f.write("wavelength {}\n".format(lam))
            f.write("cell {} {} {} {} {} {}\n".format(*CELL))
            ops = ops_of(sgi.group())
            f.write("ops {}\n".format(len(ops)))
            for op in ops:
                f.write(op + "\n")
            f.write("elements {}\n".format(len(elements)))
            for el in elements:
                g = xray_scattering.wk1995(el, True).fetch()
                bc = neutron.neutron_news_1992_table(el, True).bound_coh_scatt_length().real
                f.write("{} {} {} {} {} {} {!r} {!r}\n".format(
                    el, tiny_pse.table(el).atomic_number(),
                    " ".join("%.8g" % v for v in g.array_of_a()),
                    " ".join("%.8g" % v for v in g.array_of_b()), "%.8g" % g.c(), "%.8g" % bc,
                    round(disp[el].fp(), 6), round(disp[el].fdp(), 6)))
            sst = xs.site_symmetry_table()
            f.write("sites {}\n".format(len(SITES)))
            for i, (label, el, x, y, z, occ, u) in enumerate(SITES):
                f.write("{} {} {} {} {} {} {} iso {}\n".format(
                    label, el, x, y, z, occ, sst.get(i).multiplicity(), "%.8g" % u))
            f.write("dmin {}\n".format(D_MIN))
            fc = xs.structure_factors(d_min=D_MIN, algorithm="direct",
                                      anomalous_flag=True).f_calc().expand_to_p1()
            f.write("xray {}\n".format(fc.size()))
            for h, v in zip(fc.indices(), fc.data()):
                f.write("{} {} {} {:.10g} {:.10g}\n".format(h[0], h[1], h[2], v.real, v.imag))
    print("wrote", OUT)
    with open(CIF, "w") as f:
        f.write("data_pyrite\n")
        for key, v in zip(("a", "b", "c"), CELL[:3]):
            f.write("_cell_length_{} {}\n".format(key, v))
        for key, v in zip(("alpha", "beta", "gamma"), CELL[3:]):
            f.write("_cell_angle_{} {}\n".format(key, v))
        f.write("_symmetry_space_group_name_H-M '{}'\n".format(SYMBOL))
        f.write("loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                "_atom_site_U_iso_or_equiv\n")
        for label, el, x, y, z, occ, u in SITES:
            f.write("{} {} {} {} {} {} {}\n".format(label, el, x, y, z, occ, u))
    print("wrote", CIF)


if __name__ == "__main__":
    main()
