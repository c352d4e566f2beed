#!/usr/bin/python3
"""Writes the reference numbers for the matrix, vector and cell-geometry tests.

numpy and scipy compute the linear algebra, cctbx the cell geometry. Run from
the repository root:

    tools/make_math_fixtures.py

It writes tests/data/math/linalg.txt and tests/data/math/cells.txt. Each
non-comment line is one named matrix:

    name rows cols v(0,0) v(1,0) ... (column-major, 17 significant digits)

Vectors are written as matrices with one column, scalars as 1 x 1.
"""
import os
import sys

import numpy as np
import scipy
import scipy.linalg
import scipy.optimize
from scipy.spatial.transform import Rotation
from cctbx import uctbx

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "math")


class Writer:
    def __init__(self, path, header):
        self.f = open(path, "w")
        for line in header:
            self.f.write("# " + line + "\n")

    def put(self, name, m):
        m = np.atleast_2d(np.asarray(m, dtype=float))
        rows, cols = m.shape
        vals = " ".join("%.17g" % v for v in m.flatten(order="F"))
        self.f.write("%s %d %d %s\n" % (name, rows, cols, vals))

    def vec(self, name, v):
        self.put(name, np.asarray(v, dtype=float).reshape(-1, 1))

    def close(self):
        self.f.close()


def operator(rot, trans, corner):
    w = np.eye(4)
    w[:3, :3] = rot
    w[:3, 3] = trans
    w[3, 3] = corner
    return w


def linalg(w, rng):
    # General products, all four transpose combinations: op(A) is 3 x 4,
    # op(B) is 4 x 2, C = alpha op(A) op(B) + beta C0.
    alpha, beta = 1.5, -0.5
    w.put("gemm.alpha_beta", [[alpha, beta]])
    opA = rng.uniform(-2, 2, (3, 4))
    opB = rng.uniform(-2, 2, (4, 2))
    C0 = rng.uniform(-2, 2, (3, 2))
    C = alpha * opA @ opB + beta * C0
    for ta in "NT":
        for tb in "NT":
            w.put("gemm.%s%s.A" % (ta, tb), opA.T if ta == "T" else opA)
            w.put("gemm.%s%s.B" % (ta, tb), opB.T if tb == "T" else opB)
    w.put("gemm.C0", C0)
    w.put("gemm.C", C)

    # y = alpha A x + beta y0 and the transposed form.
    A = rng.uniform(-2, 2, (3, 4))
    x = rng.uniform(-2, 2, 4)
    xt = rng.uniform(-2, 2, 3)
    y0 = rng.uniform(-2, 2, 3)
    yt0 = rng.uniform(-2, 2, 4)
    w.put("gemv.A", A)
    w.vec("gemv.x", x)
    w.vec("gemv.y0", y0)
    w.vec("gemv.y", alpha * A @ x + beta * y0)
    w.vec("gemvt.x", xt)
    w.vec("gemvt.y0", yt0)
    w.vec("gemvt.y", alpha * A.T @ xt + beta * yt0)

    # A magnetic operator applied to a point: R x + t, the bottom row and its
    # time-reversal corner play no part.
    W = operator([[0, -1, 0], [1, -1, 0], [0, 0, 1]], [1 / 3, 2 / 3, 0.25], -1.0)
    W[3, :3] = [7, 8, 9]  # garbage in the bottom row must be ignored
    p = np.array([0.1, 0.27, 0.83])
    w.put("gemv1.W", W)
    w.vec("gemv1.x", p)
    w.vec("gemv1.y", W[:3, :3] @ p + W[:3, 3])

    # Inverse and determinant.
    M = rng.uniform(-1, 1, (4, 4)) + 3 * np.eye(4)
    w.put("inverse.A", M)
    w.put("inverse.Ainv", np.linalg.inv(M))
    D = rng.uniform(-2, 2, (5, 5))
    w.put("det.A", D)
    w.put("det.value", [[np.linalg.det(D)]])
    P = np.eye(4)[[2, 0, 3, 1]] * np.array([2.0, -3.0, 0.5, 4.0])  # needs pivoting
    w.put("det.perm", P)
    w.put("det.perm_value", [[np.linalg.det(P)]])
    w.put("det.singular", [[1, 2, 3], [2, 4, 6], [1, 1, 1]])

    # Linear solve, plain and transposed.
    S = rng.uniform(-1, 1, (4, 4)) + 2 * np.eye(4)
    Bs = rng.uniform(-1, 1, (4, 2))
    w.put("getrs.A", S)
    w.put("getrs.B", Bs)
    w.put("getrs.X", scipy.linalg.solve(S, Bs))
    w.put("getrs.XT", scipy.linalg.solve(S.T, Bs))

    # Symmetric eigenproblem.
    H = rng.uniform(-1, 1, (5, 5))
    H = H + H.T
    vals, vecs = np.linalg.eigh(H)
    w.put("syevr.A", H)
    w.vec("syevr.w", vals)
    w.put("syevr.Z", vecs)

    # Singular values, for a solve with the dgesdd workspace.
    G = rng.uniform(-1, 1, (5, 4))
    w.put("gesdd.A", G)
    w.vec("gesdd.s", np.linalg.svd(G, compute_uv=False))

    # Kronecker product: block (k, i) of the result is B(k, i) A = kron(B, A).
    KA = rng.integers(-4, 5, (2, 3)).astype(float)
    KB = rng.integers(-4, 5, (2, 3)).astype(float)
    w.put("kron.A", KA)
    w.put("kron.B", KB)
    w.put("kron.K", np.kron(KB, KA))
    KB2 = rng.integers(-4, 5, (3, 1)).astype(float)
    w.put("kron.B2", KB2)
    w.put("kron.K2", np.kron(KB2, KA))

    # Products of magnetic operators: the product with corners taken as 1,
    # and the product of the time-reversal signs in the corner.
    A4 = operator([[0, 1, 0], [-1, 0, 0], [0, 0, 1]], [0.5, 0, 0.25], -1.0)
    B4 = operator([[-1, 0, 0], [0, -1, 0], [0, 0, 1]], [0, 0.5, 0.5], -1.0)
    A1, B1 = A4.copy(), B4.copy()
    A1[3, 3] = B1[3, 3] = 1
    AB = A1 @ B1
    AB[3, 3] = A4[3, 3] * B4[3, 3]
    w.put("mgmm.A", A4)
    w.put("mgmm.B", B4)
    w.put("mgmm.AB", AB)
    ATB = A1.T @ B1
    ATB[3, 3] = A4[3, 3] * B4[3, 3]
    w.put("mgmm.AtB", ATB)
    # Change of basis of a magnetic operator: P A-centred, W a two-fold
    # with time reversal; R = P^-1 W P with the corner of W carried over.
    Pb = np.array([[0, 0.5, 0.5, 0.25], [0, -0.5, 0.5, 0], [1, 0, 0, 0], [0, 0, 0, 1]])
    Wt = operator([[1, 0, 0], [0, -1, 0], [0, 0, -1]], [0, 0.5, 0], -1.0)
    W1 = Wt.copy()
    W1[3, 3] = 1
    R = np.linalg.inv(Pb) @ W1 @ Pb
    R[3, 3] = -1
    w.put("mgtiwt.A", np.linalg.inv(Pb))
    w.put("mgtiwt.W", Wt)
    w.put("mgtiwt.B", Pb)
    w.put("mgtiwt.R", R)

    # Roots found by a bracketing solver, for the line search.
    w.put("linesearch.cube", [[scipy.optimize.brentq(lambda t: t**3 - 2, 0.1, 10, xtol=1e-15)]])
    # Not finite for t <= 1.
    w.put("linesearch.log", [[scipy.optimize.brentq(lambda t: np.log(t - 1) - 1, 1.1, 10, xtol=1e-15)]])

    # Rotation about a unit axis (counter-clockwise seen from the tip of the
    # axis), as scipy builds it from a rotation vector.
    axis = np.array([1.0, 2.0, -2.0]) / 3.0
    angle = 0.7
    w.vec("rotate.axis", axis)
    w.put("rotate.angle", [[angle]])
    w.put("rotate.R", Rotation.from_rotvec(angle * axis).as_matrix())
    # Products of 3 x 3 matrices.
    P3 = rng.uniform(-2, 2, (3, 3))
    Q3 = rng.uniform(-2, 2, (3, 3))
    w.put("mult3.P", P3)
    w.put("mult3.M", Q3)
    w.put("mult3.PM", P3 @ Q3)
    w.put("mult3.MP", Q3 @ P3)
    w.put("mult3.Minv", np.linalg.inv(Q3))
    w.put("mult3.det", [[np.linalg.det(Q3)]])

    # A symmetric 3 x 3 for the Jacobi rotations, eigenvalues ascending.
    J = np.array([[4.0, 1.0, -2.0], [1.0, 2.0, 0.5], [-2.0, 0.5, 3.0]])
    w.put("jacobi.A", J)
    w.vec("jacobi.w", np.linalg.eigvalsh(J))
    # An anisotropic displacement tensor in A^2: small, nearly degenerate.
    U = np.array([[0.012, 0.003, -0.001], [0.003, 0.011, 0.002], [-0.001, 0.002, 0.02]])
    w.put("jacobi.U", U)
    w.vec("jacobi.Uw", np.linalg.eigvalsh(U))


CELLS = [
    ("cubic", (1, 1, 1, 90, 90, 90)),
    ("tetragonal", (4.2, 4.2, 7.9, 90, 90, 90)),
    ("hexagonal", (4, 4, 5, 90, 90, 120)),
    ("monoclinic", (5.43, 7.12, 6.08, 90, 103.4, 90)),
    ("triclinic", (5.1, 6.3, 7.7, 81.2, 97.5, 110.3)),
    ("rhombohedral", (5.02, 5.02, 5.02, 55.3, 55.3, 55.3)),
    ("acute", (3, 4, 5, 60, 70, 80)),
]


def cells(w, rng):
    for name, params in CELLS:
        # The system carries cell parameters as floats: give cctbx the same
        # rounded values.
        p = tuple(float(np.float32(v)) for v in params)
        uc = uctbx.unit_cell(p)
        w.vec("cell.%s.params" % name, p)
        w.put("cell.%s.orth" % name, np.array(uc.orthogonalization_matrix()).reshape(3, 3))
        w.put("cell.%s.frac" % name, np.array(uc.fractionalization_matrix()).reshape(3, 3))
        w.put("cell.%s.volume" % name, [[uc.volume()]])
    # Lattice parameters of lattice-vector matrices that are not triangular
    # (a rotated frame, or a general basis): cctbx from the metric G = M^T M.
    for k in range(3):
        M = rng.uniform(-6, 6, (3, 3)) + np.diag([8.0, 8.0, 8.0])
        G = M.T @ M
        uc = uctbx.unit_cell(metrical_matrix=(G[0, 0], G[1, 1], G[2, 2], G[0, 1], G[0, 2], G[1, 2]))
        w.put("lattice.%d.M" % k, M)
        w.vec("lattice.%d.params" % k, uc.parameters())


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20240611)
    versions = "numpy %s, scipy %s, cctbx (python3-cctbx, Debian)" % (np.__version__, scipy.__version__)
    w = Writer(os.path.join(OUT, "linalg.txt"),
               ["Reference linear algebra from numpy/scipy; written by tools/make_math_fixtures.py",
                versions, "name rows cols values (column-major)"])
    linalg(w, rng)
    w.close()
    w = Writer(os.path.join(OUT, "cells.txt"),
               ["Cell geometry from cctbx uctbx.unit_cell; written by tools/make_math_fixtures.py",
                versions, "orth/frac: orthogonalization_matrix() and fractionalization_matrix(),",
                "params: a b c alpha beta gamma (A, degrees), as float32",
                "name rows cols values (column-major)"])
    cells(w, rng)
    w.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
