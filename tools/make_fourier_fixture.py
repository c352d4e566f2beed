#!/usr/bin/python3
"""Reference maps from numpy's FFT for the Fourier-synthesis tests.

A small P 2_1 structure (point scatterers of fixed weight) gives structure
factors by direct summation over every index of the grid's box
|h_i| <= n_i/2 - 1; numpy then gives, on the periodic grid with its repeated
last planes (x fastest):
  rho       = fftn(F)/V, the Fourier map (F(000) = the sum of the weights)
  patt      = fftn(|F|^2)/V with F(000)^2, the Patterson map of the model
  sharp     = fftn(q F)/V, q = |F|^1.5 / F(000)^1.5, F(000) kept
  gridpatt  = the Patterson map of the float32 grid rho:
              irfftn(|rfftn(rho V/N)|^2) N / V
The structure factors of the representatives are listed with the maps.

Writes tests/data/diffraction/fourier_numpy.txt.
"""
import math
import os
import sys

import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                   "diffraction", "fourier_numpy.txt")

CELL = (7.0, 8.0, 9.0, 90.0, 100.0, 90.0)
GRID = (12, 10, 8)  # nx, ny, nz
OPS = [((1, 0, 0), (0, 1, 0), (0, 0, 1), (0, 0, 0)),
       ((-1, 0, 0), (0, 1, 0), (0, 0, -1), (0, 0.5, 0))]
OPS_TEXT = ["x,y,z", "-x,y+1/2,-z"]
ATOMS = [((0.11, 0.23, 0.37), 6.0), ((0.42, 0.71, 0.05), 8.0), ((0.83, 0.52, 0.64), 3.0)]


def volume(cell):
    a, b, c = cell[:3]
    ca, cb, cg = (math.cos(math.radians(x)) for x in cell[3:])
    return a * b * c * math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)


def fcalc(h):
    f = 0j
    for (x, w) in ATOMS:
        for (r0, r1, r2, t) in OPS:
            R = np.array([r0, r1, r2], dtype=float)
            xp = R.dot(x) + np.array(t)
            f += w * np.exp(2j * math.pi * np.dot(h, xp))
    return f


def main():
    nx, ny, nz = GRID
    V = volume(CELL)
    hx, hy, hz = nx // 2 - 1, ny // 2 - 1, nz // 2 - 1
    f000 = sum(w for _, w in ATOMS) * len(OPS)
    full = np.zeros((nx, ny, nz), dtype=complex)  # indexed [h, k, l] mod n
    for h in range(-hx, hx + 1):
        for k in range(-hy, hy + 1):
            for l in range(-hz, hz + 1):
                full[h % nx, k % ny, l % nz] = fcalc((h, k, l))
    full[0, 0, 0] = f000

    # Representatives: one index of each orbit (with its Friedel mates),
    # first index not negative; absent orbits are left out.
    covered = set()
    reps = []
    for h in range(0, hx + 1):
        for k in range(-hy, hy + 1):
            for l in range(-hz, hz + 1):
                if (h, k, l) == (0, 0, 0) or (h, k, l) in covered:
                    continue
                orbit = set()
                for (r0, r1, r2, t) in OPS:
                    R = np.array([r0, r1, r2], dtype=int)
                    hp = tuple(int(v) for v in R.T.dot((h, k, l)))
                    orbit.add(hp)
                    orbit.add(tuple(-v for v in hp))
                covered |= orbit
                F = fcalc((h, k, l))
                if abs(F) < 1e-9 * f000:
                    continue
                reps.append(((h, k, l), F))

    def grid_of(a):
        # a[i, j, k] = value at grid point (i, j, k); repeated planes added.
        g = np.zeros((nx + 1, ny + 1, nz + 1))
        for i in range(nx + 1):
            for j in range(ny + 1):
                for k in range(nz + 1):
                    g[i, j, k] = a[i % nx, j % ny, k % nz]
        return g

    rho = np.fft.fftn(full).real / V
    patt_full = np.abs(full) ** 2
    patt_full[0, 0, 0] = f000 ** 2
    patt = np.fft.fftn(patt_full).real / V
    q = np.abs(full) ** 1.5 / f000 ** 1.5
    sharp_full = q * full
    sharp_full[0, 0, 0] = f000
    sharp = np.fft.fftn(sharp_full).real / V
    N = nx * ny * nz
    rho32 = rho.astype(np.float32).astype(float)
    c = np.fft.rfftn(rho32 * V / N)
    gridpatt = np.fft.irfftn(np.abs(c) ** 2, s=rho32.shape).real * N / V

    with open(OUT, "w") as f:
        f.write("# written by tools/make_fourier_fixture.py with numpy {}, python {}\n".format(
            np.__version__, sys.version.split()[0]))
        f.write("cell {} {} {} {} {} {}\n".format(*CELL))
        f.write("grid {} {} {}\n".format(nx, ny, nz))
        f.write("ops {}\n".format(len(OPS_TEXT)))
        for t in OPS_TEXT:
            f.write(t + "\n")
        f.write("f000 {}\n".format(f000))
        f.write("refl {}\n".format(len(reps)))
        for h, F in reps:
            f.write("{} {} {} {:.12g} {:.12g}\n".format(h[0], h[1], h[2], F.real, F.imag))
        for name, a in (("rho", rho), ("patt", patt), ("sharp", sharp), ("gridpatt", gridpatt)):
            g = grid_of(a)
            f.write("{} {}\n".format(name, (nx + 1) * (ny + 1) * (nz + 1)))
            for k in range(nz + 1):
                for j in range(ny + 1):
                    for i in range(nx + 1):
                        f.write("{:.12g}\n".format(g[i, j, k]))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
