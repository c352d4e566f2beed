/*
 * Does 3 x 3 arithmetic on the row-major array m, with matrix products handed to CBLAS. Products
 * and the inverse are built in a local array and then copied back through Initialize, because
 * their later elements still need the old values. Diagonalize joins Mult and MultR into two-sided
 * rotations and gathers these in V. The static cell conversions work on the caller's arrays
 * instead of an object's own.
 */
#include "support/Matrix3d_old.h"

#include <cblas.h>

#include <cmath>
#include <utility>

#include "base/MatrixD.h"
#include "base/Vec3.h"

// Constant-initialised, so even the constructor of a global object in another source file can rely
// on it.
const double Matrix3d_old::E[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

Matrix3d_old::Matrix3d_old() { Initialize(); }

Matrix3d_old::Matrix3d_old(const double (*a)[3]) { Initialize(a); }

void Matrix3d_old::Initialize() {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = E[3 * i + j];
}

void Matrix3d_old::Initialize(const double (*a)[3]) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = a[i][j];
}

// The column stride is 4, so m[0][1] comes from v[4] and m[2][2] from v[10]; a packed array of
// nine would be read past its end.
void Matrix3d_old::Initialize(const double *v) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = v[i + 4 * j];
}

Matrix3d_old &Matrix3d_old::operator*=(double s) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] *= s;
  return *this;
}

double Matrix3d_old::Determinant() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) +
         m[0][1] * (m[1][2] * m[2][0] - m[2][2] * m[1][0]) +
         m[0][2] * (m[2][1] * m[1][0] - m[1][1] * m[2][0]);
}

void Matrix3d_old::Inverse() {
  // Taken once, while m is unchanged. Each r[i][j] is the cofactor of element (j, i) over d: for
  // diag(2, 4, 5), d is 40 and r[0][0] is 20 / 40 = 0.5.
  double d = Determinant();
  double r[3][3];
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
  Initialize(r);
}

void Matrix3d_old::Transpose() {
  std::swap(m[0][1], m[1][0]);
  std::swap(m[0][2], m[2][0]);
  std::swap(m[1][2], m[2][1]);
}

void Matrix3d_old::Transform(const double *in, double *out) const {
  // The local result allows in and out to be the same array, as the in-place form passes them;
  // BLAS itself does not allow that overlap.
  double r[3];
  cblas_dgemv(CblasRowMajor, CblasNoTrans, 3, 3, 1.0, &m[0][0], 3, in, 1, 0.0, r, 1);
  for (int i = 0; i < 3; i++) out[i] = r[i];
}

void Matrix3d_old::Transform(double *v) const { Transform(v, v); }

void Matrix3d_old::Transform(const float *in, float *out) const {
  double d[3] = {in[0], in[1], in[2]};
  Transform(d, d);
  for (int i = 0; i < 3; i++) out[i] = static_cast<float>(d[i]);
}

void Matrix3d_old::Transform(float *v) const { Transform(v, v); }

void Matrix3d_old::Mult(const double (*p)[3]) {
  double r[3][3];
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 3, 3, 3, 1.0, &p[0][0], 3, &m[0][0], 3,
              0.0, &r[0][0], 3);
  Initialize(r);
}

void Matrix3d_old::MultR(const double (*p)[3]) {
  double r[3][3];
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 3, 3, 3, 1.0, &m[0][0], 3, &p[0][0], 3,
              0.0, &r[0][0], 3);
  Initialize(r);
}

// V must be a different object from this one, as it is reset to the identity while m is still
// needed.
Matrix3d_old &Matrix3d_old::Diagonalize(Matrix3d_old &V) {
  if (std::fabs(m[0][1] - m[1][0]) >= 1e-6 || std::fabs(m[0][2] - m[2][0]) >= 1e-6 ||
      std::fabs(m[1][2] - m[2][1]) >= 1e-6)
    return *this;  // not symmetric
  V.Initialize();
  // The off-diagonal threshold is the single-precision value of 1e-5.
  const double threshold = 9.999999747378752e-6;
  // A finite symmetric 3 x 3 matrix reaches the threshold in about ten
  // rotations. The bound stops matrices that never do: non-finite elements,
  // or magnitudes so large that rounding alone leaves off-diagonal residues
  // above an absolute 1e-5.
  const int kMaxRotations = 100;
  Matrix3d_old R;  // the rotation of each step, a local so calls may overlap
  for (int rotation = 0; rotation < kMaxRotations; rotation++) {
    // Choose the largest off-diagonal element; p < q holds in each case.
    int p = 0, q = 1;
    double big = std::fabs(m[0][1]);
    if (std::fabs(m[0][2]) > big) p = 0, q = 2, big = std::fabs(m[0][2]);
    if (std::fabs(m[1][2]) > std::fabs(m[0][1]) && std::fabs(m[1][2]) > std::fabs(m[0][2]))
      p = 1, q = 2, big = std::fabs(m[1][2]);
    if (big < threshold) break;
    // t is the tangent of the angle that makes m[p][q] zero, the smaller root of t^2 + 2 e t - 1 =
    // 0. Choosing by the sign of e avoids cancellation and keeps the angle within 45 degrees. For
    // diagonal 2, 2 and off-diagonal 1, e = 0 and t = 1, giving eigenvalues 3 and 1.
    double e = (m[p][p] - m[q][q]) / (2 * m[p][q]);
    double t = e >= 0 ? 1 / (e + std::sqrt(e * e + 1)) : 1 / (e - std::sqrt(e * e + 1));
    double c = 1 / std::sqrt(t * t + 1), s = t * c;
    R.Initialize();
    R.m[p][p] = R.m[q][q] = c;
    R.m[p][q] = s;
    R.m[q][p] = -s;
    // m := R m R^T, V := R V
    Mult(R.m);
    double rt[3][3];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) rt[i][j] = R.m[j][i];
    MultR(rt);
    V.Mult(R.m);
  }
  // The rotations were multiplied on from the left, which leaves the eigenvectors as rows; callers
  // expect columns.
  V.Transpose();
  return *this;
}

void Matrix3d_old::SetC_to_XYZ(double (*m)[3], const float *cell) {
  const double rad = kDegToRad;
  double a = cell[0], b = cell[1], c = cell[2];
  double al = cell[3] * rad, be = cell[4] * rad, ga = cell[5] * rad;
  double ca = std::cos(al), cb = std::cos(be), sb = std::sin(be);
  double cg = std::cos(ga), sg = std::sin(ga);
  // Volume of a cell with these angles and unit edges, 1 when all are right angles. Dividing by sg
  // gives the height of a unit c above the ab-plane. For 10, 20, 30, 90, 90, 120 the b column is
  // about (-10, 17.32, 0) and the c column (0, 0, 30).
  double v = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  m[0][0] = a;
  m[0][1] = b * cg;
  m[0][2] = c * cb;
  m[1][0] = 0;
  m[1][1] = b * sg;
  m[1][2] = -c * sb * ((cb * cg - ca) / (sb * sg));  // = c (ca - cb cg) / sg
  m[2][0] = 0;
  m[2][1] = 0;
  m[2][2] = c * v / sg;
}

void Matrix3d_old::SetR_to_XYZ(double (*m)[3], const float *cell) {
  // Inverse works on an object's own m, so the matrix is built and inverted in a temporary and
  // then copied out.
  Matrix3d_old t;
  SetC_to_XYZ(t.m, cell);
  t.Inverse();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = t.m[i][j];
}

void Matrix3d_old::Matrix2Cell(const double (*m)[3], float *cell) {
  // The same formulas as for any lattice matrix: go through a column-major
  // view of it.
  double v[9];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) v[i + 3 * j] = m[i][j];
  MatrixD(v, 3, 3, 3).Matrix2Cell(cell);
}
