#!/usr/bin/python3
"""Writes tests/data/volume/line_profile/field.cube, an analytic periodic field
on a skew cell, and profile.txt: the profile along a line through it, as
scipy's periodic trilinear interpolation (map_coordinates, order 1,
grid-wrap) of the values read back from the file gives it.

profile.txt: the two end points (fractional), the sample count, then per
sample its distance from the first point (angstrom) and the value.

Usage: tools/make_line_profile_fixture.py [output folder]
"""
import os
import sys

import ase
import ase.io
import numpy as np
import scipy
from scipy.ndimage import map_coordinates

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "tests", "data", "volume", "line_profile")

COUNTS = (12, 10, 8)
CELL = np.array([[5.0, 0.0, 0.0], [1.2, 4.6, 0.0], [-0.7, 0.9, 6.1]])
ENDS = ((0.1, 0.2, 0.3), (0.9, 0.75, -0.4))
SAMPLES = 17


def field(x, y, z):
    tau = 2 * np.pi
    return 1.0 + np.sin(tau * x) * np.cos(tau * y) + 0.5 * np.cos(2 * tau * z) + 0.25 * x


def main():
    os.makedirs(OUT, exist_ok=True)
    axes = [np.arange(n) / n for n in COUNTS]
    fx, fy, fz = np.meshgrid(*axes, indexing="ij")
    values = field(fx, fy, fz)
    atoms = ase.Atoms("H", scaled_positions=[[0, 0, 0]], cell=CELL, pbc=True)
    path = os.path.join(OUT, "field.cube")
    with open(path, "w") as f:
        ase.io.write(f, atoms, format="cube", data=values)
    back = ase.io.read(path, format="cube", read_data=True, full_output=True)
    data = back["data"]
    cell = back["atoms"].cell.array

    p1, p2 = np.array(ENDS[0]), np.array(ENDS[1])
    t = np.linspace(0.0, 1.0, SAMPLES)
    frac = p1[None, :] + t[:, None] * (p2 - p1)[None, :]
    coords = (frac * np.array(COUNTS)[None, :]).T
    profile = map_coordinates(data, coords, order=1, mode="grid-wrap")
    dist = np.linalg.norm((frac - p1) @ cell, axis=1)

    with open(os.path.join(OUT, "profile.txt"), "w") as f:
        f.write("# Made by tools/make_line_profile_fixture.py with numpy %s, scipy %s and "
                "ase %s.\n" % (np.__version__, scipy.__version__, ase.__version__))
        f.write("%g %g %g %g %g %g\n" % (*ENDS[0], *ENDS[1]))
        f.write("%d\n" % SAMPLES)
        for d, v in zip(dist, profile):
            f.write("%.8f %.8f\n" % (d, v))


if __name__ == "__main__":
    main()
