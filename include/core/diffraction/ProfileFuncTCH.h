// The pseudo-Voigt peak profile with Thompson-Cox-Hastings widths and
// mixing, and the instrument's angular corrections: zero shift Z, specimen
// displacement Ds (times cos theta) and transparency Ts (times sin 2theta).
#pragma once

#include "core/diffraction/ProfileFunc.h"

class PhaseParamTCH;

class ProfileFuncTCH : public ProfileFunc {
 public:
  ProfileFuncTCH *Clone(unsigned) override { return new ProfileFuncTCH(*this); }

  double CalcX(double g, double lambda) const override;
  double Calcd(double twoTheta, double lambda) const override;
  void CalcProfile(ObsDataPowder &obs, ObjVector<PhaseParam> &params, ReflectionPowder &r,
                   std::vector<double> &buf, double iMax, double cutoff, double lambda,
                   double s) override;
  void Calc_d_Range(ObjVector<PhaseParam> &params, double x0, double x1, double *range,
                    double cutoff, std::vector<double> &wavelengths) override;
  // A PhaseParamTCH with the default widths, then a PhaseParamPrMD.
  void GenPhaseParam(ObjVector<PhaseParam> &list) override;

  // Full width at half maximum H (degrees 2theta) and Lorentzian share eta
  // of the peak of `r` at its 2theta.
  void CalcHkEta(const PhaseParamTCH &p, const ReflectionPowder &r, double &H,
                 double &eta) const;
  // The unit-area pseudo-Voigt of width H and mixing eta at offset dx
  // (degrees) from the peak.
  static double PseudoVoigt(double dx, double H, double eta);

  // ---- parameter interface
  void SetId(unsigned long a, unsigned long b, unsigned long, unsigned long d) override {
    id_ = (unsigned)(a * b + d);
  }
  long GetParamCount() override { return 6; }
  const char *const *GetParamName() override { return paramName; }
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}

  static const char *const paramName[6];
  double Z_ = 0.0;   // zero shift, degrees
  double Ds_ = 0.0;  // specimen displacement, degrees
  double Ts_ = 0.0;  // transparency, degrees
  unsigned id_ = 0;
};
