// Per-phase parameters of a powder data set: the peak widths with the
// direction of anisotropic broadening (PhaseParamTCH), and three
// preferred-orientation directions (PhaseParamPrMD).
#pragma once

#include "base/Object.h"
#include "core/model/Refinable.h"

class CrystalBase;
class ObsData;
class PhaseData;

class PhaseParam : public CloneableObj, public Refinable {
 public:
  ~PhaseParam() override {}
  // Fills the direction cosines of the record's reflections.
  virtual void PrepareCalc(ObsData &obs, PhaseData &record, CrystalBase &phase) = 0;

  // The values are not exchanged with a parameter list; each kind names
  // its own parameters.
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}
  void SetId(unsigned long a, unsigned long b, unsigned long, unsigned long d) override {
    id_ = (unsigned)(a * b + d);
  }

  unsigned id_ = 0;  // number for the parameter interface
};

class PhaseParamTCH : public PhaseParam {
 public:
  PhaseParamTCH *Clone(unsigned) override { return new PhaseParamTCH(*this); }
  // Each reflection's broadening-direction cosine: the mean |cos| between
  // its equivalents and (h, k, l).
  void PrepareCalc(ObsData &obs, PhaseData &record, CrystalBase &phase) override;

  long GetParamCount() override { return 11; }
  const char *const *GetParamName() override { return paramName; }

  static const char *const paramName[11];
  // Gaussian width terms (U tan^2 + V tan + W + P / cos^2), Lorentzian terms
  // (X / cos, Y tan) with their anisotropic parts, the broadening direction.
  double U_ = 0.0008478883, V_ = -0.0003777681, W_ = 0.0001442135, P_ = 0.0;
  double X_ = 0.005662884, Xe_ = 0.0, Y_ = 0.08536929, Ye_ = 0.0;
  double hkl_[3] = {0.0, 0.0, 1.0};
};

class PhaseParamPrMD : public PhaseParam {
 public:
  PhaseParamPrMD *Clone(unsigned) override { return new PhaseParamPrMD(*this); }
  // Each reflection's intensity weight becomes 1 and its three
  // preferred-orientation cosines the mean |cos| to the three directions.
  void PrepareCalc(ObsData &obs, PhaseData &record, CrystalBase &phase) override;

  // Fifteen names; the last six (fraction and March parameter of each
  // direction) have no stored value.
  long GetParamCount() override { return 15; }
  const char *const *GetParamName() override { return paramName; }

  static const char *const paramName[15];
  double dir_[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};
