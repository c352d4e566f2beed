/*
 * Generates the reflections of a phase and computes their peaks on the points of a pattern.
 * PrepareCalc gets the smallest d from Calc_d_Range, builds the list and repeats it for each
 * further wavelength. CalcProfile then needs twoTheta_, correction_ and F2_ set, and leaves a run
 * of values in profile_ starting at firstPoint_, which ObsDataPowder::Calculate adds to the curve.
 * Both steps take width and shape from CalcHkEta.
 */
#include "core/diffraction/ProfileFuncTCH.h"

#include <algorithm>
#include <cmath>

#include "base/Vec3.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/PhaseData.h"
#include "core/diffraction/PhaseParam.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/model/CrystalBase.h"

namespace {

// Turns a Gaussian variance into a squared full width at half maximum.
const double kEightLn2 = 5.545177444479562;
const double kFourLn2 = 2.772588722239781;
const double kTwoSqrtLn2 = 1.6651092223153954;
const double kSqrtPi = 1.7724538509055159;

double SinD(double a) { return std::sin(a * kDegToRad); }
double CosD(double a) { return std::cos(a * kDegToRad); }

// The width parameters of a record: its first parameter object, or the
// defaults when the record has none of the right kind.
const PhaseParamTCH &Widths(ObjVector<PhaseParam> &params) {
  static const PhaseParamTCH defaults;
  const PhaseParamTCH *p = params.empty() ? nullptr : dynamic_cast<PhaseParamTCH *>(params[0]);
  return p ? *p : defaults;
}

}  // namespace

const char *const ProfileFuncTCH::paramName[6] = {"lambda1", "lambda2", "R12", "Z", "Ds", "Ts"};

// `g` is 1/d. Beyond 2/lambda the arcsine has no value and the NaN is passed on; CalcProfile makes
// no peak for such a position.
double ProfileFuncTCH::CalcX(double g, double lambda) const {
  const double theta0 = std::asin(g * lambda / 2.0) / kDegToRad;
  return 2.0 * theta0 + Z_ + Ds_ * CosD(theta0) + Ts_ * SinD(2.0 * theta0);
}

// Reverses CalcX approximately: the shifts are taken at the given angle, not at the unshifted one.
// Without shifts, 60 degrees and lambda 1.54 give 1.54 / (2 * 0.5) = 1.54.
double ProfileFuncTCH::Calcd(double twoTheta, double lambda) const {
  const double a = std::min(twoTheta, 180.0);
  const double theta = (a - Z_ - Ds_ * CosD(a / 2.0) - Ts_ * SinD(a)) / 2.0;
  return lambda / (2.0 * SinD(std::min(theta, 180.0)));
}

// Joins the Gaussian width HG and the Lorentzian width HL into one width H and the Lorentzian
// share eta. HL = 0 gives eta = 0, HG = 0 gives about 1. A negative sum under the root makes H and
// eta NaN, so callers must test them.
void ProfileFuncTCH::CalcHkEta(const PhaseParamTCH &p, const ReflectionPowder &r, double &H,
                               double &eta) const {
  const double theta = r.twoTheta_ / 2.0;
  const double t = std::tan(theta * kDegToRad), c = CosD(theta);
  const double cpsi = r.cosAniso_;
  const double HG = std::sqrt(kEightLn2 * (p.U_ * t * t + p.V_ * t + p.W_ + p.P_ / (c * c)));
  const double HL = (p.X_ + p.Xe_ * cpsi) / c + (p.Y_ + p.Ye_ * cpsi) * t;
  const double G2 = HG * HG, L2 = HL * HL;
  H = std::pow(G2 * G2 * HG + 2.69269 * G2 * G2 * HL + 2.42843 * G2 * HG * L2 +
                   4.47163 * G2 * L2 * HL + 0.07842 * HG * L2 * L2 + L2 * L2 * HL,
               0.2);
  const double q = HL / H;
  eta = 1.36603 * q - 0.47719 * q * q + 0.1116 * q * q * q;
}

// Both parts have unit area and the same full width H: at dx = H/2, t is 1/4 and each falls to
// half its height.
double ProfileFuncTCH::PseudoVoigt(double dx, double H, double eta) {
  const double t = (dx / H) * (dx / H);
  const double G0 = (1.0 - eta) * kTwoSqrtLn2 / (kSqrtPi * H);
  return G0 * std::exp(-kFourLn2 * t) + 2.0 * eta / ((4.0 * t + 1.0) * kPi * H);
}

void ProfileFuncTCH::Calc_d_Range(ObjVector<PhaseParam> &params, double, double x1,
                                  double *range, double cutoff, std::vector<double> &wavelengths) {
  range[1] = 0.0;
  if (wavelengths.empty()) {
    range[0] = HUGE_VAL;  // no wavelength: nothing to generate
    return;
  }
  double lambdaMin = wavelengths[0];
  for (size_t k = 1; k < wavelengths.size(); k++)
    if (wavelengths[k] > 1e-6 && wavelengths[k] < lambdaMin) lambdaMin = wavelengths[k];

  ReflectionPowder probe;
  probe.twoTheta_ = std::min(x1, 180.0);
  probe.cosAniso_ = 1.0;
  double H, eta;
  CalcHkEta(Widths(params), probe, H, eta);
  double width = 0.0;
  const double threshold = cutoff * PseudoVoigt(0.0, H, eta);
  // The tail search needs a real width; the bound keeps a cut-off the
  // profile never reaches from searching for ever.
  if (cutoff + 1.0 > threshold && std::isfinite(H) && H > 0.0) {
    // Goes out in whole widths. For a pure Gaussian and a cutoff of 0.01, one width still leaves
    // 0.0625 of the height and two leave about 0.000015, so width = 2H.
    for (long r = 1; r <= 1000000; r++)
      if (PseudoVoigt(r * H, H, eta) <= threshold) {
        width = r * H;
        break;
      }
  }
  // Reaches past the last point, so that peaks centred outside whose tails enter the pattern are
  // generated too.
  range[0] = Calcd(x1 + width, lambdaMin);
}

void ProfileFuncTCH::GenPhaseParam(ObjVector<PhaseParam> &list) {
  // The width parameters must come first: Widths and PrepareCalc look for them at index 0.
  list.add(new PhaseParamTCH);
  list.add(new PhaseParamPrMD);
}

void ProfileFuncTCH::CalcProfile(ObsDataPowder &obs, ObjVector<PhaseParam> &params,
                                 ReflectionPowder &r, std::vector<double> &buf, double iMax,
                                 double cutoff, double, double s) {
  const double w = r.weight_ * s;
  r.firstPoint_ = 0;
  r.profile_.clear();
  const std::vector<double> &x = obs.x_;
  const std::vector<double> &f = obs.corr_;
  const long n = (long)std::min(x.size(), f.size());
  if (!std::isfinite(r.twoTheta_) || !std::isfinite(r.correction_) || w == 0.0 || n == 0 ||
      buf.size() < (size_t)n)
    return;
  double H, eta;
  CalcHkEta(Widths(params), r, H, eta);
  // A width the rules cannot give (a negative Gaussian term) makes no peak.
  if (!std::isfinite(H) || !(H > 0.0) || !std::isfinite(eta)) return;

  // Bisection over ascending x for the last point below the peak position, or 0 if there is none.
  // For x = 10, 20, 30 and a peak at 25, lo ends at 1.
  long lo = 0, hi = n;
  while (hi - lo > 1) {
    const long mid = (lo + hi) / 2;
    if (r.twoTheta_ > x[mid]) lo = mid;
    else hi = mid;
  }
  const double m = (double)r.equiv_.rows();
  const double I = w * r.correction_ * r.F2_ * m;
  const double peak = PseudoVoigt(0.0, H, eta) * w * r.correction_;
  const double limitA = cutoff * peak;
  const double limitB = 0.01 * iMax * cutoff * peak;
  auto value = [&](long i) { return PseudoVoigt(x[i] - r.twoTheta_, H, eta) * f[i] * w; };
  // A tail ends only when both limits are passed. With I = iMax the second one follows the peak
  // down to a hundredth of the cutoff height; below 0.01 iMax the first one decides.
  auto ends = [&](double v) { return v < limitA && v * I < limitB; };

  long first = 0;
  for (long i = lo;; i--) {
    if (i < 0) {
      first = 0;
      break;
    }
    if (x[i] < 0.0001) {
      first = i + 1;
      break;
    }
    const double v = value(i);
    buf[i] = v;
    if (ends(v)) {
      first = i;
      break;
    }
  }
  long end = n;
  for (long i = lo; i < n; i++) {
    if (x[i] > 179.9999) {
      end = i;
      break;
    }
    const double v = value(i);
    buf[i] = v;
    if (ends(v)) {
      end = i;
      break;
    }
  }
  // `first` is included and `end` is not. A peak already under the limits at lo gives first = end
  // and an empty profile, which Calculate passes over.
  r.firstPoint_ = (int)first;
  if (end > first) r.profile_.assign(buf.begin() + first, buf.begin() + end);
}

void ProfileFunc::PrepareCalc(ObsDataPowder &obs, PhaseData &record, CrystalBase &phase,
                              std::vector<double> &wavelengths, double cutoff) {
  const float *cell = phase.GetCellParam();
  const double a = cell[0], b = cell[1], c = cell[2];
  ReflectionPowder prototype;
  prototype.phaseIndex_ = (uint16_t)record.phaseId_;
  prototype.wavelengthIndex_ = 0;
  // Without a Lorentz-polarisation term nothing sets the factor: 1 leaves
  // the intensities uncorrected.
  prototype.correction_ = 1.0;
  record.reflections_.clear();
  if (obs.x_.empty()) return;

  double range[2];
  Calc_d_Range(record.params_, obs.x_.front(), obs.x_.back(), range, cutoff, wavelengths);
  const double dMin = range[0];
  if (!std::isfinite(dMin) || !(dMin > 0.0)) return;
  // A box too large to walk (a tiny wavelength) is refused by the list
  // generation; the limit here only keeps the conversion to int defined.
  auto limit = [dMin](double len) {
    const double r = std::floor(len / dMin);
    return r < 1e9 ? (int)r : 1000000000;
  };
  // No index along an axis can exceed its length divided by d: 10 with dMin 1.5 allows up to 6.
  const int hmax[3] = {limit(a), limit(b), limit(c)};
  ObjVector<StructureFactor> list;
  StructureFactor::CreateReflectionList(list, prototype, phase.GetSymOp(), phase.GetMatrixO2C(),
                                        hmax, dMin, range[1], false, 3);
  record.reflections_.v.swap(list.v);

  // N is fixed before copies are added, so copies are not copied again. Reflection i for
  // wavelength w stands at w * N + i.
  const unsigned long N = record.reflections_.size();
  for (size_t w = 1; w < wavelengths.size(); w++)
    for (unsigned long i = 0; i < N; i++) {
      Reflection *copy = static_cast<Reflection *>(record.reflections_[i]->Clone((unsigned)-1));
      copy->wavelengthIndex_ = (uint16_t)w;
      record.reflections_.add(copy);
    }

  // Anisotropic broadening needs each reflection's cosine to its direction.
  PhaseParamTCH *widths =
      record.params_.empty() ? nullptr : dynamic_cast<PhaseParamTCH *>(record.params_[0]);
  // Runs after the copying so that the copies get their cosines as well. With both factors zero
  // the cosine has no effect on the width and the work is spared.
  if (widths && (widths->Xe_ != 0.0 || widths->Ye_ != 0.0)) widths->PrepareCalc(obs, record, phase);
}
