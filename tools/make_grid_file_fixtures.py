#!/usr/bin/python3
"""Small volumetric files of other programs and the grids they hold, for the
grid-reader tests (tests/data/volume/grids/).

Writers: ase (Gaussian cube, VASP CHGCAR), cctbx iotbx.xplor (X-PLOR map),
and this script for the XSF data grid (ase's XSF grid writer does not write
the general grid). numpy reads the values back from each written file, and
reference.txt lists, per file, the interval counts, the lattice parameters
the file implies and the stored grid ((n+1)^3 values, x fastest, periodic
planes repeated) that a reader must produce.

Usage: tools/make_grid_file_fixtures.py tests/data/volume/grids
"""
import os
import sys

import numpy as np
import ase
from ase import Atoms
from ase.io.cube import write_cube, read_cube_data
from ase.calculators.vasp import VaspChargeDensity

BOHR = 0.5291772086
BOHR3 = BOHR ** 3


def cellpar(m):
    """Lattice parameters of a matrix whose rows are the lattice vectors."""
    a, b, c = (np.linalg.norm(v) for v in m)
    al = np.degrees(np.arccos(np.dot(m[1], m[2]) / (b * c)))
    be = np.degrees(np.arccos(np.dot(m[0], m[2]) / (a * c)))
    ga = np.degrees(np.arccos(np.dot(m[0], m[1]) / (a * b)))
    return [a, b, c, al, be, ga]


def stored(periodic):
    """(nx, ny, nz) periodic array -> stored grid with the planes repeated,
    flattened x fastest."""
    g = np.concatenate([periodic, periodic[:1]], axis=0)
    g = np.concatenate([g, g[:, :1]], axis=1)
    g = np.concatenate([g, g[:, :, :1]], axis=2)
    return g.transpose(2, 1, 0).ravel()


def general(points):
    """(cx, cy, cz) general grid, flattened x fastest."""
    return points.transpose(2, 1, 0).ravel()


def main(out):
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(7)
    ref = []
    cell = np.array([[4.0, 0.0, 0.0], [0.5, 5.0, 0.0], [-0.4, 0.3, 6.0]])
    atoms = Atoms("OH", positions=[[0.1, 0.2, 0.3], [1.0, 1.1, 1.2]], cell=cell, pbc=True)
    n = (5, 6, 7)
    data = rng.uniform(-1.0, 3.0, size=n)

    # Gaussian cube (ase writes the steps in Bohr).
    with open(os.path.join(out, "field.cube"), "w") as f:
        write_cube(f, atoms, data)
    back, _ = read_cube_data(os.path.join(out, "field.cube"))
    ref.append(("field.cube", n, cellpar(cell), stored(back.astype(np.float32))))

    # VASP CHGCAR: ase stores rho times the cell volume; the reader divides
    # by the volume in cubic Bohr.
    chg = VaspChargeDensity(None)
    chg.atoms = [atoms]
    chg.chg = [data]
    chg.write(os.path.join(out, "CHGCAR"), format="chgcar")
    raw = read_chgcar_values(os.path.join(out, "CHGCAR"), n)
    vol = abs(np.linalg.det(cell))
    ref.append(("CHGCAR", n, cellpar(cell), stored((raw / (vol / BOHR3)).astype(np.float32))))

    # X-PLOR map from cctbx on an orthorhombic cell with angles.
    from cctbx import uctbx
    from scitbx.array_family import flex
    import iotbx.xplor.map as xmap
    uc = uctbx.unit_cell((7.0, 8.0, 9.0, 90.0, 100.0, 90.0))
    xn = (6, 4, 5)
    xdata = rng.uniform(-2.0, 2.0, size=xn)
    fa = flex.double(xdata.transpose(2, 1, 0).ravel().tolist())  # accessor is (nz, ny, nx)? set below
    fa = flex.double(xdata.ravel().tolist())
    fa.reshape(flex.grid(xn))
    gridding = xmap.gridding(n=xn, first=(0, 0, 0), last=(xn[0] - 1, xn[1] - 1, xn[2] - 1))
    xmap.writer(os.path.join(out, "map.xplor"), ["a test map", "second title"], uc, gridding, fa,
                is_p1_cell=True)
    rd = xmap.reader(os.path.join(out, "map.xplor"))
    xback = np.array(rd.data.as_numpy_array()).reshape(xn)
    ref.append(("map.xplor", xn, list(uc.parameters()), stored(xback.astype(np.float32))))

    # XSF data grid: a general grid (n+1 points per axis) spanning the cell.
    pts = np.array(n) + 1
    gdata = rng.uniform(0.0, 1.0, size=tuple(pts))
    with open(os.path.join(out, "grid.xsf"), "w") as f:
        f.write("CRYSTAL\nPRIMVEC\n")
        for v in cell:
            f.write(" %.8f %.8f %.8f\n" % tuple(v))
        f.write("PRIMCOORD\n 1 1\n O 0.1 0.2 0.3\n")
        f.write("BEGIN_BLOCK_DATAGRID_3D\n test_grid\n BEGIN_DATAGRID_3D_rho\n")
        f.write(" %d %d %d\n" % tuple(pts))
        f.write(" 0.5 0.25 0.125\n")
        for v in cell:
            f.write(" %.8f %.8f %.8f\n" % tuple(v))
        flat = gdata.transpose(2, 1, 0).ravel()
        for i in range(0, len(flat), 6):
            f.write(" " + " ".join("%.7e" % x for x in flat[i:i + 6]) + "\n")
        f.write(" END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n")
    ref.append(("grid.xsf", n, cellpar(cell), general(gdata.astype(np.float32))))

    with open(os.path.join(out, "reference.txt"), "w") as f:
        f.write("# Grids held by the files beside this one: name, counts, lattice parameters,\n")
        f.write("# then the stored values. Made by tools/make_grid_file_fixtures.py with\n")
        f.write("# numpy %s, ase %s and cctbx.\n" % (np.__version__, ase.__version__))
        for name, nn, par, vals in ref:
            f.write("%s %d %d %d %s\n" % (name, nn[0], nn[1], nn[2], " ".join("%.9g" % p for p in par)))
            f.write(" ".join("%.9g" % v for v in vals) + "\n")


def read_chgcar_values(path, n):
    """The first grid block of a CHGCAR as numpy reads it (x fastest)."""
    with open(path) as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        if line.split() == [str(k) for k in n]:
            break
    vals = " ".join(lines[i + 1:]).split()[: n[0] * n[1] * n[2]]
    return np.array(vals, dtype=float).reshape(n[2], n[1], n[0]).transpose(2, 1, 0)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/volume/grids")
