// Conditions of a powder experiment: the 2theta range and step of the
// calculated pattern, the profile cut-off and the peak-profile function.
#pragma once

#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ProfileFunc.h"

class ExpCondPowder : public ExpCond {
 public:
  // 1 to 120 degrees in steps of 0.01, cut-off 1e-4, a pseudo-Voigt profile.
  ExpCondPowder();
  ExpCondPowder(const ExpCondPowder &src) = default;
  ~ExpCondPowder() override {}

  // Shares the corrections and the profile function, copies the rest; the
  // flags have no effect.
  ExpCondPowder *Clone(unsigned flags) override;

  void Calculate(ObsData &obs, PhaseData &record) override;
  PhaseData *GenPhaseData(CrystalBase &phase, unsigned long index) override;
  void PrepareCalculation(ObsData &obs, ObjVector<PhaseData> &records,
                          ObjVector<CrystalBase> &phases) override;
  void CalcX(ObjVector<Reflection> &list) override;
  std::string &OnMouseMove(std::string &text, ObjVector<PhaseData> &records, int x, int y,
                           CanvasRect &rect, int flag) override;
  // Hands the type to the correction of the second slot.
  void SetSourceType(int type) override;

  // ---- parameter interface: the profile function is part 0, the
  // corrections parts 1 to 3; the conditions have no values of their own.
  void SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) override;
  long GetParamCount() override { return 0; }
  const char *const *GetParamName() override { return nullptr; }
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}

  ObjContainer<ProfileFunc> profile_;
  double xMin_;    // 2theta range and step, degrees
  double xMax_;
  double xStep_;
  double cutoff_;  // share of a peak's height below which its profile ends
  unsigned id_;
};
