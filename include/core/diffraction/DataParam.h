// Correction terms of a powder pattern: each multiplies a per-point factor
// into the pattern; the Lorentz-polarisation term also sets a per-reflection
// factor that enters the reflection intensities.
#pragma once

#include "base/Object.h"
#include "base/Vector.h"
#include "core/model/Refinable.h"

class ObsData;
class Reflection;

class DataParam : public CloneableObj, public Refinable {
 public:
  ~DataParam() override {}
  // Sets the correction factor of each reflection (only Lorentz-polarisation
  // does).
  virtual void CalcCorrectionFactors(ObjVector<Reflection> &list) = 0;
  // Multiplies each point's correction factor of a powder pattern by this
  // term's factor at that point's 2theta.
  virtual void PrepareCalc(ObsData &obs) = 0;
  virtual void SetSourceType(int type) { (void)type; }
  // The factor at one 2theta (degrees).
  virtual double Factor(double twoTheta) const = 0;

  long GetParamCount() override = 0;
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}
  void SetId(unsigned long a, unsigned long b, unsigned long, unsigned long d) override {
    id_ = (unsigned)(a * b + d);
  }

  unsigned id_ = 0;  // number for the parameter interface
};

// Absorption of a cylindrical sample: exp(muR (-1.7133 + 0.0368 s^2) +
// muR^2 (0.0927 + 0.375 s^2)), s = sin(theta).
class ParamAbsorpDS : public DataParam {
 public:
  ParamAbsorpDS *Clone(unsigned) override { return new ParamAbsorpDS(*this); }
  void CalcCorrectionFactors(ObjVector<Reflection> &) override {}
  void PrepareCalc(ObsData &obs) override;
  double Factor(double twoTheta) const override;
  long GetParamCount() override { return 1; }
  const char *const *GetParamName() override { return paramName; }

  static const char *const paramName[1];
  double muR_ = 0.0;
};

// Share of the incident beam the sample intercepts, from the sample length
// oL, the goniometer radius rG and the slit length lS:
// (2 tan(theta) / oL) (sqrt(q^2 + 1) - q), q = rG / (lS cos(theta)).
class ParamIncident : public DataParam {
 public:
  ParamIncident *Clone(unsigned) override { return new ParamIncident(*this); }
  void CalcCorrectionFactors(ObjVector<Reflection> &) override {}
  void PrepareCalc(ObsData &obs) override;
  double Factor(double twoTheta) const override;
  long GetParamCount() override { return 3; }
  const char *const *GetParamName() override { return paramName; }

  static const char *const paramName[3];
  double len_[3] = {1.0, 285.0, 5.0};  // oL, rG, lS
};

// Lorentz-polarisation: ((1 - PCOR) + PCOR CTHM^2 cos^2(2theta)) /
// (2 sin^2(theta) cos(theta)). CTHM is the monochromator's cos(2theta_M),
// PCOR the polarised share (0.5 for an unpolarised tube, 0 for neutrons).
class ParamLorentz : public DataParam {
 public:
  ParamLorentz *Clone(unsigned) override { return new ParamLorentz(*this); }
  void CalcCorrectionFactors(ObjVector<Reflection> &list) override;
  void PrepareCalc(ObsData &obs) override;
  // 0: X-rays (PCOR 0.5), 1: neutrons (PCOR 0); other values change nothing.
  void SetSourceType(int type) override;
  double Factor(double twoTheta) const override;
  long GetParamCount() override { return 2; }
  const char *const *GetParamName() override { return paramName; }

  static const char *const paramName[2];
  double cthm_ = 1.0;
  double pcor_ = 0.5;
};
