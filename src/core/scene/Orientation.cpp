// Placement of the phases in the common drawing frame, the view rotation from
// lattice directions, and the least-squares plane through selected atoms.
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Vec3.h"
#include "core/math/Matrix4D.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

// Below this a cosine, a coordinate or a determinant counts as zero, and a
// cosine this close to +-1 as parallel.
constexpr double kTiny = 1e-6;

}  // namespace

void Scene::BuildOrientMatrix() {
  MatrixDD I(3, 3);
  I.Initialize();
  const unsigned long count = phases_.size();
  for (unsigned long i = 0; i < count; i++) {
    Crystal &phase = *phases_[i];
    UnitCell &cell = phase.cell_;

    // 1. Cell matrices.
    cell.UpdateMatrices();

    // 2. The phase's own rotation from its two layer vectors.
    double axis[3], up[3], refAxis[3], refUp[3];
    for (int k = 0; k < 3; k++) {
      axis[k] = cell.layerAxis_[k];
      up[k] = cell.layerUp_[k];
      refAxis[k] = cell.layerRefAxis_[k];
      refUp[k] = cell.layerRefUp_[k];
    }
    const int f = (cell.layerOrientFlags_ & UnitCell::ORIENT_OWN_PLANE_FIRST) ? 1 : 0;
    Matrix4D R;
    if (f == 0)
      R.SetOrientationMatrix(axis, up, cell.c2o_, cell.o2c_, 0);
    else
      R.SetOrientationMatrix(axis, up, cell.o2c_, cell.c2o_, 1);

    // 3. The reference rotation: of the frame, or of an earlier phase (or
    // this phase's previous placement) turned back by that phase's rotation.
    Matrix4D Q;
    const int r = cell.layerOrientRef_;
    if (r < 0 || static_cast<unsigned long>(r) > i) {
      cell.layerOrientRef_ = -1;
      Q.SetOrientationMatrix(refAxis, refUp, I, I, 0);
    } else {
      Crystal &ref = *phases_[static_cast<unsigned long>(r)];
      Matrix4D T;
      if ((cell.layerOrientFlags_ & UnitCell::ORIENT_REF_PLANE_FIRST) == 0)
        T.SetOrientationMatrix(refAxis, refUp, ref.cell_.c2o_, ref.cell_.o2c_, 0);
      else
        T.SetOrientationMatrix(refAxis, refUp, ref.cell_.o2c_, ref.cell_.c2o_, 1);
      Q.GeMM(T, ref.layerMatrix_, 'N', 'T');
    }

    // 4. layerMatrix_ = Q^T R.
    Matrix4D L;
    L.GeMM(Q, R, 'T', 'N');
    phase.layerMatrix_ = L;

    // 5. Where layerPoint_ lands before the shift.
    double point[3], cart[3], u[3];
    for (int k = 0; k < 3; k++) point[k] = cell.layerPoint_[k];
    cell.c2o_.GEMV(point, cart);
    phase.layerMatrix_.GEMV1(cart, u);

    // 6. Where it should land.
    double target[3], E[3];
    for (int k = 0; k < 3; k++) target[k] = cell.layerTarget_[k];
    const int s = cell.layerTransRef_;
    if (s >= 0 && static_cast<unsigned long>(s) <= i) {
      phases_[static_cast<unsigned long>(s)]->c2xyz_.GEMV1(target, E);
    } else {
      cell.layerTransRef_ = -1;
      for (int k = 0; k < 3; k++) E[k] = target[k];
    }

    // 7.-8. c2xyz_ = layerMatrix_ * C with the shift H in its last column.
    double H[3];
    for (int k = 0; k < 3; k++) H[k] = E[k] - u[k];
    Matrix4D C;
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) C.m[a + 4 * b] = cell.c2o_(a, b);
    phase.c2xyz_.GeMM(phase.layerMatrix_, C);
    for (int k = 0; k < 3; k++) phase.c2xyz_(k, 3) = H[k];

    // 9. The inverse, and the form that carries lattice planes (h k l D)
    // into the drawing frame.
    phase.xyz2c_ = phase.c2xyz_;
    phase.xyz2c_.Inverse();
    phase.xyz2cShift_ = phase.xyz2c_;
    for (int k = 0; k < 3; k++) phase.xyz2cShift_(k, 3) = -phase.xyz2c_(k, 3);

    // 10.
    for (int k = 0; k < 3; k++) phase.layerOrigin_[k] = static_cast<float>(H[k]);
  }
}

int Scene::CalcSliceFromSelections(double *plane) {
  // 1. Drawing-frame positions of the shown and selected atoms, last phase
  // and last atom first.
  std::vector<double> pts;
  for (unsigned long p = phases_.size(); p-- > 0;) {
    ObjVector<XAtom> &atoms = phases_[p]->atoms_;
    for (unsigned long a = atoms.size(); a-- > 0;) {
      const XAtom *atom = atoms[a];
      if ((atom->flags_ & (XAtom::SHOWN | XAtom::SELECTED)) != (XAtom::SHOWN | XAtom::SELECTED))
        continue;
      for (int k = 0; k < 3; k++) pts.push_back(static_cast<double>(atom->xyz_[k]));
    }
  }
  unsigned long N = pts.size() / 3;
  const double *n = plane;

  // 2.-3.
  if (N == 0) return 0;
  if (N == 1) {
    plane[3] = Dot3(n, &pts[0]);
    return 3;
  }

  // 4. Two atoms: a third point halfway between their heights along the
  // current normal, on the line of that normal through the origin.
  bool addedRow = false;
  if (N == 2) {
    double nn = Dot3(n, n);
    double h1 = Dot3(n, &pts[0]), h2 = Dot3(n, &pts[3]);
    if (nn > 0.0 && std::isfinite(nn)) {
      double t1 = h1 / nn, t2 = h2 / nn;
      if (std::fabs(t1 - t2) < kTiny) {
        plane[3] = h1;
        return 3;
      }
      double t = 0.5 * (t1 + t2);
      for (int k = 0; k < 3; k++) pts.push_back(t * n[k]);
      N = 3;
    }
    // Without a usable normal the two points alone are fitted.
    addedRow = true;
  }

  // 5. Singular value decomposition of the rows (x, y, z, -1). Only V^T is
  // needed: with four or more rows the thin form gives all of it without an
  // N x N U.
  const int rows = static_cast<int>(N);
  const char jobz = rows < 4 ? 'A' : 'S';
  const int ucols = rows < 4 ? rows : 4;
  MatrixDD A(rows, 4), U(rows, ucols), VT(4, 4);
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < 3; c++) A(r, c) = pts[3 * static_cast<unsigned long>(r) + c];
    A(r, 3) = -1.0;
  }
  VT.Initialize();
  double sv[4] = {0, 0, 0, 0};
  MatrixDD work(A, 'N');
  SolverData sd;
  sd.CreateForGeSDD(jobz, work, sv, U, VT);
  int info = LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, jobz, rows, 4, A.p_, A.ld_, sv, U.p_,
                                 std::max(U.ld_, 1), VT.p_, VT.ld_, sd.work_.data(), sd.lwork_,
                                 sd.iwork_.data());
  if (info != 0) return 2;  // no decomposition: plane left as it was
  const int nsv = std::min(rows, 4);
  // The decomposition is part of the report of the fit: the singular values
  // (how flat the atoms lie) and V^T, through the normal output hook.
  for (int k = 0; k < nsv; k++) IO::Printf("%14.6E ", sv[k]);
  IO::Printf(" // s\n");
  for (int r = 0; r < 4; r++)
    IO::Printf("%14.6E %14.6E %14.6E %14.6E // vt[%d]\n", VT(r, 0), VT(r, 1), VT(r, 2),
               VT(r, 3), r);

  // 6. The right singular vector of the smallest singular value. Its sign
  // is whatever the decomposition's rounding gives, which changes with the
  // processor's BLAS kernels; the plane is turned so that the same atoms give
  // the same plane everywhere: the normal points from the origin towards the
  // plane (d > 0), or, for a plane through the origin, along the normal the
  // caller gave, or else its first non-zero component is positive.
  double fit[4];
  for (int k = 0; k < 4; k++) fit[k] = VT(3, k);
  const double along = Dot3(fit, n);
  double sign = 1.0;
  if (std::fabs(fit[3]) > kTiny)
    sign = fit[3] < 0.0 ? -1.0 : 1.0;
  else if (std::fabs(along) > kTiny)
    sign = along < 0.0 ? -1.0 : 1.0;
  else
    for (int k = 0; k < 3; k++)
      if (std::fabs(fit[k]) > kTiny) {
        sign = fit[k] < 0.0 ? -1.0 : 1.0;
        break;
      }
  for (int k = 0; k < 4; k++) plane[k] = sign * fit[k];

  // 7.
  if (addedRow || nsv < 3 || sv[2] < kTiny) return 2;
  return rows;
}
