#!/usr/bin/python3
"""Writes the charge-density files of tests/data/volume/integration/ and their
reference totals, integrated independently with numpy.

- Li_CHGCAR: primitive cell of body-centred lithium (a = 3.44 A) with one
  valence electron in a Gaussian cloud on the atom, written by ase's VASP
  charge-density writer (values times the cell volume, as VASP stores them).
- RbBrCl.cube: three Gaussian atoms in a skew box holding 37 + 35 + 17 = 89
  electrons, values in electrons per cubic bohr, written by ase's cube
  writer (lengths in bohr).

reference.txt lists per file: the total electron count (numpy sum of the
values times the voxel volume in the file's own unit) and, per atom, the
fractional position and the amount of its nearest-atom (Voronoi) cell,
found by assigning every grid point to its nearest atom under the periodic
minimum image.

Usage: tools/make_integration_fixtures.py [output folder]
"""
import os
import sys

import ase
import ase.io
import numpy as np
from ase.calculators.vasp import VaspChargeDensity
from ase.units import Bohr

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "tests", "data", "volume", "integration")


def gaussian_cloud(cell, counts, atoms_frac, electrons, sigma):
    """Periodic Gaussians (sigma in A) holding `electrons` each, as values per
    cubic angstrom on the grid `counts` (points at i/n along each axis)."""
    axes = [np.arange(n) / n for n in counts]
    fx, fy, fz = np.meshgrid(*axes, indexing="ij")
    frac = np.stack([fx, fy, fz], axis=-1)
    voxel = abs(np.linalg.det(cell)) / np.prod(counts)
    rho = np.zeros(counts)
    for pos, q in zip(atoms_frac, electrons):
        g = np.zeros(counts)
        d0 = frac - np.asarray(pos)
        d0 -= np.round(d0)
        for shift in np.ndindex(3, 3, 3):
            d = d0 + (np.asarray(shift) - 1)
            r = d @ cell
            g += np.exp(-np.sum(r * r, axis=-1) / (2 * sigma * sigma))
        rho += q * g / (g.sum() * voxel)
    return rho


def voronoi_amounts(cell, counts, atoms_frac, amount_per_point):
    """Sums `amount_per_point` over the grid points nearest to each atom."""
    axes = [np.arange(n) / n for n in counts]
    fx, fy, fz = np.meshgrid(*axes, indexing="ij")
    frac = np.stack([fx, fy, fz], axis=-1)
    best = np.full(counts, np.inf)
    owner = np.zeros(counts, dtype=int)
    for a, pos in enumerate(atoms_frac):
        d0 = frac - np.asarray(pos)
        d0 -= np.round(d0)
        dist = np.full(counts, np.inf)
        for shift in np.ndindex(3, 3, 3):
            r = (d0 + (np.asarray(shift) - 1)) @ cell
            dist = np.minimum(dist, np.sum(r * r, axis=-1))
        closer = dist < best
        best[closer] = dist[closer]
        owner[closer] = a
    return [float(amount_per_point[owner == a].sum()) for a in range(len(atoms_frac))]


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = ["# Charge densities beside this file: name, total electrons, atoms; then",
             "# one line per atom: fractional x y z and the electrons of its",
             "# nearest-atom cell. Made by tools/make_integration_fixtures.py with",
             "# numpy %s and ase %s." % (np.__version__, ase.__version__)]

    # ---- lithium, one valence electron, VASP CHGCAR
    a = 3.44
    cell = 0.5 * a * np.array([[-1.0, 1.0, 1.0], [1.0, -1.0, 1.0], [1.0, 1.0, -1.0]])
    counts = (18, 18, 18)
    li = ase.Atoms("Li", scaled_positions=[[0, 0, 0]], cell=cell, pbc=True)
    rho = gaussian_cloud(cell, counts, [[0, 0, 0]], [1.0], 0.9)
    chg = VaspChargeDensity(None)
    chg.atoms = [li]
    chg.chg = [rho]  # the writer multiplies by the cell volume
    path = os.path.join(OUT, "Li_CHGCAR")
    chg.write(path, format="chgcar")
    # Independent total: what VASP stores is rho V, so the mean of the file's
    # values is the electron count.
    back = VaspChargeDensity(path)
    stored = back.chg[0] * back.atoms[0].get_volume()
    total = float(stored.mean())
    voxel = back.atoms[0].get_volume() / np.prod(counts)
    cells = voronoi_amounts(cell, counts, [[0, 0, 0]], back.chg[0] * voxel)
    lines.append("Li_CHGCAR %.8f 1" % total)
    lines.append("0 0 0 %.8f" % cells[0])

    # ---- RbBrCl, 89 electrons, Gaussian cube in atomic units
    cell = np.array([[7.6, 0.0, 0.0], [0.6, 7.2, 0.0], [-0.4, 0.5, 8.0]])
    counts = (20, 21, 24)
    # Atoms on grid points, so that the peaks are the atoms' own points.
    points = [(0, 0, 0), (10, 10, 12), (5, 16, 18)]
    frac = [[i / n for i, n in zip(p, counts)] for p in points]
    electrons = [37.0, 35.0, 17.0]
    atoms = ase.Atoms("RbBrCl", scaled_positions=frac, cell=cell, pbc=True)
    rho = gaussian_cloud(cell, counts, frac, electrons, 0.55)
    per_bohr3 = rho * Bohr ** 3
    path = os.path.join(OUT, "RbBrCl.cube")
    with open(path, "w") as f:
        ase.io.write(f, atoms, format="cube", data=per_bohr3)
    back = ase.io.read(path, format="cube", read_data=True, full_output=True)
    data = back["data"]
    steps_bohr = back["atoms"].cell.array / Bohr / np.array(counts)[:, None]
    voxel_bohr3 = abs(np.linalg.det(steps_bohr))
    total = float(data.sum() * voxel_bohr3)
    cells = voronoi_amounts(back["atoms"].cell.array, counts, frac, data * voxel_bohr3)
    lines.append("RbBrCl.cube %.8f 3" % total)
    for p, q in zip(frac, cells):
        lines.append("%.8f %.8f %.8f %.8f" % (p[0], p[1], p[2], q))

    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
