// The pseudo-Voigt profile with Thompson-Cox-Hastings widths, the
// correction terms and the reflection intensities of the powder model, on
// hand-worked numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Vec3.h"
#include "core/diffraction/DataParam.h"
#include "core/diffraction/ExpCondPowder.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/PhaseData.h"
#include "core/diffraction/PhaseParam.h"
#include "core/diffraction/ProfileFuncTCH.h"
#include "core/diffraction/ReflectionPowder.h"

namespace {

ReflectionPowder At(double twoTheta) {
  ReflectionPowder r;
  r.twoTheta_ = twoTheta;
  return r;
}

// Default widths: H and eta at 30 and 120 degrees, and the peak height at
// 120 degrees.
TEST(PowderProfile, WidthAndMixingWithTheDefaults) {
  ProfileFuncTCH f;
  PhaseParamTCH p;
  struct Case {
    double twoTheta, H, eta;
  } cases[] = {{30.0, 0.042784, 0.73607}, {120.0, 0.21437, 0.79697}};
  for (const Case &c : cases) {
    double H, eta;
    f.CalcHkEta(p, At(c.twoTheta), H, eta);
    EXPECT_NEAR(H, c.H, 5e-6) << c.twoTheta;
    EXPECT_NEAR(eta, c.eta, 5e-6) << c.twoTheta;
  }
  double H, eta;
  f.CalcHkEta(p, At(120.0), H, eta);
  EXPECT_NEAR(ProfileFuncTCH::PseudoVoigt(0.0, H, eta), 3.25655, 1e-5);
  // The pseudo-Voigt has unit area (its Lorentzian tail beyond +-50 H is
  // about 0.4 % of the area).
  double area = 0.0;
  const double step = H / 200.0;
  for (double dx = -50 * H; dx <= 50 * H; dx += step)
    area += ProfileFuncTCH::PseudoVoigt(dx, H, eta) * step;
  EXPECT_NEAR(area, 1.0, 6e-3);
  EXPECT_LT(area, 1.0);
}

// The anisotropic parts act through the reflection's direction cosine.
TEST(PowderProfile, AnisotropicLorentzianWidth) {
  ProfileFuncTCH f;
  PhaseParamTCH p;
  p.Xe_ = 0.01;
  ReflectionPowder r = At(60.0);
  double H0, H1, eta;
  f.CalcHkEta(p, r, H0, eta);
  r.cosAniso_ = 1.0;
  f.CalcHkEta(p, r, H1, eta);
  EXPECT_GT(H1, H0);
}

TEST(PowderProfile, PositionsAndSpacingsAreInverse) {
  ProfileFuncTCH f;
  const double lambda = 1.5405929;
  for (double d : {0.78, 1.0, 2.5, 10.0, 40.0}) {
    const double x = f.CalcX(1.0 / d, lambda);
    EXPECT_NEAR(x, 2.0 * std::asin(lambda / (2.0 * d)) * kRadToDeg, 1e-12);
    EXPECT_NEAR(f.Calcd(x, lambda), d, 1e-10 * d);
  }
  // The angular corrections shift the peak: Z as it is, Ds with cos(theta),
  // Ts with sin(2 theta).
  f.Z_ = 0.05;
  f.Ds_ = 0.1;
  f.Ts_ = -0.02;
  const double t0 = std::asin(lambda / 4.0) * kRadToDeg;  // d = 2
  EXPECT_NEAR(f.CalcX(0.5, lambda),
              2 * t0 + 0.05 + 0.1 * std::cos(t0 * kDegToRad) - 0.02 * std::sin(2 * t0 * kDegToRad),
              1e-12);
}

// With the default conditions the tail search stops at 43 widths.
TEST(PowderProfile, ReachOfTheReflectionList) {
  ProfileFuncTCH f;
  ObjVector<PhaseParam> params;
  f.GenPhaseParam(params);
  ASSERT_EQ(params.size(), 2u);
  std::vector<double> wl = {1.5405929, 1.544324};
  double range[2] = {-1, -1};
  f.Calc_d_Range(params, 1.0, 120.0, range, 1e-4, wl);
  EXPECT_NEAR(range[0], 0.85266, 5e-6);
  EXPECT_EQ(range[1], 0.0);
  // The shortest wavelength above 1e-6 sets the reach; a zero one does not.
  std::vector<double> wl2 = {1.544324, 0.0, 1.5405929};
  double range2[2];
  f.Calc_d_Range(params, 1.0, 120.0, range2, 1e-4, wl2);
  EXPECT_DOUBLE_EQ(range2[0], range[0]);
}

// Lorentz-polarisation, absorption and incident-beam factors.
TEST(PowderCorrections, FactorsAtKnownAngles) {
  ParamLorentz lp;
  EXPECT_NEAR(lp.Factor(90.0), 0.5 / (2 * 0.5 * std::cos(M_PI / 4)), 1e-12);
  EXPECT_NEAR(lp.Factor(30.0), 6.76148, 1e-5);
  lp.SetSourceType(1);
  EXPECT_EQ(lp.pcor_, 0.0);
  lp.cthm_ = 0.8;
  const double th = 20.0 * kDegToRad;
  EXPECT_NEAR(lp.Factor(40.0), 1.0 / (2 * std::sin(th) * std::sin(th) * std::cos(th)), 1e-12);
  lp.SetSourceType(7);
  EXPECT_EQ(lp.pcor_, 0.0);
  lp.SetSourceType(0);
  EXPECT_EQ(lp.pcor_, 0.5);

  ParamAbsorpDS abs;
  for (double x : {1.0, 45.0, 179.0}) EXPECT_EQ(abs.Factor(x), 1.0);
  abs.muR_ = 1.0;
  EXPECT_NEAR(abs.Factor(90.0), 0.242999, 1e-6);

  ParamIncident inc;
  EXPECT_NEAR(inc.Factor(20.0), 0.0030462, 1e-7);

  // Per-point factors multiply into the pattern's correction factors.
  ObsDataPowder obs;
  obs.ResetData(80.0, 100.0, 10.0);
  ASSERT_EQ(obs.x_.size(), 2u);
  abs.PrepareCalc(obs);
  lp.PrepareCalc(obs);
  EXPECT_NEAR(obs.corr_[1], 0.242999 * lp.Factor(90.0), 1e-6);
}

TEST(PowderCorrections, NamesCountsAndNumbers) {
  ParamAbsorpDS a;
  ParamIncident i;
  ParamLorentz l;
  EXPECT_EQ(a.GetParamCount(), 1);
  EXPECT_STREQ(a.GetParamName()[0], "muR");
  EXPECT_EQ(i.GetParamCount(), 3);
  EXPECT_STREQ(i.GetParamName()[2], "lS");
  EXPECT_EQ(l.GetParamCount(), 2);
  EXPECT_STREQ(l.GetParamName()[1], "PCOR");
  PhaseParamTCH t;
  PhaseParamPrMD m;
  ProfileFuncTCH f;
  EXPECT_EQ(t.GetParamCount(), 11);
  EXPECT_STREQ(t.GetParamName()[10], "l");
  EXPECT_EQ(m.GetParamCount(), 15);
  EXPECT_STREQ(m.GetParamName()[14], "p3");
  EXPECT_EQ(f.GetParamCount(), 6);
  EXPECT_STREQ(f.GetParamName()[0], "lambda1");

  // The conditions number the profile function as part 0 and the filled
  // correction slots as parts 1 to 3.
  ExpCondPowder c;
  c.corr_[2] = new ParamAbsorpDS;
  c.SetId(2, 10, 3, 5);  // 25; slot k gets SetId(k, 30, 12, 25)
  EXPECT_EQ(c.id_, 25u);
  EXPECT_EQ(static_cast<ProfileFuncTCH *>(c.profile_.get())->id_, 25u);
  EXPECT_EQ(c.corr_[1]->id_, 85u);   // the second slot
  EXPECT_EQ(c.corr_[2]->id_, 115u);  // the third slot
  EXPECT_EQ(c.GetParamCount(), 0);

  // A phase record numbers the widths and the orientation after itself.
  PhaseData record(0, 1.0);
  f.GenPhaseParam(record.params_);
  record.SetId(1, 10, 3, 5);  // 15; parameter j gets SetId(j, 30, 6, 15)
  EXPECT_EQ(static_cast<PhaseParamTCH *>(record.params_[0])->id_, 15u);
  EXPECT_EQ(static_cast<PhaseParamPrMD *>(record.params_[1])->id_, 45u);
}

// Clones share the profile function and the corrections and copy the rest.
TEST(PowderConditions, CloneSharesProfileAndCorrections) {
  ExpCondPowder *c = new ExpCondPowder;
  c->AddRef();
  ExpCondPowder *k = c->Clone(0);
  k->AddRef();
  EXPECT_EQ(k->profile_.get(), c->profile_.get());
  EXPECT_EQ(k->corr_[1].get(), c->corr_[1].get());
  static_cast<ProfileFuncTCH *>(k->profile_.get())->Z_ = 0.3;
  EXPECT_EQ(static_cast<ProfileFuncTCH *>(c->profile_.get())->Z_, 0.3);
  k->wavelengths_[0] = 1.0;
  EXPECT_EQ(c->wavelengths_[0], 1.5405929);
  EXPECT_EQ(c->xMin_, 1.0);
  EXPECT_EQ(c->xMax_, 120.0);
  EXPECT_EQ(c->xStep_, 0.01);
  EXPECT_EQ(c->cutoff_, 0.0001);
  ASSERT_EQ(c->intensities_.size(), 2u);
  EXPECT_EQ(c->intensities_[1], 0.5);
  Object::Release(k);
  Object::Release(c);
}

TEST(PowderConditions, IntensitiesOfAReflectionList) {
  ExpCondPowder c;
  ObjVector<Reflection> empty;
  EXPECT_EQ(c.CalcIc(empty, 1.0), 0.0);

  ObjVector<Reflection> list;
  ReflectionPowder *a = new ReflectionPowder;
  a->g_ = 1.0 / std::sqrt(2.0) / (1.5405929 / 2.0);  // 2theta = 90 at lambda 1
  a->F_[0] = 3.0;
  a->F_[1] = 4.0;
  const int rows[2][3] = {{1, 0, 0}, {-1, 0, 0}};
  a->equiv_.add(rows[0]);
  a->equiv_.add(rows[1]);
  list.add(a);
  ReflectionPowder *b = static_cast<ReflectionPowder *>(a->Clone(0));
  b->wavelengthIndex_ = 1;
  list.add(b);
  const double I = c.CalcIc(list, 2.0);
  EXPECT_NEAR(a->twoTheta_, 90.0, 1e-9);
  EXPECT_EQ(a->F2_, 25.0);
  EXPECT_EQ(a->weight_, 2.0);
  EXPECT_EQ(b->weight_, 1.0);
  EXPECT_NEAR(a->correction_, 0.5 / std::cos(M_PI / 4), 1e-12);
  EXPECT_NEAR(I, 2 * 25.0 * a->correction_ * 2.0, 1e-9);
  // A reflection the wavelength cannot reach has no finite intensity and
  // is left out of the largest one.
  b->g_ = 10.0;
  a->F_[0] = 0.0;
  a->F_[1] = 0.0;
  EXPECT_EQ(c.CalcIc(list, 1.0), 0.0);
  EXPECT_FALSE(std::isfinite(b->twoTheta_));
}

// Sampling of one peak onto the points.
class PeakSampling : public ::testing::Test {
 protected:
  void SetUp() override {
    obs_.ResetData(0.0, 60.0, 0.01);
    params_.add(new PhaseParamTCH);
    r_.twoTheta_ = 30.0;
    r_.F2_ = 100.0;
    r_.weight_ = 1.0;
    r_.correction_ = 1.0;
    const int row[3] = {1, 1, 1};
    r_.equiv_.add(row);
    buf_.assign(obs_.x_.size(), 0.0);
  }
  ObsDataPowder obs_;
  ObjVector<PhaseParam> params_;
  ReflectionPowder r_;
  ProfileFuncTCH f_;
  std::vector<double> buf_;
};

TEST_F(PeakSampling, ProfileCoversThePeakAboveTheCutoff) {
  // A reflection of a hundredth of the strongest intensity: the cut-off
  // alone ends the profile.
  r_.F2_ = 1.0;
  f_.CalcProfile(obs_, params_, r_, buf_, 100.0, 1e-4, 1.54, 1.0);
  ASSERT_FALSE(r_.profile_.empty());
  double H, eta;
  f_.CalcHkEta(*static_cast<PhaseParamTCH *>(params_[0]), r_, H, eta);
  // Values are the pseudo-Voigt times the point factor and the weight.
  for (size_t k = 0; k < r_.profile_.size(); k += 97) {
    const double x = obs_.x_[r_.firstPoint_ + k];
    EXPECT_DOUBLE_EQ(r_.profile_[k], ProfileFuncTCH::PseudoVoigt(x - 30.0, H, eta));
  }
  // The first value is the one that fell below the cut-off; the one after
  // the last value is below it too.
  const double peak = ProfileFuncTCH::PseudoVoigt(0.0, H, eta);
  EXPECT_LT(r_.profile_.front(), 1e-4 * peak);
  EXPECT_GE(r_.profile_[1], 1e-4 * peak);
  EXPECT_GE(r_.profile_.back(), 1e-4 * peak);
  const size_t after = r_.firstPoint_ + r_.profile_.size();
  ASSERT_LT(after, obs_.x_.size());
  EXPECT_LT(ProfileFuncTCH::PseudoVoigt(obs_.x_[after] - 30.0, H, eta), 1e-4 * peak);

  // The strongest reflection is followed a hundred times further down, to
  // 1e-6 of its peak.
  const size_t shortLength = r_.profile_.size();
  r_.F2_ = 100.0;
  f_.CalcProfile(obs_, params_, r_, buf_, 100.0, 1e-4, 1.54, 1.0);
  EXPECT_GT(r_.profile_.size(), 5 * shortLength);
  EXPECT_LT(r_.profile_.front(), 1e-6 * peak);
  EXPECT_GE(r_.profile_[1], 1e-6 * peak);
}

TEST_F(PeakSampling, EmptyProfiles) {
  // A zero weight (a wavelength of relative intensity 0).
  r_.weight_ = 0.0;
  r_.firstPoint_ = 7;
  r_.profile_.assign(3, 1.0);
  f_.CalcProfile(obs_, params_, r_, buf_, 100.0, 1e-4, 1.54, 1.0);
  EXPECT_TRUE(r_.profile_.empty());
  EXPECT_EQ(r_.firstPoint_, 0);
  // A position the wavelength cannot reach, or a non-finite correction.
  r_.weight_ = 1.0;
  r_.twoTheta_ = NAN;
  f_.CalcProfile(obs_, params_, r_, buf_, 100.0, 1e-4, 1.54, 1.0);
  EXPECT_TRUE(r_.profile_.empty());
  r_.twoTheta_ = 30.0;
  r_.correction_ = INFINITY;
  f_.CalcProfile(obs_, params_, r_, buf_, 100.0, 1e-4, 1.54, 1.0);
  EXPECT_TRUE(r_.profile_.empty());
  // Widths the rules cannot give (a negative Gaussian term).
  r_.correction_ = 1.0;
  static_cast<PhaseParamTCH *>(params_[0])->W_ = -1.0;
  f_.CalcProfile(obs_, params_, r_, buf_, 100.0, 1e-4, 1.54, 1.0);
  EXPECT_TRUE(r_.profile_.empty());
}

// Points below 0.0001 degrees and above 179.9999 are never part of a
// profile.
TEST_F(PeakSampling, EndsOfTheAngularRange) {
  r_.twoTheta_ = 0.005;
  f_.CalcProfile(obs_, params_, r_, buf_, 100.0, 1e-4, 1.54, 1.0);
  ASSERT_FALSE(r_.profile_.empty());
  EXPECT_EQ(r_.firstPoint_, 1);  // the point at 0 is skipped

  ObsDataPowder high;
  high.ResetData(179.0, 180.5, 0.01);
  std::vector<double> buf(high.x_.size(), 0.0);
  r_.twoTheta_ = 179.99;
  f_.CalcProfile(high, params_, r_, buf, 100.0, 1e-4, 1.54, 1.0);
  ASSERT_FALSE(r_.profile_.empty());
  EXPECT_LE(high.x_[r_.firstPoint_ + r_.profile_.size() - 1], 179.9999);
}

}  // namespace
