#include "core/math/LatticeVectors.h"

#include "base/MatrixD.h"
#include "base/Vec3.h"
#include "core/math/Matrix4D.h"

namespace {

bool Holds3x3(const MatrixD &m) { return m.Dim(0) >= 3 && m.Dim(1) >= 3; }

// out = M v, or M^T v with `transposed`, over the 3 x 3 block; zero for a
// smaller matrix.
void Apply3(const MatrixD &m, const double *v, double *out, bool transposed) {
  const bool ok = Holds3x3(m);
  for (int r = 0; r < 3; r++) {
    out[r] = 0.0;
    if (ok)
      for (int c = 0; c < 3; c++) out[r] += (transposed ? m(c, r) : m(r, c)) * v[c];
  }
}

// Row r of the rotation block of a 4 x 4 transform.
void Row(const Matrix4D &R, int r, double *v) {
  for (int c = 0; c < 3; c++) v[c] = R(r, c);
}

}  // namespace

double ReciprocalVector(const MatrixD &o2c, const double *hkl, double *g) {
  Apply3(o2c, hkl, g, true);
  return Length3(g);
}

void PlaneIndicesNormalTo(const MatrixD &c2o, const double *n, double *hkl) {
  Apply3(c2o, n, hkl, true);
  Normalise3(hkl);
}

void UnitFractionalDirection(const MatrixD &o2c, const double *v, double *uvw) {
  Apply3(o2c, v, uvw, false);
  Normalise3(uvw);
}

void PlaneInPlaneVectors(const MatrixD &c2o, const MatrixD &o2c, const double *hkl, double *v1,
                         double *v2) {
  Matrix4D R;
  double normal[3] = {hkl[0], hkl[1], hkl[2]}, up[3] = {0.0, 0.0, 1.0};
  // The orientation takes exactly 3 x 3 matrices (which it only reads);
  // others leave the identity.
  if (c2o.Dim(0) == 3 && c2o.Dim(1) == 3 && o2c.Dim(0) == 3 && o2c.Dim(1) == 3)
    R.SetOrientationMatrix(normal, up, const_cast<MatrixD &>(o2c), const_cast<MatrixD &>(c2o), 1);
  double r[3];
  Row(R, 1, r);
  UnitFractionalDirection(o2c, r, v1);
  Row(R, 0, r);
  UnitFractionalDirection(o2c, r, v2);
}

void ViewPlane(const Matrix4D &view, const MatrixD &c2o, const MatrixD &o2c, double *hkl,
               double *v1, double *v2) {
  double r[3];
  Row(view, 2, r);
  PlaneIndicesNormalTo(c2o, r, hkl);
  Row(view, 0, r);
  UnitFractionalDirection(o2c, r, v1);
  Row(view, 1, r);
  UnitFractionalDirection(o2c, r, v2);
}
