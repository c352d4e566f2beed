#!/usr/bin/python3
"""Reference reflection sets and structure factors from cctbx for the
diffraction tests.

Writes tests/data/diffraction/reflection_sets_cctbx.txt and
tests/data/diffraction/structure_factors_cctbx.txt.

Reflection sets: for each space group the operators (xyz text, identity
first), the cell, d_min, every reflection of the asymmetric unit
(anomalous_flag=True) with its multiplicity, and the systematically absent
reflections inside the sphere.

Structure factors: for each structure its cell, operators, scattering data
(wk1995 five-Gaussian coefficients, Sears neutron lengths), sites and every
F(h) of the full sphere (direct summation, expanded to P 1), X-ray and, for
some, neutron.
"""
import math
import os
import sys

import cctbx
from cctbx import crystal, miller, sgtbx, xray, adptbx
from cctbx.eltbx import xray_scattering, neutron
import libtbx
from cctbx.array_family import flex

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                   "diffraction")

HEADER = "# written by tools/make_sf_fixtures.py with python3-cctbx {}, python {}\n".format(
    getattr(libtbx, "__version__", "2022.9"), sys.version.split()[0])


def ops_of(sg):
    ops = [op.as_xyz() for op in sg.all_ops()]
    ident = sgtbx.rt_mx().as_xyz()
    ops.remove(ident)
    return [ident] + ops


GROUPS = [
    ("P 1", (7.1, 8.3, 9.2, 81.0, 97.0, 103.0)),
    ("P -1", (7.1, 8.3, 9.2, 81.0, 97.0, 103.0)),
    ("P 1 21/c 1", (6.5, 7.5, 8.5, 90, 104.0, 90)),
    ("C 1 2/c 1", (9.0, 7.0, 8.0, 90, 110.0, 90)),
    ("P n m a", (8.0, 6.0, 7.0, 90, 90, 90)),
    ("P 21 21 21", (6.0, 7.0, 8.0, 90, 90, 90)),
    ("I 41/a m d :2", (6.5, 6.5, 9.0, 90, 90, 90)),
    ("P 31 2 1", (4.9, 4.9, 5.4, 90, 90, 120)),
    ("R -3 m :H", (4.5, 4.5, 11.0, 90, 90, 120)),
    ("P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120)),
    ("F d -3 m :2", (5.431, 5.431, 5.431, 90, 90, 90)),
    ("I a -3 d", (11.0, 11.0, 11.0, 90, 90, 90)),
]
D_MIN_SETS = 1.2


def write_sets():
    path = os.path.join(OUT, "reflection_sets_cctbx.txt")
    with open(path, "w") as f:
        f.write(HEADER)
        f.write("# group <symbol>; cell a b c al be ga; dmin d; ops n then n lines;\n")
        f.write("# refl n then n lines 'h k l multiplicity'; absent n then n lines 'h k l'\n")
        for symbol, cell in GROUPS:
            sgi = sgtbx.space_group_info(symbol)
            cs = crystal.symmetry(unit_cell=cell, space_group_info=sgi)
            ms = miller.build_set(cs, anomalous_flag=True, d_min=D_MIN_SETS)
            mult = ms.multiplicities().data()
            f.write("group {}\n".format(symbol))
            f.write("cell {} {} {} {} {} {}\n".format(*cell))
            f.write("dmin {}\n".format(D_MIN_SETS))
            ops = ops_of(sgi.group())
            f.write("ops {}\n".format(len(ops)))
            for op in ops:
                f.write(op + "\n")
            f.write("refl {}\n".format(ms.size()))
            for h, m in zip(ms.indices(), mult):
                f.write("{} {} {} {}\n".format(h[0], h[1], h[2], m))
            p1 = miller.build_set(crystal.symmetry(unit_cell=cell, space_group_symbol="P 1"),
                                  anomalous_flag=True, d_min=D_MIN_SETS)
            sg = sgi.group()
            absent = [h for h in p1.indices() if sg.is_sys_absent(h)]
            f.write("absent {}\n".format(len(absent)))
            for h in absent:
                f.write("{} {} {}\n".format(*h))
    print("wrote", path)


def wk(label):
    g = xray_scattering.wk1995(label, True).fetch()
    return list(g.array_of_a()), list(g.array_of_b()), g.c()


def bcoh(label):
    return neutron.neutron_news_1992_table(label, True).bound_coh_scatt_length().real


# Each structure: name, group, cell, sites (label, element, x, y, z, occ,
# u_iso or u_cif tuple), dispersion {element: (f', f'')}, d_min, neutron.
STRUCTURES = [
    ("NaCl", "F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90),
     [("Na1", "Na", 0, 0, 0, 1.0, 0.5 / (8 * math.pi ** 2)),
      ("Cl1", "Cl", 0.5, 0.5, 0.5, 1.0, 0.8 / (8 * math.pi ** 2))], {}, 0.8, True),
    ("Si", "F d -3 m :2", (5.431, 5.431, 5.431, 90, 90, 90),
     [("Si1", "Si", 0.125, 0.125, 0.125, 1.0, 0.006)], {}, 0.7, True),
    ("quartz", "P 31 2 1", (4.9134, 4.9134, 5.4052, 90, 90, 120),
     [("Si1", "Si", 0.4697, 0.0, 0.0, 1.0, 0.0070),
      ("O1", "O", 0.4135, 0.2669, 0.1191, 1.0, 0.0140)], {"Si": (0.2, 0.3)}, 1.0, False),
    ("triclinic", "P 1", (5.2, 6.1, 7.3, 78.0, 85.0, 101.0),
     [("Fe1", "Fe", 0.11, 0.22, 0.33, 1.0, (0.010, 0.014, 0.012, 0.002, -0.001, 0.003)),
      ("O1", "O", 0.61, 0.42, 0.13, 0.9, (0.020, 0.015, 0.025, -0.004, 0.002, 0.001)),
      ("C1", "C", 0.35, 0.75, 0.65, 1.0, 0.012)], {"Fe": (-1.1, 3.2)}, 1.0, True),
    # A special position with partial occupancy, anisotropic on the mirror.
    ("special", "P n m a", (8.0, 6.0, 7.0, 90, 90, 90),
     [("Ba1", "Ba", 0.1, 0.25, 0.3, 0.7, (0.011, 0.013, 0.009, 0.0, 0.002, 0.0)),
      ("S1", "S", 0.31, 0.12, 0.58, 1.0, 0.010)], {"Ba": (-0.5, 2.3)}, 1.1, True),
]


def write_structures():
    path = os.path.join(OUT, "structure_factors_cctbx.txt")
    with open(path, "w") as f:
        f.write(HEADER)
        f.write("# structure <name>; cell; ops n + lines; elements n + lines 'symbol Z a1..a5 "
                "b1..b5 c b_coh fp fdp';\n# sites n + lines 'label symbol x y z occ mult kind "
                "u...' (kind iso: one U, aniso: six U_cif);\n# dmin d; f000 value; "
                "xray n + lines 'h k l re im'; neutron n + lines (optional)\n")
        for name, symbol, cell, sites, disp, dmin, with_neutron in STRUCTURES:
            sgi = sgtbx.space_group_info(symbol)
            cs = crystal.symmetry(unit_cell=cell, space_group_info=sgi)
            scatterers = []
            for label, el, x, y, z, occ, u in sites:
                if isinstance(u, tuple):
                    sc = xray.scatterer(label=label, site=(x, y, z), occupancy=occ,
                                        u=adptbx.u_cif_as_u_star(cs.unit_cell(), u))
                else:
                    sc = xray.scatterer(label=label, site=(x, y, z), occupancy=occ, u=u)
                sc.scattering_type = el
                if el in disp:
                    sc.fp, sc.fdp = disp[el]
                scatterers.append(sc)
            xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scatterers))
            elements = []
            for label, el, *_ in sites:
                if el not in elements:
                    elements.append(el)
            f.write("structure {}\n".format(name))
            f.write("cell {} {} {} {} {} {}\n".format(*cell))
            ops = ops_of(sgi.group())
            f.write("ops {}\n".format(len(ops)))
            for op in ops:
                f.write(op + "\n")
            f.write("elements {}\n".format(len(elements)))
            from cctbx.eltbx import tiny_pse
            for el in elements:
                a, b, c = wk(el)
                fp, fdp = disp.get(el, (0.0, 0.0))
                z = tiny_pse.table(el).atomic_number()
                f.write("{} {} {} {} {} {} {} {}\n".format(
                    el, z, " ".join("%.8g" % v for v in a), " ".join("%.8g" % v for v in b),
                    "%.8g" % c, "%.8g" % bcoh(el), fp, fdp))
            sst = xs.site_symmetry_table()
            f.write("sites {}\n".format(len(sites)))
            for i, (label, el, x, y, z, occ, u) in enumerate(sites):
                m = sst.get(i).multiplicity()
                if isinstance(u, tuple):
                    f.write("{} {} {} {} {} {} {} aniso {}\n".format(
                        label, el, x, y, z, occ, m, " ".join("%.8g" % v for v in u)))
                else:
                    f.write("{} {} {} {} {} {} {} iso {}\n".format(label, el, x, y, z, occ, m,
                                                                  "%.8g" % u))
            f.write("dmin {}\n".format(dmin))
            xs.scattering_type_registry(table="wk1995")
            fc = xs.structure_factors(d_min=dmin, algorithm="direct",
                                      anomalous_flag=True).f_calc()
            full = fc.expand_to_p1()
            f000 = sum(sc.occupancy * sst.get(i).multiplicity() *
                       tiny_pse.table(sites[i][1]).atomic_number()
                       for i, sc in enumerate(xs.scatterers()))
            f.write("f000 {}\n".format(f000))
            f.write("xray {}\n".format(full.size()))
            for h, v in zip(full.indices(), full.data()):
                f.write("{} {} {} {:.10g} {:.10g}\n".format(h[0], h[1], h[2], v.real, v.imag))
            if with_neutron:
                xn = xs.deep_copy_scatterers()
                for sc in xn.scatterers():
                    sc.fp = 0.0
                    sc.fdp = 0.0
                xn.scattering_type_registry(custom_dict={
                    el: xray_scattering.gaussian(bcoh(el)) for el in elements})
                fn = xn.structure_factors(d_min=dmin, algorithm="direct",
                                          anomalous_flag=True).f_calc().expand_to_p1()
                f.write("neutron {}\n".format(fn.size()))
                for h, v in zip(fn.indices(), fn.data()):
                    f.write("{} {} {} {:.10g} {:.10g}\n".format(h[0], h[1], h[2], v.real,
                                                              v.imag))
    print("wrote", path)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_sets()
    write_structures()
