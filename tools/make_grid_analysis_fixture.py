#!/usr/bin/python3
"""Reference numbers for the grid analyses (peak search, Voronoi division of
the cell, cell integral), written to tests/data/volume/gaussian_peaks.txt.

The grid is a sum of Gaussians on a monoclinic cell, placed on the
symmetry-equivalent positions of two orbits of P 1 21/c 1, each summed over
its periodic images. numpy evaluates it in float32, as the program stores it,
and assigns every distinct grid point to its nearest peak by brute force
(periodic Cartesian distance over all 27 neighbouring images), then sums the
amount (value x voxel volume) and the volume of each peak's part.

Usage: tools/make_grid_analysis_fixture.py > tests/data/volume/gaussian_peaks.txt
"""
import itertools
import sys

import numpy as np

CELL = (6.0, 7.0, 8.0, 90.0, 100.0, 90.0)
N = (24, 20, 32)
SIGMA = 0.5
# (fractional position, height); both orbits of P 1 21/c 1 sit on grid points.
x, y, z = 6 / 24, 3 / 20, 4 / 32
ORBITS = [
    (10.0, [(x, y, z), (-x, y + 0.5, -z + 0.5), (-x, -y, -z), (x, -y + 0.5, z + 0.5)]),
    (5.0, [(0.0, 0.0, 0.0), (0.0, 0.5, 0.5)]),
]


def c2o(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    v = np.sqrt(1 - np.cos(al) ** 2 - np.cos(be) ** 2 - np.cos(ga) ** 2
                + 2 * np.cos(al) * np.cos(be) * np.cos(ga))
    return np.array([
        [a, b * np.cos(ga), c * np.cos(be)],
        [0, b * np.sin(ga), c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)],
        [0, 0, c * v / np.sin(ga)],
    ])


def main():
    M = c2o(*CELL)
    n = np.array(N)
    peaks = []
    for h, pos in ORBITS:
        for p in pos:
            peaks.append((np.mod(np.array(p), 1.0), h))
    # fractional coordinates of the distinct points, a index fastest
    k, j, i = np.meshgrid(np.arange(N[2]), np.arange(N[1]), np.arange(N[0]), indexing="ij")
    frac = np.stack([i / N[0], j / N[1], k / N[2]], axis=-1).reshape(-1, 3)
    images = np.array(list(itertools.product((-1, 0, 1), repeat=3)), dtype=float)
    values = np.zeros(len(frac))
    dmin = np.full((len(peaks), len(frac)), np.inf)
    for pi, (p, h) in enumerate(peaks):
        d = frac - p
        d -= np.round(d)
        for img in images:
            r = (d + img) @ M.T
            r2 = np.sum(r * r, axis=1)
            values += h * np.exp(-r2 / (2 * SIGMA ** 2))
            dmin[pi] = np.minimum(dmin[pi], np.sqrt(r2))
    values = values.astype(np.float32)
    vol = np.linalg.det(M)
    v = vol / np.prod(n)
    owner = np.argmin(dmin, axis=0)
    srt = np.sort(dmin, axis=0)
    ties = int(np.sum(srt[1] - srt[0] < 1e-9))
    print("# Sum of Gaussians on a monoclinic cell and its brute-force Voronoi division;")
    print("# made by tools/make_grid_analysis_fixture.py with numpy %s" % np.__version__)
    print("cell", *CELL)
    print("grid", *N)
    print("sigma", SIGMA)
    print("volume %.10f" % vol)
    print("positive %.10e" % (v * values[values >= 0].astype(np.float64).sum()))
    print("ties", ties)
    print("peaks", len(peaks))
    for pi, (p, h) in enumerate(peaks):
        sel = owner == pi
        print("%.10f %.10f %.10f %.6f %.10e %.10e" % (
            p[0], p[1], p[2], h, v * values[sel].astype(np.float64).sum(), v * sel.sum()))


if __name__ == "__main__":
    sys.exit(main())
