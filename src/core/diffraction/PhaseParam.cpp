/*
 * Works out how each reflection of a phase lies to chosen crystal directions, as the mean |cos|
 * over its equivalent indices. Both PrepareCalc methods carry their directions through the phase's
 * matrix, let CalcCosPhi do the averaging and store the result in the reflections, so the record's
 * list must be filled first. The width calculation reads cosAniso_ later.
 */
#include "core/diffraction/PhaseParam.h"

#include <algorithm>
#include <cmath>

#include "base/MatrixD.h"
#include "core/diffraction/PhaseData.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/model/CrystalBase.h"

const char *const PhaseParamTCH::paramName[11] = {"U", "V", "W",  "P", "X", "Xe",
                                                  "Y", "Ye", "h", "k", "l"};
const char *const PhaseParamPrMD::paramName[15] = {"h1", "k1", "l1", "h2", "k2",
                                                   "l2", "h3", "k3", "l3", "f1",
                                                   "p1", "f2", "p2", "f3", "p3"};

namespace {

// y = m (h, k, l) over m's own size (at most three rows and columns used),
// normalised; false for a zero vector.
bool Transform(const MatrixD &m, const double *v, double *y) {
  const int rows = std::min(m.Dim(0), 3), cols = std::min(m.Dim(1), 3);
  double n2 = 0.0;
  for (int i = 0; i < 3; i++) {
    y[i] = 0.0;
    if (i < rows)
      for (int j = 0; j < cols; j++) y[i] += m(i, j) * v[j];
    n2 += y[i] * y[i];
  }
  // Written as a negation so that a NaN length is refused like a zero one, before the division.
  if (!(n2 > 0.0)) return false;
  const double n = std::sqrt(n2);
  for (int i = 0; i < 3; i++) y[i] /= n;
  return true;
}

}  // namespace

// `dir` must be a unit vector. The absolute value makes opposite indices count alike. With an
// identity matrix, rows (1,0,0) and (0,1,0) against (1,0,0) give (1 + 0) / 2 = 0.5. A row that
// transforms to zero adds nothing but still counts in the divisor.
double StructureFactor::CalcCosPhi(const MatrixD &m, const double *dir) const {
  const unsigned long rows = equiv_.rows();
  if (rows == 0) return 0.0;
  double sum = 0.0;
  for (unsigned long k = 0; k < rows; k++) {
    const int *h = equiv_.row(k);
    const double hv[3] = {(double)h[0], (double)h[1], (double)h[2]};
    double y[3];
    if (!Transform(m, hv, y)) continue;
    sum += std::fabs(y[0] * dir[0] + y[1] * dir[1] + y[2] * dir[2]);
  }
  return sum / (double)rows;
}

void PhaseParamTCH::PrepareCalc(ObsData &, PhaseData &record, CrystalBase &phase) {
  const MatrixD &m = phase.GetMatrixC2O();
  double dir[3];
  // Without a usable direction the cosines become 0, which leaves X_ and Y_ alone to set the
  // Lorentzian width.
  const bool ok = Transform(m, hkl_, dir);
  for (unsigned long i = 0; i < record.reflections_.size(); i++) {
    ReflectionPowder *r = dynamic_cast<ReflectionPowder *>(record.reflections_[i]);
    if (r) r->cosAniso_ = ok ? r->CalcCosPhi(m, dir) : 0.0;
  }
}

void PhaseParamPrMD::PrepareCalc(ObsData &, PhaseData &record, CrystalBase &phase) {
  const MatrixD &m = phase.GetMatrixC2O();
  double dir[3][3];
  bool ok[3];
  for (int k = 0; k < 3; k++) ok[k] = Transform(m, dir_[k], dir[k]);
  for (unsigned long i = 0; i < record.reflections_.size(); i++) {
    ReflectionPowder *r = dynamic_cast<ReflectionPowder *>(record.reflections_[i]);
    if (!r) continue;
    r->weight_ = 1.0;
    for (int k = 0; k < 3; k++) r->cosPO_[k] = ok[k] ? r->CalcCosPhi(m, dir[k]) : 0.0;
  }
}
