/*
 * Classifies a change of basis by its determinant alone: singular, left-handed or volume-changing.
 */
#include "core/model/ChangeOfBasis.h"

#include <cmath>

#include "base/MatrixD.h"

ChangeOfBasisCheck CheckChangeOfBasis(const MatrixD &D) {
  ChangeOfBasisCheck check;
  check.determinant = D.Determinant();
  const double d = check.determinant;
  // A NaN or infinite determinant also counts as singular.
  if (!std::isfinite(d) || std::fabs(d) < kSingularChangeOfBasis) {
    check.singular = true;
    return check;
  }
  check.leftHanded = d < 0;
  check.changesVolume = std::fabs(std::fabs(d) - 1.0) >= kSingularChangeOfBasis;
  return check;
}
