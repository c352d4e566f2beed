// Peak-profile functions of a powder pattern (abstract): positions of
// reflections, d-spacings of positions, the reach of a phase's reflection
// list and the sampling of one peak onto the pattern points.
#pragma once

#include <vector>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/model/Refinable.h"

class CrystalBase;
class ObsDataPowder;
class PhaseData;
class PhaseParam;
class ReflectionPowder;

class ProfileFunc : public CloneableObj, public Refinable {
 public:
  ~ProfileFunc() override {}

  // Rebuilds the record's reflection list for the current 2theta points of
  // the pattern: every reflection whose peak can reach into the range, one
  // block of reflections per wavelength (block w has wavelength index w).
  virtual void PrepareCalc(ObsDataPowder &obs, PhaseData &record, CrystalBase &phase,
                           std::vector<double> &wavelengths, double cutoff);
  // 2theta (degrees) of a reflection of reciprocal length g (1/angstrom).
  virtual double CalcX(double g, double lambda) const = 0;
  // d (angstrom) at a pattern position.
  virtual double Calcd(double twoTheta, double lambda) const = 0;
  // Samples the peak of `r` onto the pattern points into the reflection's
  // profile values; `buf` is a work array of one value per point that only
  // this call uses.
  virtual void CalcProfile(ObsDataPowder &obs, ObjVector<PhaseParam> &params,
                           ReflectionPowder &r, std::vector<double> &buf, double iMax,
                           double cutoff, double lambda, double s) = 0;
  // range[0] = the smallest d to generate, range[1] = the smallest d to skip
  // below it (0: none).
  virtual void Calc_d_Range(ObjVector<PhaseParam> &params, double x0, double x1,
                            double *range, double cutoff, std::vector<double> &wavelengths) = 0;
  // Appends the per-phase parameters this profile needs.
  virtual void GenPhaseParam(ObjVector<PhaseParam> &list) = 0;
};
