// The coplanarity test of the polyhedra: the bounds on the singular values
// of four points' rows (x, y, z, -1), and the decomposition behind them.
#include "CoplanarityTest.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/Vec3.h"

namespace polyhedra {

namespace {

// The LAPACK in use need not be safe to enter from several threads at once
// (a Fortran build may keep its work arrays in static storage); the
// closed-form bounds settle nearly every test, so the few decompositions
// left take turns.
std::mutex &LapackTurn() {
  static std::mutex turn;
  return turn;
}

}  // namespace

CoplanarityTest::CoplanarityTest() : a_(4, 4), u_(4, 4), vt_(4, 4), s_{0, 0, 0, 0} {
  a_.Initialize();
  u_.Initialize();
  vt_.Initialize();
  sd_.CreateForGeSDD('A', a_, s_, u_, vt_);
}

bool CoplanarityTest::Decompose(const float *p0, const float *p1, const float *p2,
                                const float *p3) {
  const float *rows[4] = {p0, p1, p2, p3};
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 3; c++) a_(r, c) = static_cast<double>(rows[r][c]);
    a_(r, 3) = -1.0;
  }
  std::lock_guard<std::mutex> turn(LapackTurn());
  int info = LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, 'A', 4, 4, a_.p_, a_.ld_, s_, u_.p_, u_.ld_,
                                 vt_.p_, vt_.ld_, sd_.work_.data(), sd_.lwork_,
                                 sd_.iwork_.data());
  return info == 0;
}

TripleBounds BoundTriple(const float *fi, const float *fj, const float *fk) {
  TripleBounds out;
  double P[3][3];
  const float *rows[3] = {fi, fj, fk};
  for (int p = 0; p < 3; p++)
    for (int t = 0; t < 3; t++) P[p][t] = static_cast<double>(rows[p][t]);
  double u[3], v[3], N[3], jk[3];
  for (int t = 0; t < 3; t++) {
    u[t] = P[1][t] - P[0][t];
    v[t] = P[2][t] - P[0][t];
  }
  Cross3(u, v, N);
  const double n2 = Dot3(N, N);
  if (!(n2 > 0.0) || !std::isfinite(n2)) return out;
  // Invariants of B B^T (entries P_p . P_q + 1), each from minors of B so
  // that nothing cancels: e3 by Cauchy-Binet, e2 by Lagrange's identity.
  Cross3(P[1], P[2], jk);
  const double triple = Dot3(P[0], jk);
  const double e3 = triple * triple + n2;
  double e2 = 0.0, trace = 0.0;
  for (int p = 0; p < 3; p++) {
    trace += Dot3(P[p], P[p]) + 1.0;
    for (int q = p + 1; q < 3; q++) {
      double c[3], d[3];
      Cross3(P[p], P[q], c);
      for (int t = 0; t < 3; t++) d[t] = P[q][t] - P[p][t];
      e2 += Dot3(c, c) + Dot3(d, d);
    }
  }
  // Smallest root of l^3 - trace l^2 + e2 l - e3: far below the other two,
  // so the fixed point l = e3 / (e2 - trace l + l^2) converges at once.
  double l1 = e3 / e2;
  for (int it = 0; it < 4; it++) l1 = e3 / (e2 - trace * l1 + l1 * l1);
  if (!(l1 > 0.0) || !std::isfinite(l1)) return out;
  // Relative accuracy of the invariants is some 1e-13: keep a margin.
  out.l1 = l1 * (1.0 - 1e-9);
  // x0 = (n, d) / sqrt(1 + d^2) with n the unit normal and d = n . P_i.
  const double len = std::sqrt(n2);
  for (int t = 0; t < 3; t++) {
    out.n[t] = N[t] / len;
    out.p0[t] = P[0][t];
  }
  out.d = Dot3(out.n, P[0]);
  out.usable = true;
  return out;
}

}  // namespace polyhedra

SingularBounds BoundSingularValues(const float *fi, const float *fj, const float *fk,
                                   const float *fm) {
  return polyhedra::BoundFourth(polyhedra::BoundTriple(fi, fj, fk), fm);
}
