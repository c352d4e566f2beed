// Distances, bond angles and torsion angles of picked atoms with standard
// uncertainties, and the angle between two crystal-shape faces.
#include "core/scene/Geometry.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

// acos in degrees of the cosine between a and b; a zero-length vector gives
// a NaN cosine, which counts as 1 (0 degrees), and rounding outside [-1, 1]
// is clamped so that straight arms never give a domain error.
double AngleBetween(const double *a, const double *b) {
  double c = Dot3(a, b) / (std::sqrt(Dot3(a, a)) * std::sqrt(Dot3(b, b)));
  if (c > 1.0 || std::isnan(c)) c = 1.0;
  if (c < -1.0) c = -1.0;
  return std::acos(c) * kRadToDeg;
}

}  // namespace

double CalcGeometry(Vector3D *p, int n) {
  if (n < 2 || n > 4) return 0.0;
  for (int i = 0; i < n; i++) NX_ASSERT_AT(p[i].dim_ == 3, "include/base/VectorD");
  const double *p0 = p[0].p_, *p1 = p[1].p_;
  double a[3], b[3];
  for (int k = 0; k < 3; k++) a[k] = p0[k] - p1[k];
  if (n == 2) return std::sqrt(Dot3(a, a));
  const double *p2 = p[2].p_;
  for (int k = 0; k < 3; k++) b[k] = p2[k] - p1[k];
  if (n == 3) return AngleBetween(a, b);
  const double *p3 = p[3].p_;
  double c[3], d[3], A[3], B[3];
  for (int k = 0; k < 3; k++) {
    c[k] = p1[k] - p2[k];
    d[k] = p3[k] - p2[k];
  }
  Cross3(a, b, A);
  Cross3(c, d, B);
  return AngleBetween(A, B);
}

void RecalcPosXYZ(Vector3D &out, Vector3D *work, Crystal &phase, int atom, int site) {
  const XSite &s = *phase.sites_[site];
  const XAtom &a = *phase.atoms_[atom];
  const MatrixD &W = *phase.cell_.ops_[a.op_];
  double *y = work->p_;
  double x[3] = {s.xyz_[0], s.xyz_[1], s.xyz_[2]};
  for (int i = 0; i < 3; i++)
    y[i] = W(i, 0) * x[0] + W(i, 1) * x[1] + W(i, 2) * x[2] + W(i, 3) + a.trans_[i];
  const MatrixD &C = phase.c2xyz_;
  for (int i = 0; i < 3; i++)
    out.p_[i] = C(i, 0) * y[0] + C(i, 1) * y[1] + C(i, 2) * y[2] + C(i, 3);
}

void Scene::CalcGeomWithSU(int n, int *atoms, int *phases, double &value, double &su) {
  su = 0.0;
  value = 0.0;
  if (n < 2 || n > 4) return;
  Vector3D pos[4], work;
  int site[4], siteRep[4], phaseRep[4];
  auto recalcAll = [&]() {
    for (int i = 0; i < n; i++)
      RecalcPosXYZ(pos[i], &work, *phases_[phases[i]], atoms[i], site[i]);
  };
  for (int i = 0; i < n; i++) site[i] = phases_[phases[i]]->atoms_[atoms[i]]->site_;
  recalcAll();
  for (int i = 0; i < n; i++) {
    siteRep[i] = phaseRep[i] = i;
    for (int j = i; j >= 0; j--) {
      if (phases[j] != phases[i]) continue;
      phaseRep[i] = j;
      if (site[j] == site[i]) siteRep[i] = j;
    }
  }
  value = CalcGeometry(pos, n);
  double sum = 0.0;

  // Coordinates: every atom made from one site moves with it. The value
  // is put back from a saved copy, not by subtracting the step, so that
  // float rounding never leaves the model changed by a measurement.
  for (int i = 0; i < n; i++) {
    if (siteRep[i] != i) continue;
    XSite &s = *phases_[phases[i]]->sites_[site[i]];
    for (int m = 0; m < 3; m++) {
      double e = s.xyzEsd_[m];
      if (std::fabs(e) < 1e-6) continue;
      const float saved = s.xyz_[m];
      s.xyz_[m] = (float)(saved + 0.1 * e);
      recalcAll();
      double g = CalcGeometry(pos, n);
      sum += 100.0 * (g - value) * (g - value);
      s.xyz_[m] = saved;
    }
  }

  // Cell parameters, tied by the lattice so that parameters that must stay
  // equal move together in one step.
  for (int i = 0; i < n; i++) {
    if (phaseRep[i] != i) continue;
    UnitCell &cell = phases_[phases[i]]->cell_;
    float *p = cell.cellParam_;
    int map[6] = {0, 1, 2, 3, 4, 5};
    auto same = [](float u, float v) { return std::fabs((double)u - v) < 1e-6; };
    switch (cell.latticeId_) {
      case 7:
        map[1] = map[2] = 0;
        break;
      case 5:
      case 8:
        if (same(p[0], p[1]) && same(p[0], p[2]) && same(p[3], p[4]) && same(p[3], p[5])) {
          map[1] = map[2] = 0;
          map[4] = map[5] = 3;
        } else if (same(p[0], p[1])) {
          map[1] = 0;
        }
        break;
      case 4:
      case 6:
        if (same(p[0], p[1])) map[1] = 0;
        break;
      default:
        break;
    }
    for (int k = 0; k < 6; k++) {
      if (map[k] != k) continue;
      double e = cell.cellEsd_[k];
      if (std::fabs(e) < 1e-6) continue;
      float saved[6];
      std::memcpy(saved, p, sizeof saved);
      for (int j = 0; j < 6; j++)
        if (map[j] == k) p[j] = (float)(p[j] + 0.1 * e);
      BuildOrientMatrix();
      recalcAll();
      double g = CalcGeometry(pos, n);
      sum += 100.0 * (g - value) * (g - value);
      std::memcpy(p, saved, sizeof saved);
    }
  }
  // The matrices follow the restored cells again.
  BuildOrientMatrix();
  su = (double)(float)std::sqrt(sum);
}
