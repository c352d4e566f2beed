// The record of one phase inside a powder data set: scale, profile
// parameters and reflection list.
#pragma once

#include <vector>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/diffraction/PhaseParam.h"
#include "core/model/Refinable.h"

class Reflection;

class PhaseData : public CloneableObj, public Refinable {
 public:
  // A record for the phase at position `phaseId` of the scene's phase list,
  // with the given scale factor and no reflections or parameters.
  PhaseData(unsigned phaseId, double scale);
  // Copies the values and shares the reflections and parameters.
  PhaseData(const PhaseData &src) = default;
  ~PhaseData() override {}
  // The copy constructor; the flags have no effect.
  PhaseData *Clone(unsigned flags) override;

  // ---- parameter interface. The record is number a*b + d; parameter j gets
  // SetId(j, b*c, c*m, that number), m the number of parameters.
  void SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) override;
  long GetParamCount() override { return (long)paramValues_.size(); }
  const char *const *GetParamName() override {
    return paramNames_.empty() ? nullptr : paramNames_.data();
  }
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}

  ObjVector<Reflection> reflections_;  // rebuilt by every preparation
  ObjVector<PhaseParam> params_;       // profile, then preferred orientation
  double scale_;      // multiplies every reflection intensity of the phase
  // Position of the phase in the scene's phase list; the simulation takes
  // its crystal from there.
  unsigned phaseId_;
  std::vector<double> paramValues_;
  std::vector<const char *> paramNames_;
  int id_;  // number for the parameter interface
};
