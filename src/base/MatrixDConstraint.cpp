// Linear constraints that site-symmetry operators impose on a vector (a
// magnetic moment) and on a second-rank tensor (displacement parameters).
//
// Both work by elimination: the free parameters start as the components
// themselves, each operator gives linear relations that the parameters must
// satisfy, and every relation eliminates one parameter from the expressions
// of all components. Coefficients below 1e-6 count as zero.
#include <cmath>
#include <vector>

#include "base/MatrixD.h"
#include "base/VectorD.h"

namespace {

const double kSmall = 1e-6;

double ColumnNorm(const MatrixD &M, int j) {
  double s = 0.0;
  for (int i = 0; i < M.Dim(0); i++) s += M(i, j) * M(i, j);
  return std::sqrt(s);
}

// col j of X -= f * col h of Y, all rows.
void SubtractColumn(MatrixD &X, int j, double f, const MatrixD &Y, int h) {
  for (int i = 0; i < X.Dim(0); i++) X(i, j) -= f * Y(i, h);
}

}  // namespace

// This matrix A holds, in column k, the coefficients of component k in the
// free parameters (row j: parameter j); the last row and column are the
// homogeneous part and carry no meaning for a vector. An axial vector m is
// left unchanged by the operator when d R m = m, d = det(R) times the
// time-reversal sign (the determinant of the whole 4 x 4 operator). With m
// = A^T p the relations on the parameters p are the columns of
// d A R^T - A.
void MatrixD::CheckConstraint(MatrixD &R) {
  const int n = dim_[0];
  if (n < 2 || dim_[1] != n || R.Dim(0) != n || R.Dim(1) != n) return;
  MatrixDD T(n, n);
  // The product in this order: with R^T A instead, the relations of the
  // second and later operators are taken in the wrong basis whenever R^T
  // does not commute with the constraints found so far, which on three-fold
  // axes can leave a moment free that the site symmetry forbids.
  T.MgMM(*this, R, 'N', 'T');
  const double d = R.Determinant();
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) T(i, j) = d * T(i, j) - (*this)(i, j);

  for (int h = n - 1; h >= 0; h--) {
    if (ColumnNorm(T, h) < kSmall) continue;
    // The relation in column h eliminates the parameter of its last
    // non-zero row (the homogeneous row is not a parameter).
    int i = -1;
    for (int r = n - 2; r >= 0 && i < 0; r--)
      if (std::fabs(T(r, h)) >= kSmall) i = r;
    if (i < 0) continue;
    const double pivot = T(i, h);
    for (int j = n - 2; j >= 0; j--)
      if (std::fabs((*this)(i, j)) >= kSmall) SubtractColumn(*this, j, (*this)(i, j) / pivot, T, h);
    for (int k = h - 1; k >= 0; k--)
      if (std::fabs(T(i, k)) >= kSmall) SubtractColumn(T, k, T(i, k) / pivot, T, h);
  }
}

// V[k n + l] is tensor element (k, l) as a vector of coefficients in the N =
// n^2 free parameters. The operator maps U to R U R^T; U must not change, so
// every element of R U R^T - U is a relation on the parameters.
void MatrixD::CheckConstraint(VectorD *V, MatrixD &R, MatrixD &Rt) {
  const int n = R.Dim(0);
  if (n < 1 || R.Dim(1) != n || Rt.Dim(0) != n || Rt.Dim(1) != n) return;
  const int N = n * n;
  for (int q = 0; q < N; q++) NX_ASSERT_AT(V[q].Dim() == N, "include/base/VectorD");

  // Work vectors W1[q], W2[q] of N coefficients each, rows of one array.
  std::vector<double> w1(static_cast<size_t>(N) * N, 0.0), w2(w1.size(), 0.0);
  auto W1 = [&](int q) { return &w1[static_cast<size_t>(q) * N]; };
  auto W2 = [&](int q) { return &w2[static_cast<size_t>(q) * N]; };

  // W1 = U R^T, then W2 = R W1 (= Rt^T W1).
  for (int k = 0; k < n; k++)
    for (int l = 0; l < n; l++)
      for (int m = 0; m < n; m++) {
        const double f = R(l, m);
        for (int e = 0; e < N; e++) W1(k * n + l)[e] += f * V[k * n + m][e];
      }
  for (int j = 0; j < n; j++)
    for (int b = 0; b < n; b++)
      for (int i = 0; i < n; i++) {
        const double f = Rt(i, j);
        for (int e = 0; e < N; e++) W2(j * n + b)[e] += f * W1(i * n + b)[e];
      }
  for (int q = N - 1; q >= 0; q--)
    for (int e = 0; e < N; e++) W1(q)[e] = W2(q)[e] - V[q][e];

  for (int l = N - 1; l >= 0; l--) {
    double *rel = W1(l);
    if (VectorD::Norm2(rel, N) < kSmall) continue;
    int E = -1;  // the parameter this relation eliminates
    for (int e = N - 1; e >= 0 && E < 0; e--)
      if (std::fabs(rel[e]) >= kSmall) E = e;
    if (E < 0) continue;
    const double pivot = rel[E];
    for (int H = N - 1; H >= 0; H--) {
      const double f = V[H][E];
      if (std::fabs(f) >= kSmall)
        for (int e = 0; e < N; e++) V[H][e] -= f / pivot * rel[e];
    }
    for (int m = l - 1; m >= 0; m--) {
      double *other = W1(m);
      const double f = other[E];
      if (std::fabs(f) >= kSmall)
        for (int e = 0; e < N; e++) other[e] -= f / pivot * rel[e];
    }
  }
}
