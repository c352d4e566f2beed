/*
 * Computes angle-dependent intensity corrections for powder patterns, each a closed formula in the
 * diffraction angle 2-theta, given in degrees. PrepareCalc multiplies a term into the factors
 * already held per point, so terms combine in any order, but a repeated call applies its term
 * again.
 */
#include "core/diffraction/DataParam.h"

#include <cmath>

#include "base/Vec3.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/Reflection.h"

namespace {

// Multiplies every point's correction factor by the term's factor there.
void MultiplyPoints(const DataParam &term, ObsData &obs) {
  // Data of another kind is left unchanged.
  ObsDataPowder *p = dynamic_cast<ObsDataPowder *>(&obs);
  if (!p) return;
  const size_t n = std::min(p->x_.size(), p->corr_.size());
  for (size_t i = 0; i < n; i++) p->corr_[i] *= term.Factor(p->x_[i]);
}

}  // namespace

const char *const ParamAbsorpDS::paramName[1] = {"muR"};
const char *const ParamIncident::paramName[3] = {"oL", "rG", "lS"};
const char *const ParamLorentz::paramName[2] = {"CTHM", "PCOR"};

double ParamAbsorpDS::Factor(double twoTheta) const {
  const double s = std::sin(0.5 * twoTheta * kDegToRad);
  const double s2 = s * s;
  // muR_ = 0 gives 1; muR_ = 1 at 2-theta = 0 gives exp(-1.6206), about 0.198.
  return std::exp(muR_ * (-1.7133 + 0.0368 * s2) + muR_ * muR_ * (0.0927 + 0.375 * s2));
}

void ParamAbsorpDS::PrepareCalc(ObsData &obs) { MultiplyPoints(*this, obs); }

double ParamIncident::Factor(double twoTheta) const {
  const double theta = 0.5 * twoTheta * kDegToRad;
  const double q = len_[1] / (len_[2] * std::cos(theta));
  // With len_[1] = 0, q vanishes and 2 tan(theta) / len_[0] remains.
  return (2.0 * std::tan(theta) / len_[0]) * (std::sqrt(q * q + 1.0) - q);
}

void ParamIncident::PrepareCalc(ObsData &obs) { MultiplyPoints(*this, obs); }

double ParamLorentz::Factor(double twoTheta) const {
  const double theta = 0.5 * twoTheta * kDegToRad;
  const double s = std::sin(theta), c2 = std::cos(2.0 * theta);
  // Needs 2-theta strictly between 0 and 180. At 90, c2 is 0, so pcor_ = 0.5 gives about 0.707.
  return ((1.0 - pcor_) + pcor_ * cthm_ * cthm_ * c2 * c2) / (2.0 * s * s * std::cos(theta));
}

void ParamLorentz::PrepareCalc(ObsData &obs) { MultiplyPoints(*this, obs); }

void ParamLorentz::CalcCorrectionFactors(ObjVector<Reflection> &list) {
  // Assigned, not multiplied, so repeating is harmless.
  for (unsigned long i = 0; i < list.size(); i++) list[i]->correction_ = Factor(list[i]->twoTheta_);
}

void ParamLorentz::SetSourceType(int type) {
  // Other types keep the current pcor_.
  if (type == 0) pcor_ = 0.5;
  else if (type == 1) pcor_ = 0.0;
}
